#pragma once

// The desktop's clipboard, for text: what text fields and text views cut,
// copy and paste. It is the one the other programs on the desktop share
// (Qt's), so a text copied here pastes there and the other way round. The
// frames the editor copies travel on the application's own pasteboard and
// never meet it, so neither kind of copy spoils the other.
//
// Main thread only.

#include <string>

namespace ui {

// The clipboard's plain text in UTF-8; empty when it holds none, or when no
// Qt application runs that could reach it.
std::string clipboardText();
// Replaces the clipboard's contents with a plain text.
void setClipboardText(const std::string& text);

// What of a text from the clipboard an editor can take: control characters
// other than tabs and line breaks dropped, and U+FFFE and U+FFFF (nothing
// typed could make them, and stored texts must stay writable as property
// lists); for a single line, each line break (CR LF counts as one) a space
// between the lines it joins and nothing at the text's ends, as desktop line
// edits paste several lines.
std::string pastableText(const std::string& text, bool singleLine);

}  // namespace ui
