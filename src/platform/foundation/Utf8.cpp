#include "platform/foundation/Utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unicode/ubrk.h>
#include <unicode/utext.h>

namespace foundation {

size_t decodeUtf8(std::string_view text, size_t at, uint32_t& codePoint) {
    auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    const uint8_t lead = byte(at);
    size_t length;
    uint32_t smallest;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, smallest = 0x80, codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, smallest = 0x800, codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, smallest = 0x10000, codePoint = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() - at < length) return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(at + k) & 0xC0) != 0x80) return 0;
        codePoint = (codePoint << 6) | (byte(at + k) & 0x3F);
    }
    if (codePoint < smallest || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
    return length;
}

bool isValidUtf8(std::string_view text) {
    for (size_t at = 0; at < text.size();) {
        // Eight ASCII bytes at a time, most text being ASCII.
        uint64_t eight;
        if (text.size() - at >= sizeof eight) {
            std::memcpy(&eight, text.data() + at, sizeof eight);
            if ((eight & 0x8080808080808080u) == 0) {
                at += sizeof eight;
                continue;
            }
        }
        if (static_cast<uint8_t>(text[at]) < 0x80) {
            ++at;
            continue;
        }
        uint32_t codePoint;
        size_t length = decodeUtf8(text, at, codePoint);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

void appendUtf8(std::string& out, uint32_t codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint <= 0x10FFFF) {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

namespace {

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The start of the character `at` lies in (`at` itself at the text's end).
size_t characterStartAtOrBefore(std::string_view text, size_t at) {
    while (at > 0 && at < text.size() && isContinuationByte(text[at])) --at;
    return at;
}

size_t characterStartAtOrAfter(std::string_view text, size_t at) {
    while (at < text.size() && isContinuationByte(text[at])) ++at;
    return at;
}

// Bytes on either side of an offset that the break rules read to decide
// whether a cluster ends there: a few characters each way. A cluster longer
// than that (a letter under dozens of accents) is cut between its code
// points instead.
constexpr size_t kClusterWindowBytes = 64;

// The cluster boundary nearest to `at` (a character's start) on its side:
// at or before it, or at or after it when `after`.
size_t clusterBoundary(std::string_view text, size_t at, bool after) {
    if (at == 0 || at >= text.size()) return at;
    const size_t from = characterStartAtOrBefore(text, at > kClusterWindowBytes ? at - kClusterWindowBytes : 0);
    const size_t to = characterStartAtOrAfter(text, std::min(text.size(), at + kClusterWindowBytes));
    UErrorCode status = U_ZERO_ERROR;
    icu::LocalUTextPointer window(
        utext_openUTF8(nullptr, text.data() + from, static_cast<int64_t>(to - from), &status));
    icu::LocalUBreakIteratorPointer clusters(ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status));
    if (U_SUCCESS(status)) ubrk_setUText(clusters.getAlias(), window.getAlias(), &status);
    if (U_FAILURE(status)) return at;
    const auto local = static_cast<int32_t>(at - from);
    int32_t found = local;
    if (!ubrk_isBoundary(clusters.getAlias(), local))
        found = after ? ubrk_following(clusters.getAlias(), local) : ubrk_preceding(clusters.getAlias(), local);
    // The window's own ends are boundaries to the iterator, but only the
    // text's ends surely are.
    const bool sure =
        found != UBRK_DONE && (found > 0 || from == 0) && (static_cast<size_t>(found) < to - from || to == text.size());
    return sure ? from + static_cast<size_t>(found) : at;
}

}  // namespace

std::string utf8Prefix(std::string_view text, size_t limit) {
    if (text.size() <= limit) return std::string(text);
    return std::string(text.substr(0, characterStartAtOrBefore(text, limit)));
}

std::string utf8ClusterPrefix(std::string_view text, size_t limit) {
    if (text.size() <= limit) return std::string(text);
    const size_t end = characterStartAtOrBefore(text, limit);
    const size_t cluster = clusterBoundary(text, end, false);
    return std::string(text.substr(0, cluster > 0 ? cluster : end));
}

std::string shortenedForMessage(std::string_view name) {
    if (name.size() <= kMessageNameBytes) return std::string(name);
    static constexpr std::string_view kEllipsis = "\u2026";
    constexpr size_t kEndBytes = kMessageNameBytes / 4;
    const size_t tail = clusterBoundary(name, characterStartAtOrAfter(name, name.size() - kEndBytes), true);
    return utf8ClusterPrefix(name, kMessageNameBytes - kEndBytes - kEllipsis.size()) + std::string(kEllipsis) +
           std::string(name.substr(tail));
}

std::string utf8Suffix(std::string_view text, size_t limit) {
    if (text.size() <= limit) return std::string(text);
    return std::string(text.substr(characterStartAtOrAfter(text, text.size() - limit)));
}

bool isXmlCharacter(uint32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

}  // namespace foundation
