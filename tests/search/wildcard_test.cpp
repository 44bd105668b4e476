// MatchWildcard: '*' shortest runs, '?' one character, prefix matches.
#include "search/wildcard.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
    const char* text;
    const char* pattern;
    bool matches;
    int length;  // -1: not checked / not written
};

class MatchWildcardTest : public ::testing::TestWithParam<Case> {};

TEST_P(MatchWildcardTest, MatchesAndReportsTheLength) {
    const Case& c = GetParam();
    std::size_t length = 12345;
    EXPECT_EQ(search::MatchWildcard(c.text, c.pattern, &length), c.matches)
        << c.text << " ~ " << c.pattern;
    if (c.matches && c.length >= 0) {
        EXPECT_EQ(length, static_cast<std::size_t>(c.length));
    }
    if (c.matches && c.length == -2) {
        EXPECT_EQ(length, 12345u) << "length must stay unwritten";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MatchWildcardTest,
    ::testing::Values(
        Case{"readme.txt", "*.txt", true, 10}, Case{".txt", "*.txt", true, 4},
        Case{"readme.txt.bak", "*.txt", false, -1}, Case{"data1.csv", "data?.*", true, 6},
        Case{"data.csv", "data?.*", false, -1}, Case{"error 42 in line", "err*42*", true, 8},
        Case{"noextension", "*.*", true, -2}, Case{"anything", "*", true, -2},
        Case{"", "*", true, -2}, Case{"", "", true, 0}, Case{"a", "", false, -1},
        Case{"abc", "abc", true, 3}, Case{"abcd", "abc", false, -1},
        Case{"abc", "a?c", true, 3}, Case{"ac", "a?c", false, -1},
        Case{"a.b", "a?b", true, 3}, Case{"a b", "a?b", true, 3},
        // Each '*' takes the shortest run with which the rest still matches.
        Case{"xaybyc", "x*y*", true, 3}, Case{"abab", "a*b", true, 4},
        Case{"abcbd", "a*b*d", true, 5}, Case{"ab", "a**b", true, 2},
        Case{"xyz", "x*?", true, 2}, Case{"x", "x*?", false, -1},
        Case{" a.txt", " *.txt", true, 6}, Case{"a.txt", " *.txt", false, -1},
        // A '*' and a fixed ending match the end of the text only.
        Case{"a.c.c", "*.c", true, 5}, Case{"c", "*.c", false, -1}, Case{".c", "*.c", true, 2},
        Case{"x.tax", "*.t?x", true, 5}, Case{"x.tx", "*.t?x", false, -1},
        Case{"a.cc", "*.c", false, -1}, Case{"xyz", "*?", true, -1}));

TEST(MatchWildcard, ManyStarsStayFast) {
    // Without a memo of failed tries this pattern takes exponential time.
    const std::string text(200, 'a');
    const std::string pattern = "*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b";
    EXPECT_FALSE(search::MatchWildcard(text, pattern));
    EXPECT_TRUE(search::MatchWildcard(text + "b", pattern));
}

}  // namespace
