#pragma once

// UTF-8 as the property-list and JSON codecs, the format strings and the
// crash-report writer need it: strict decoding and plain encoding; and cuts
// of a text that keep its characters whole, for names of files and messages.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace foundation {

// Decodes the sequence that starts at `text[at]`. Returns its length in bytes,
// or 0 when the bytes there are not well-formed UTF-8: a stray continuation
// byte, a truncated or overlong sequence, an encoded surrogate or a value
// above U+10FFFF.
size_t decodeUtf8(std::string_view text, size_t at, uint32_t& codePoint);

// True when every sequence of the text is well-formed (see decodeUtf8).
bool isValidUtf8(std::string_view text);

// Appends the UTF-8 form of a code point; a value above U+10FFFF appends nothing.
void appendUtf8(std::string& out, uint32_t codePoint);

// Whether XML 1.0 can hold the code point: tab, line feed, carriage return,
// and from U+0020 on all but the surrogates, U+FFFE and U+FFFF.
bool isXmlCharacter(uint32_t codePoint);

// The first `limit` bytes of the text, or fewer so as not to split a character.
std::string utf8Prefix(std::string_view text, size_t limit);
// The last `limit` bytes of the text, or fewer so as not to split a character.
std::string utf8Suffix(std::string_view text, size_t limit);

// The same, ending between two user-perceived characters (grapheme
// clusters): a letter with its combining accents, a flag or an emoji
// sequence is kept or left out whole. Only the characters around the cut
// are looked at, so a cut of a text of megabytes costs what one of a word
// does. A single character longer than `limit` is cut as utf8Prefix cuts it.
std::string utf8ClusterPrefix(std::string_view text, size_t limit);

// How many bytes of a name a message shows (shortenedForMessage): enough to
// tell names apart, few enough that a message cut to a few hundred bytes
// still says why.
inline constexpr size_t kMessageNameBytes = 64;

// A name as a message shows it: the whole name up to kMessageNameBytes; a
// longer one as its beginning, "\u2026" and its end (where its extension
// stands), each cut between characters, kMessageNameBytes in all at most.
std::string shortenedForMessage(std::string_view name);

}  // namespace foundation
