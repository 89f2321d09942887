#include "platform/foundation/Utf8.h"

#include <gtest/gtest.h>
#include <string>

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
