// The numbers of the option pages: shown right-aligned, read back as a dialog
// reads its edits, whatever was typed.
#include "core/settings/option_values.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using settings::ReadDecimal;
using settings::RightAlignedNumber;

// The width is a minimum: 123456 in a width of 5 keeps its six digits, and a minus sign counts as
// one of the characters.
TEST(RightAlignedNumber, PadsWithBlanksAndKeepsWiderNumbersWhole) {
    EXPECT_EQ(RightAlignedNumber(25, 5), "   25");
    EXPECT_EQ(RightAlignedNumber(0, 3), "  0");
    EXPECT_EQ(RightAlignedNumber(255, 3), "255");
    EXPECT_EQ(RightAlignedNumber(123456, 5), "123456");
    EXPECT_EQ(RightAlignedNumber(-7, 3), " -7");
}

struct ReadCase {
    const char* text;
    std::size_t maxChars;
    std::int32_t expected;
};

TEST(ReadDecimal, ReadsTheLeadingDigitsAfterBlanks) {
    // The character limit applies before the blanks are skipped: with 8, seven blanks and a 9 give
    // 9, but eight blanks push the 9 out and give 0. Signs are not accepted, and a number too
    // large for 32 bits stops at 2147483647.
    const ReadCase cases[] = {
        {"   25", 8, 25},   {"25", 8, 25},       {"", 8, 0},
        {"     ", 8, 0},    {"abc", 8, 0},       {"12ab", 8, 12},
        {" 1 2", 8, 1},     {"-5", 8, 0},        {"+5", 8, 0},
        {"999", 3, 999},    {"0", 3, 0},         {"123456789", 8, 12345678},
        {"       9", 8, 9}, {"        9", 8, 0}, {"99999999999999999999", 30, 2147483647},
    };
    for (const ReadCase& c : cases)
        EXPECT_EQ(ReadDecimal(c.text, c.maxChars), c.expected) << '"' << c.text << '"';
}

}  // namespace
