// Tests for the single-byte text services: Windows-1252, code page 850 and UTF-8.
#include "platform/text_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using platform::AnsiToCodePoint;
using platform::AnsiToUtf8;
using platform::LenientUtf8;
using platform::LowerAnsi;
using platform::LowerFileName;
using platform::OemToAnsi;
using platform::Utf8ToAnsi;

using BytePair = std::pair<unsigned char, unsigned char>;
using TextPair = std::pair<std::string, std::string>;

// Checks the conversions between single-byte text, UTF-8 and UTF-16, partly with tables of known
// pairs and partly by running through all 256 byte values. The functions are also held against
// each other: lookup tables against functions, encoders against decoders, and the appending form
// against the returning one. The list of malformed sequences is shared by the tests of Utf8ToAnsi
// and LenientUtf8, which treat such bytes alike as single-byte characters but write them out
// differently.
std::string Byte(unsigned char b) {
    return std::string(1, static_cast<char>(b));
}

// The distance to the small letter varies: 0xC0 to 0xE0 is 0x20, 0x8A to 0x9A is 0x10, and 0x9F
// goes to 0xFF. The signs 0xD7 and 0xF7 lie among the letters and must stay, as must 0xDF, which
// has no capital partner here.
TEST(TextCodec, LowerAnsiMapsLettersOnly) {
    const std::vector<BytePair> cases = {
        {'A', 'a'},   {'Z', 'z'},   {'@', '@'},   {'[', '['},   {'a', 'a'},   {0xC0, 0xE0},
        {0xD6, 0xF6}, {0xD7, 0xD7}, {0xD8, 0xF8}, {0xDE, 0xFE}, {0xDF, 0xDF}, {0xB5, 0xB5},
        {0x8A, 0x9A}, {0x8C, 0x9C}, {0x8E, 0x9E}, {0x9F, 0xFF}, {0x9A, 0x9A}, {0xFF, 0xFF},
        {0xE0, 0xE0}, {0xF7, 0xF7}, {0x8B, 0x8B}, {0x8D, 0x8D},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(LowerAnsi(in), out) << int{in};
    // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
    // never end.
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        EXPECT_EQ(platform::LowerAnsiTable()[b], LowerAnsi(byte)) << b;
        EXPECT_EQ(LowerAnsi(LowerAnsi(byte)), LowerAnsi(byte)) << b;  // never lands on a capital
    }
    EXPECT_EQ(LowerAnsi(std::string("ABC\xC4\xD7\x8Ax")), "abc\xE4\xD7\x9Ax");
}

TEST(TextCodec, AnsiCodePointsOfHighBytes) {
    // clang-format off
    const char32_t expected[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    // clang-format on
    for (int b = 0x80; b < 0xA0; ++b) {
        // The table starts at byte 0x80, so 0x85 reads index 5, U+2026. Outside 0x80 to 0x9F the
        // code point equals the byte, which the next loop samples at the edges.
        EXPECT_EQ(AnsiToCodePoint(static_cast<unsigned char>(b)), expected[b - 0x80]) << b;
    }
    for (int b : {0x00, 0x41, 0x7F, 0xA0, 0xE4, 0xFF}) {
        EXPECT_EQ(AnsiToCodePoint(static_cast<unsigned char>(b)), char32_t(b)) << b;
    }
}

TEST(TextCodec, AnsiToUtf8Encodes) {
    const std::vector<TextPair> cases = {
        {"", ""},
        {"plain ascii text longer than a word", "plain ascii text longer than a word"},
        {"\x80", "€"},
        {"\x81", "\xC2\x81"},  // unassigned byte keeps its C1 value
        {"\x9D", "\xC2\x9D"},
        {"\x9F", "Ÿ"},
        {"x\xE4y", "xäy"},
        {"0123456789\xFF", "0123456789ÿ"},  // high byte after a whole ASCII word
        {"\xE4\xF6\xFCxyz ghijk\x85", "äöüxyz ghijk…"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(AnsiToUtf8(in), out) << in;
}

TEST(TextCodec, EveryAnsiByteRoundTrips) {
    std::string all;
    for (int b = 0; b < 256; ++b) {
        const std::string one = Byte(static_cast<unsigned char>(b));
        EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(one)), one) << b;
        // LenientUtf8 leaves only well-formed text unchanged, so equality here shows that
        // AnsiToUtf8 wrote valid UTF-8.
        EXPECT_EQ(LenientUtf8(AnsiToUtf8(one)), AnsiToUtf8(one)) << b;  // output is valid
        all += one;
        // The ASCII run after each byte makes the long string switch between high bytes and plain
        // text again and again, which single bytes cannot test.
        all += "ascii run";
    }
    EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(all)), all);
}

// Characters that Windows-1252 lacks get a lookalike: vertical box lines become '|', horizontal
// ones '-', corners and crossings '+', and the dotless i at 0xD5 a plain 'i'.
TEST(TextCodec, OemToAnsiKnownCharacters) {
    const std::vector<BytePair> cases = {
        {0x80, 0xC7}, {0x81, 0xFC}, {0x82, 0xE9}, {0x84, 0xE4}, {0x8E, 0xC4}, {0x94, 0xF6},
        {0x99, 0xD6}, {0x9A, 0xDC}, {0x9C, 0xA3}, {0x9E, 0xD7}, {0x9F, 0x83}, {0xA0, 0xE1},
        {0xA4, 0xF1}, {0xB5, 0xC1}, {0xD1, 0xD0}, {0xD5, 'i'},  {0xE1, 0xDF}, {0xE6, 0xB5},
        {0xF0, 0xAD}, {0xF6, 0xF7}, {0xF8, 0xB0}, {0xFF, 0xA0}, {0xB3, '|'},  {0xBA, '|'},
        {0xC4, '-'},  {0xCD, '-'},  {0xC5, '+'},  {0xC9, '+'},  {0xDA, '+'},  {0xF2, '_'},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(OemToAnsi(in), out) << int{in};
}

TEST(TextCodec, OemToAnsiKeepsAsciiAndAddsNoControls) {
    for (int b = 0; b < 256; ++b) {
        const unsigned char ansi = OemToAnsi(static_cast<unsigned char>(b));
        EXPECT_EQ(platform::OemToAnsiTable()[b], ansi) << b;
        if (b < 128) {
            EXPECT_EQ(ansi, b);
        } else {
            // A high byte that turned into NUL, a tab or a line break would change how the text is
            // split, not just how it looks.
            EXPECT_TRUE(ansi != 0 && ansi != '\t' && ansi != '\n' && ansi != '\r') << b;
        }
    }
}

// A character with no single-byte form becomes one '?', however many bytes it took: the four bytes
// of U+1F600 give a single '?'. The strings with a NUL carry an explicit length, since the literal
// alone would end at it.
TEST(TextCodec, Utf8ToAnsiEncodes) {
    const std::vector<TextPair> cases = {
        {"€ä中", "\x80\xE4?"},
        {"Š…ÿ", "\x8A\x85\xFF"},
        {"\xC2\x81", "\x81"},  // C1 code point of an unassigned byte
        {"\xC2\x80", "?"},     // U+0080: its byte stands for €
        {"\xF0\x9F\x98\x80", "?"},
        {"\xF4\x8F\xBF\xBF", "?"},  // U+10FFFF, the last valid code point
        {"\xED\x9F\xBF", "?"},      // U+D7FF, just below the surrogates
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(Utf8ToAnsi(in), out) << in;
}

// Bytes that are not well-formed UTF-8 each stand for themselves.
// clang-format off
const std::vector<std::string> kInvalid = {
    "x\xFFy",
    "\x80",
    "\xC0\x80",          // overlong NUL
    "\xC1\x81",          // overlong 'A'
    "\xE0\x80\xAF",      // overlong '/'
    "\xF0\x80\x80\x80",  // overlong four-byte form
    "\xED\xA0\x80",      // surrogate U+D800
    "\xED\xBF\xBF",      // surrogate U+DFFF
    "\xF4\x90\x80\x80",  // U+110000
    "\xF5\x80\x80\x80",
    "\xE4\xB8",          // truncated
    "\xC3x",             // lead without continuation
};
// clang-format on

TEST(TextCodec, Utf8ToAnsiKeepsInvalidBytes) {
    for (const std::string& in : kInvalid) EXPECT_EQ(Utf8ToAnsi(in), in) << in;
    // All three outcomes in one string: ä is encoded as 0xE4, the stray 0xFF is kept, and 中
    // becomes '?'.
    EXPECT_EQ(Utf8ToAnsi("ä\xFF中"), "\xE4\xFF?");
}

TEST(TextCodec, LenientUtf8ReplacesInvalidBytes) {
    // Each string is malformed as a whole, so every byte is read as Windows-1252: "\xE4\xB8" comes
    // out as ä followed by a cedilla, not as one replacement sign.
    for (const std::string& in : kInvalid) EXPECT_EQ(LenientUtf8(in), AnsiToUtf8(in)) << in;
    const std::vector<TextPair> cases = {
        {"x\xFFy", "xÿy"},
        {"\xC0\x80", "À€"},
        {"\xED\xA0\x80", "í\xC2\xA0€"},
        {"0123456789\xE4", "0123456789ä"},
        {"ä\x80中", "ä€中"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(LenientUtf8(in), out) << in;
    // Valid text must pass through unchanged, up to the last code point U+10FFFF.
    for (const std::string valid : {"", "plain ascii text", "äöü €中😀 \xF4\x8F\xBF\xBF"}) {
        EXPECT_EQ(LenientUtf8(valid), valid);
    }
    // Appending gives the same text behind what is there already.
    for (const auto& [in, out] : cases) {
        std::string appended = "head:";
        platform::AppendLenientUtf8(appended, in);
        EXPECT_EQ(appended, "head:" + out) << in;
    }
    for (const std::string& in : kInvalid) {
        std::string appended;
        platform::AppendLenientUtf8(appended, in);
        EXPECT_EQ(appended, LenientUtf8(in)) << in;
    }
}

// Lowering goes by code point, and malformed bytes are passed over without stopping: in "AX\xFFZ"
// the Z after the bad byte is still lowered. The length may change, as "İ" takes two bytes and its
// result "i" only one.
TEST(TextCodec, LowerFileName) {
    const std::vector<TextPair> cases = {
        {"README.TXT", "readme.txt"},
        {"ÄÖÜ.TXT", "äöü.txt"},
        {"ÀÞ×ßÿ", "àþ×ßÿ"},
        {"ΑΒΓ", "αβγ"},
        {"ΣΩ\xCE\xA2", "σω\xCE\xA2"},  // U+03A2 is unassigned
        {"ΆΈΌΏ", "άέόώ"},
        {"ДОМ", "дом"},
        {"ЁЂЏЯ", "ёђџя"},
        {"ĀĮĲŁŇŊŶŹŽ", "āįĳłňŋŷźž"},
        {"ıĸŉſā", "ıĸŉſā"},  // unpaired letters and small letters stay
        {"İ", "i"},
        {"Ÿ", "ÿ"},
        {"AX\xFFZ", "ax\xFFz"},
        {"\xC3", "\xC3"},
        {"\xC1\x81", "\xC1\x81"},  // overlong 'A' is not a letter
        {"中文 😀", "中文 😀"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(LowerFileName(in), out) << in;
}

// A byte that is not valid UTF-8 travels as the lone surrogate 0xDC00 plus its value, so 0xE9
// becomes 0xDCE9. The bytes ED B2 80 would decode to 0xDC80, which stands for the single byte
// 0x80; they must be escaped one by one, or the name would come back shorter.
TEST(TextCodec, FileNamesRoundTripThroughUtf16) {
    const std::string cases[] = {
        "plain",
        "caf\xC3\xA9",   // valid UTF-8
        "caf\xE9",       // a Latin-1 byte, not UTF-8
        "\xED\xB2\x80",  // an encoded surrogate, not UTF-8
        "two\nlines\r",
        "\xF0\x9F\x93\x81 folder",  // outside the basic plane
        "\xC3",                     // a cut sequence
        std::string(255, '\xFF'),
    };
    for (const std::string& name : cases) {
        EXPECT_EQ(platform::Utf16ToFileName(platform::FileNameToUtf16(name)), name);
    }
    EXPECT_EQ(platform::FileNameToUtf16("caf\xC3\xA9"), u"caf\u00E9");
    EXPECT_EQ(platform::FileNameToUtf16("caf\xE9"), u"caf\xDCE9");
    EXPECT_EQ(platform::Utf16ToFileName(u"\u00E9"), "\xC3\xA9");  // typed text is UTF-8
}

}  // namespace
