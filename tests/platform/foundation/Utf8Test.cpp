#include "platform/foundation/Utf8.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A sequence put at every offset of ASCII text, so that it falls inside,
// across and after each run of bytes checked together.
TEST(Utf8, ValidityDoesNotDependOnWhereASequenceStands) {
    struct Case {
        std::string sequence;
        bool valid;
    };
    const Case cases[] = {{"\xc3\xa9", true},  {"\xe6\x97\xa5", true},  {"\xf4\x8f\xbf\xbf", true},
                          {"\xff", false},     {"\x80", false},         {"\xc3", false},
                          {"\xc0\xaf", false}, {"\xed\xa0\x80", false}, {"\xf4\x90\x80\x80", false}};
    for (const Case& c : cases)
        for (size_t before = 0; before <= 17; ++before) {
            const std::string text = std::string(before, 'a') + c.sequence + std::string(17 - before, 'z');
            EXPECT_EQ(foundation::isValidUtf8(text), c.valid) << before;
        }
    EXPECT_TRUE(foundation::isValidUtf8(""));
    EXPECT_TRUE(foundation::isValidUtf8(std::string(64, 'x')));
}

// Cuts for names: whole characters always, whole user-perceived characters
// (a letter with its accents, a flag, an emoji sequence) where the cut
// would split one, and a plain character cut where one is longer than the
// room itself.
TEST(Utf8, PrefixesKeepCharactersWhole) {
    const std::string e = "e\xcc\x81";                                          // e and a combining acute: 3 bytes
    const std::string flag = "\xf0\x9f\x87\xab\xf0\x9f\x87\xb7";                // two regional indicators: 8 bytes
    const std::string family = "\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7";  // woman, joiner, girl: 11 bytes
    std::string accents = "e";
    for (int i = 0; i < 100; ++i) accents += "\xcc\x81";
    struct Case {
        std::string text;
        size_t limit;
        std::string bytes, clusters;
    };
    const std::vector<Case> cases = {
        {"abcdef", 3, "abc", "abc"},
        {"abc", 3, "abc", "abc"},
        {"a\xc3\xa9z", 2, "a", "a"},
        {"ab" + e + "x", 3, "abe", "ab"},
        {"ab" + e + "x", 4, "abe", "ab"},
        {"ab" + e + "x", 5, "ab" + e, "ab" + e},
        {"a" + flag + "b", 5, "a\xf0\x9f\x87\xab", "a"},
        {"a" + flag + "b", 9, "a" + flag, "a" + flag},
        {"a" + family + "b", 9, "a\xf0\x9f\x91\xa9\xe2\x80\x8d", "a"},
        // One character longer than the room: cut between its code points.
        {accents, 10, accents.substr(0, 9), accents.substr(0, 9)},
        {"x" + accents, 10, "x" + accents.substr(0, 9), "x"},
        // The cut far into a text of a megabyte.
        {std::string(1 << 20, 'a') + e, (1 << 20) + 2, std::string(1 << 20, 'a') + "e", std::string(1 << 20, 'a')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.size() > 40 ? c.text.substr(0, 40) + "..." : c.text);
        EXPECT_EQ(foundation::utf8Prefix(c.text, c.limit), c.bytes) << c.limit;
        EXPECT_EQ(foundation::utf8ClusterPrefix(c.text, c.limit), c.clusters) << c.limit;
    }
}

TEST(Utf8, MessagesShowTheBeginningAndTheEndOfALongName) {
    using foundation::kMessageNameBytes;
    using foundation::shortenedForMessage;
    const std::string fits(kMessageNameBytes, 'n');
    EXPECT_EQ(shortenedForMessage(fits), fits);
    EXPECT_EQ(shortenedForMessage(""), "");
    const std::string e = "e\xcc\x81";
    std::string accented;
    for (int i = 0; i < 100; ++i) accented += e;
    for (const std::string& name : {std::string(300, 'x') + ".mov", accented + ".mov", "My " + accented + ".gif",
                                    std::string(1 << 20, 'y') + ".tollivarmobile"}) {
        SCOPED_TRACE(name.substr(0, 20));
        const std::string shown = shortenedForMessage(name);
        EXPECT_LE(shown.size(), kMessageNameBytes);
        EXPECT_GE(shown.size(), kMessageNameBytes - 6);
        EXPECT_TRUE(foundation::isValidUtf8(shown));
        const size_t ellipsis = shown.find("\u2026");
        ASSERT_NE(ellipsis, std::string::npos);
        EXPECT_TRUE(name.starts_with(shown.substr(0, ellipsis)));
        const std::string end = shown.substr(ellipsis + 3);
        EXPECT_TRUE(name.ends_with(end));
        EXPECT_EQ(end.find('.'), end.size() - name.substr(name.rfind('.')).size()) << "the extension stays";
        // Never an accent without its letter, at either side of the cut.
        EXPECT_FALSE(end.starts_with("\xcc\x81"));
        EXPECT_FALSE(shown.substr(0, ellipsis).ends_with("e"));
    }
}

// A prefix or suffix cut to a byte count never splits a character.
TEST(Utf8, APrefixOrSuffixKeepsWholeCharacters) {
    const std::string text = "a\xc3\xa9\xe6\x97\xa5z";  // a, é, 日, z: 1 + 2 + 3 + 1 bytes
    using Cuts = std::pair<size_t, const char*>[7];
    const Cuts prefixes = {{0, ""}, {1, "a"}, {2, "a"}, {3, "a\xc3\xa9"}, {5, "a\xc3\xa9"},
                           {6, "a\xc3\xa9\xe6\x97\xa5"}, {9, "a\xc3\xa9\xe6\x97\xa5z"}};
    for (const auto& [limit, prefix] : prefixes) EXPECT_EQ(foundation::utf8Prefix(text, limit), prefix) << limit;
    const Cuts suffixes = {{0, ""}, {1, "z"}, {3, "z"}, {4, "\xe6\x97\xa5z"}, {5, "\xe6\x97\xa5z"},
                           {6, "\xc3\xa9\xe6\x97\xa5z"}, {9, "a\xc3\xa9\xe6\x97\xa5z"}};
    for (const auto& [limit, suffix] : suffixes) EXPECT_EQ(foundation::utf8Suffix(text, limit), suffix) << limit;
}

}  // namespace
