#include "app/core/KWProfanityFilter.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/Strings.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <random>
#include <unordered_map>
#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>
#include <unicode/unistr.h>

namespace {

constexpr const char* kWordListName = "en-prof";

}  // namespace

KWProfanityFilter::KWProfanityFilter(const foundation::Bundle& bundle) : bundle_(bundle) {}

std::string KWProfanityFilter::cleanWordWithLength(int64_t length) {
    if (length < 1) return {};
    thread_local std::mt19937 generator{std::random_device{}()};
    const size_t alphabetSize = std::strlen(kReplacementAlphabet);
    std::uniform_int_distribution<size_t> pick(0, alphabetSize - 1);
    std::string mask;
    mask.reserve(static_cast<size_t>(length));
    for (int64_t i = 0; i < length; ++i) mask += kReplacementAlphabet[pick(generator)];
    return mask;
}

// The list is loaded once, but only for English; in another language the
// next call looks again, since the preferred language may change.
bool KWProfanityFilter::loadWordsIfEnglish() {
    if (badwords_) return true;
    if (foundation::currentLanguageCode() != "en") return false;
    std::vector<std::string> words;
    if (std::optional<std::string> path = bundle_.pathForResource(kWordListName)) {
        foundation::Result<foundation::Bytes> contents = foundation::readFile(*path);
        if (contents.ok()) words = foundation::split(std::string(contents->begin(), contents->end()), '\n');
    }
    badwords_ = std::move(words);
    return true;
}

namespace {

// A character of a word as the patterns' \b sees one.
bool isWordCharacter(UChar32 c) {
    if (c < 0) return false;  // not UTF-8
    if (c < 0x80) return std::isalnum(c) || c == '_';
    return u_hasBinaryProperty(c, UCHAR_ALPHABETIC) || (U_GET_GC_MASK(c) & (U_GC_M_MASK | U_GC_ND_MASK | U_GC_PC_MASK)) ||
           c == 0x200C || c == 0x200D;
}

// A listed line that is a plain ASCII word rather than a pattern.
bool isPlainWord(const std::string& word) {
    return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x80 && isWordCharacter(static_cast<unsigned char>(c));
    });
}

// Appends the character's full case folding ("ß" as "ss", "ﬀ" as "ff"), as
// case-insensitive matching compares text; false when it is not ASCII or
// passes `longest`.
bool foldInto(std::string& folded, UChar32 c, size_t longest) {
    icu::UnicodeString fold(c);
    fold.foldCase();
    if (folded.size() + size_t(fold.length()) > longest) return false;
    for (int32_t i = 0; i < fold.length(); ++i) {
        if (fold.charAt(i) >= 0x80) return false;
        folded.push_back(static_cast<char>(fold.charAt(i)));
    }
    return true;
}

// Masks, in one walk of the text, every whole word that equals one of
// `words` (plain words, folded to lower case) in any capitals. A word of the
// text is masked once, by the first of the list it equals.
std::string maskWords(const std::string& text, const std::vector<std::string>& words) {
    std::unordered_map<std::string, std::string> masks;  // a listed word and its mask
    size_t longest = 0;
    for (const std::string& word : words) {
        masks.try_emplace(word);
        longest = std::max(longest, word.size());
    }
    std::string result;
    result.reserve(text.size());
    std::string folded;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t copied = 0;
    for (int32_t at = 0; at < length;) {
        int32_t next = at;
        UChar32 c = 0;
        U8_NEXT(bytes, next, length, c);
        if (!isWordCharacter(c)) {
            at = next;
            continue;
        }
        // A whole word: folded as far as it may equal a listed one.
        const int32_t start = at;
        folded.clear();
        bool candidate = true;
        at = next;
        while (true) {
            if (candidate) candidate = foldInto(folded, c, longest);
            if (at >= length) break;
            next = at;
            U8_NEXT(bytes, next, length, c);
            // A format character (a soft hyphen, a zero width space) is no
            // edge of a word to \b: the word goes on through it, and no
            // longer spells a listed one.
            if (c >= 0 && !isWordCharacter(c) && u_charType(c) == U_FORMAT_CHAR) {
                candidate = false;
            } else if (!isWordCharacter(c)) {
                break;
            }
            at = next;
        }
        auto found = candidate ? masks.find(folded) : masks.end();
        if (found == masks.end()) continue;
        if (found->second.empty()) found->second = KWProfanityFilter::cleanWordWithLength(int64_t(found->first.size()));
        result.append(text, size_t(copied), size_t(start - copied));
        result += found->second;
        copied = at;
    }
    result.append(text, size_t(copied), std::string::npos);
    return result;
}

// Masks the matches of one listed pattern.
std::string maskPattern(const std::string& text, const std::string& word) {
    icu::UnicodeString pattern = icu::UnicodeString::fromUTF8("\\b" + word + "\\b");
    UErrorCode status = U_ZERO_ERROR;
    icu::RegexMatcher matcher(pattern, UREGEX_CASE_INSENSITIVE, status);
    if (U_FAILURE(status)) {
        // The list may hold patterns; one that does not compile is skipped.
        std::fprintf(stderr, "KWProfanityFilter: skipping pattern \"%s\"\n", word.c_str());
        return text;
    }
    icu::UnicodeString wordUtf16 = icu::UnicodeString::fromUTF8(word);
    // The alphabet holds neither "$" nor "\", so the mask is taken literally.
    icu::UnicodeString mask =
        icu::UnicodeString::fromUTF8(KWProfanityFilter::cleanWordWithLength(wordUtf16.length()));
    icu::UnicodeString current = icu::UnicodeString::fromUTF8(text);
    matcher.reset(current);
    icu::UnicodeString replaced = matcher.replaceAll(mask, status);
    if (U_FAILURE(status)) return text;
    std::string result;
    replaced.toUTF8String(result);
    return result;
}

}  // namespace

// Plain words, which the list is made of, are looked up in one walk of the
// text for all of them: a text of megabytes costs one pass, not one for
// each listed word. Patterns are matched one after another, in the list's
// order, around them.
std::string KWProfanityFilter::filterText(const std::string& text) {
    if (!loadWordsIfEnglish()) return text;
    std::string current = text;
    std::vector<std::string> plain;
    const auto maskPlain = [&] {
        if (!plain.empty()) current = maskWords(current, plain);
        plain.clear();
    };
    for (const std::string& word : *badwords_) {
        // An empty line would only match empty stretches and change nothing.
        if (word.empty()) continue;
        if (isPlainWord(word)) {
            std::string lower = word;
            std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return char(std::tolower(c)); });
            plain.push_back(std::move(lower));
            continue;
        }
        maskPlain();
        current = maskPattern(current, word);
    }
    maskPlain();
    return current;
}
