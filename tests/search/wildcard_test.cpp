// MatchWildcard: '*' shortest runs, '?' one character, prefix matches; the
// same answers as the plain recursive rules, at a cost linear in practice.
#include "core/search/wildcard.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "search/wildcard_reference.h"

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
        Case{"abc", "abc", true, 3}, Case{"abcd", "abc", false, -1}, Case{"abc", "a?c", true, 3},
        Case{"ac", "a?c", false, -1}, Case{"a.b", "a?b", true, 3}, Case{"a b", "a?b", true, 3},
        // Each '*' takes the shortest run with which the rest still matches.
        Case{"xaybyc", "x*y*", true, 3}, Case{"abab", "a*b", true, 4},
        Case{"abcbd", "a*b*d", true, 5}, Case{"ab", "a**b", true, 2}, Case{"xyz", "x*?", true, 2},
        Case{"x", "x*?", false, -1}, Case{" a.txt", " *.txt", true, 6},
        Case{"a.txt", " *.txt", false, -1},
        // A '*' and a fixed ending match the end of the text only.
        Case{"a.c.c", "*.c", true, 5}, Case{"c", "*.c", false, -1}, Case{".c", "*.c", true, 2},
        Case{"x.tax", "*.t?x", true, 5}, Case{"x.tx", "*.t?x", false, -1},
        Case{"a.cc", "*.c", false, -1}, Case{"xyz", "*?", true, -1},
        // A '?' right after a '*' takes the character where the '*' stands,
        // and the '*' stays in force for what follows.
        Case{"xb", "*?b", true, 2}, Case{"b", "*?b", false, -1}, Case{"abc", "a*?c", true, 3},
        Case{"ac", "a*?c", false, -1}, Case{"aa", "*?a", true, 2}, Case{"xyz", "*?", true, 1},
        Case{"abab", "a*b?*", true, 3}, Case{"ab", "a*??", false, -1}, Case{"abc", "a*??", true, 3},
        Case{"abxbcd", "a*b?d*", true, 6},
        // A trailing '*': a prefix match that ends after the last character
        // taken before it.
        Case{"aXbYb", "a*b*", true, 3}, Case{"abc", "a*", true, 1}, Case{"xxay", "*a*", true, 3},
        Case{"abc", "a**", true, 1}, Case{"x", "?*", true, 1}, Case{"", "?*", false, -1},
        Case{"", "**", true, 0}, Case{"ab", "*b*", true, 2},
        // Without a trailing '*' the text must be consumed to its end.
        Case{"abcbc", "a*bc", true, 5}, Case{"abcb", "a*bc", false, -1},
        Case{"aba", "ab*ba", false, -1}, Case{"abba", "ab*ba", true, 4},
        Case{"abcd", "a?c", false, -1}, Case{"", "*b", false, -1},
        // "*" and "*.*" match anything and leave the length unwritten.
        Case{"", "*.*", true, -2}, Case{"a.b", "*.*", true, -2}));

TEST(MatchWildcard, LengthStaysUnwrittenWithoutAMatch) {
    for (const char* pattern : {"a*c", "abc", "a??", "*x*", "x*"}) {
        std::size_t length = 12345;
        EXPECT_FALSE(search::MatchWildcard("ab", pattern, &length)) << pattern;
        EXPECT_EQ(length, 12345u) << pattern;
    }
}

// Patterns over {a, b, *, ?} against texts over {a, b}: every combination of
// stars, runs and ends occurs, and the answer and the length must be those of
// the plain recursive rules.
TEST(MatchWildcard, AgreesWithTheRecursiveRulesOnRandomCases) {
    std::mt19937 random(7);
    const char patternAlphabet[] = {'a', 'b', '*', '?'};
    int matches = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string pattern(random() % 13, ' ');
        for (char& c : pattern) c = patternAlphabet[random() % 4];
        std::string text(random() % 17, ' ');
        for (char& c : text) c = random() % 3 == 0 ? 'b' : 'a';
        std::size_t expectedLength = 99999;
        std::size_t length = 99999;
        const bool expected =
            testing_support::ReferenceMatchWildcard(text, pattern, &expectedLength);
        ASSERT_EQ(search::MatchWildcard(text, pattern, &length), expected)
            << "text \"" << text << "\" pattern \"" << pattern << "\"";
        ASSERT_EQ(length, expectedLength)
            << "text \"" << text << "\" pattern \"" << pattern << "\"";
        matches += expected;
    }
    // Both outcomes are well represented.
    EXPECT_GT(matches, 2000);
    EXPECT_LT(matches, 18000);
}

// The scanner compares at most a window of 256 bytes with a search text of at
// most 256 bytes, once per candidate position: each comparison must stay
// within a small multiple of text × pattern, whatever the two hold.
TEST(MatchWildcard, WorkIsBoundedByTextTimesPattern) {
    std::mt19937 random(11);
    const char patternAlphabet[] = {'a', 'a', 'a', 'b', '*', '?'};
    for (int i = 0; i < 300; ++i) {
        std::string pattern(1 + random() % 64, ' ');
        for (char& c : pattern) c = patternAlphabet[random() % 6];
        std::string text(random() % 256, 'a');
        for (char& c : text) c = random() % 16 == 0 ? 'b' : 'a';
        std::size_t steps = 0;
        search::MatchWildcardCounted(text, pattern, nullptr, steps);
        ASSERT_LE(steps, 2 * (text.size() + 1) * (pattern.size() + 1))
            << "text \"" << text << "\" pattern \"" << pattern << "\"";
    }
}

// The search text a*a*...*b with 100 stars (and the '*' the job appends), at
// every candidate of a line of 200 'a': the greedy comparison takes each 'a'
// once and then finds no 'b', so each candidate costs about window + pattern.
TEST(MatchWildcard, ManyStarsCostLinearWorkPerCandidate) {
    std::string pattern = "a";
    for (int i = 0; i < 99; ++i) pattern += "*a";
    pattern += "*b*";
    const std::string line(200, 'a');
    std::size_t total = 0;
    for (std::size_t candidate = 0; candidate < line.size(); ++candidate) {
        const std::string_view window = std::string_view(line).substr(candidate);
        std::size_t steps = 0;
        EXPECT_FALSE(search::MatchWildcardCounted(window, pattern, nullptr, steps));
        ASSERT_LE(steps, 2 * (window.size() + pattern.size())) << "candidate " << candidate;
        total += steps;
    }
    // Over the whole line: far below one window × pattern per candidate.
    EXPECT_LE(total, line.size() * 2 * (line.size() + pattern.size()));
    std::size_t steps = 0;
    std::size_t length = 0;
    EXPECT_TRUE(search::MatchWildcardCounted(line + "b", pattern, &length, steps));
    EXPECT_EQ(length, 201u);
    EXPECT_LE(steps, 2 * (line.size() + 1 + pattern.size()));
}

TEST(MatchWildcard, ManyStarsStayFast) {
    // Without a memo of failed tries this pattern takes exponential time.
    const std::string text(200, 'a');
    const std::string pattern = "*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b";
    EXPECT_FALSE(search::MatchWildcard(text, pattern));
    EXPECT_TRUE(search::MatchWildcard(text + "b", pattern));
}

}  // namespace
