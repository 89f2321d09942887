#pragma once

// The desktop's clipboard, for text: what text fields and text views cut,
// copy and paste. It is the one the other programs on the desktop share
// (Qt's), so a text copied here pastes there and the other way round. The
// frames the editor copies travel on the application's own pasteboard and
// never meet it, so neither kind of copy spoils the other.
//
// Main thread only.

#include <cstdint>
#include <string>
#include <string_view>

namespace ui {

// Whether the clipboard holds text, asked of the kinds of data it offers:
// none of the text is read, however long it is. False when no Qt
// application runs that could reach it.
bool clipboardHasText();
// The clipboard's plain text as pastableText makes it, but only as much of
// it as a paste of `limit` bytes needs: a text cut there comes out longer
// than `limit`, so the caller can tell there was more. Only what is taken is
// converted and filtered (a few times `limit` at most, unless the text is
// mostly what pastableText drops). Empty when the clipboard holds no text.
std::string pastableClipboardText(bool singleLine, size_t limit);
// Bytes of the clipboard's text converted for pastes in this program so far:
// what pastes have cost.
uint64_t clipboardBytesConverted();
// Replaces the clipboard's contents with a plain text.
void setClipboardText(const std::string& text);

// What of a text from the clipboard an editor can take: control characters
// other than tabs and line breaks dropped, and U+FFFE and U+FFFF (nothing
// typed could make them, and stored texts must stay writable as property
// lists); for a single line, each line break (CR LF counts as one) a space
// between the lines it joins and nothing at the text's ends, as desktop line
// edits paste several lines.
std::string pastableText(std::string_view text, bool singleLine);

}  // namespace ui
