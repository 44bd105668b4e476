// Decoding UTF-8 and UTF-16 with the program's rule for invalid bytes, case
// folding, and the choice of a file's encoding.
#include "core/base/unicode_text.h"

#include <gtest/gtest.h>

#include <string>

#include "core/base/text_encoding.h"
#include "platform/text_codec.h"

namespace {

using text::EncodingChoice;
using text::FileEncoding;

// Tables of byte strings with their expected results drive the decoding, folding and encoding
// functions of the text namespace. The decoders take a pointer to the first byte and one past the
// last, return a single code point and report the bytes consumed through a reference, so the tests
// check both values. Invalid input still yields a character and a non-zero length, which lets a
// caller step on through the data. The folding tests also compare text with the platform's own
// lower-casing. In the table tests each row's name is printed when a check fails.
struct Utf8Case {
    const char* name;
    std::string bytes;
    char32_t expected;
    std::size_t length;
};

TEST(DecodeUtf8, ValidSequencesAndInvalidBytes) {
    // An invalid sequence gives up only its first byte: C0 80 yields À with length 1, so the next
    // call would start at 80, which by the row for a lone continuation byte is €.
    const Utf8Case cases[] = {
        {"ASCII", "a", U'a', 1},
        {"two bytes", "\xC3\xA4", U'ä', 2},
        {"three bytes", "\xE2\x82\xAC", U'€', 3},
        {"four bytes", "\xF0\x9F\x98\x80", U'\U0001F600', 4},
        {"overlong form is its Windows-1252 byte", "\xC0\x80", U'À', 1},
        {"surrogate is its Windows-1252 byte", "\xED\xA0\x80", U'í', 1},
        {"above U+10FFFF", "\xF4\x90\x80\x80", U'ô', 1},
        {"a lone continuation byte", "\x80", U'€', 1},
        {"an unassigned Windows-1252 byte", "\x81", U'\u0081', 1},
        {"a sequence cut off at the end", "\xE2\x82", U'â', 1},
        {"a sequence broken by ASCII", "\xC3g", U'Ã', 1},
    };
    for (const Utf8Case& c : cases) {
        // Reset for each row, so that a length left over from the row before cannot satisfy the
        // check.
        std::size_t length = 0;
        EXPECT_EQ(text::DecodeUtf8(c.bytes.data(), c.bytes.data() + c.bytes.size(), length),
                  c.expected)
            << c.name;
        EXPECT_EQ(length, c.length) << c.name;
    }
}

TEST(DecodeUtf8, CountsAndFindsCharacters) {
    // The characters take 1, 2, 1, 3 and 1 bytes and start at 0, 1, 3, 4 and 7 of 8. The invalid
    // FF counts as a character of its own, and an index past the last character gives the size of
    // the text.
    const std::string mixed = "a\xC3\xA4\xFF\xE2\x82\xAC!";  // a ä <FF> € !
    EXPECT_EQ(text::CountUtf8Characters(mixed), 5u);
    EXPECT_EQ(text::Utf8CharacterOffset(mixed, 0), 0u);
    EXPECT_EQ(text::Utf8CharacterOffset(mixed, 2), 3u);
    EXPECT_EQ(text::Utf8CharacterOffset(mixed, 3), 4u);
    EXPECT_EQ(text::Utf8CharacterOffset(mixed, 4), 7u);
    EXPECT_EQ(text::Utf8CharacterOffset(mixed, 9), mixed.size());
    std::string out;
    // A surrogate cannot be written as a character literal, hence the cast number. It has no UTF-8
    // form and is appended as U+FFFD, the bytes EF BF BD.
    for (char32_t c : {U'a', U'ß', U'€', U'\U0001F600', char32_t{0xD800}}) text::AppendUtf8(out, c);
    EXPECT_EQ(out, "a\xC3\x9F\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBF\xBD");
}

TEST(DecodeUtf16, BothOrdersPairsAndUnpairedSurrogates) {
    struct Case {
        const char* name;
        // Rows with a zero byte pass their length, since a string built from a plain literal would
        // end at the first zero.
        std::string bytes;
        bool bigEndian;
        char32_t expected;
        std::size_t length;
    } const cases[] = {
        {"little endian", std::string("\xE4\x00", 2), false, U'ä', 2},
        {"big endian", std::string("\x00\xE4", 2), true, U'ä', 2},
        {"a pair", std::string("\x3D\xD8\x00\xDE", 4), false, U'\U0001F600', 4},
        {"a low surrogate alone", std::string("\x00\xDE\x41\x00", 4), false, U'\uFFFD', 2},
        {"a high surrogate before a letter", std::string("\x3D\xD8\x41\x00", 4), false, U'\uFFFD',
         2},
        {"a high surrogate at the end", "\x3D\xD8", false, U'\uFFFD', 2},
    };
    // The pair reads as D83D DE00: 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600. An unpaired surrogate
    // consumes only its own 2 bytes, so the letter after it is not lost.
    for (const Case& c : cases) {
        std::size_t length = 0;
        EXPECT_EQ(
            text::DecodeUtf16(c.bytes.data(), c.bytes.data() + c.bytes.size(), c.bigEndian, length),
            c.expected)
            << c.name;
        EXPECT_EQ(length, c.length) << c.name;
    }
}

TEST(SimpleFold, FoldsEveryScriptsCases) {
    // Simple folding maps one character to one character, so ẞ becomes ß and not "ss". Characters
    // already folded or without case map to themselves.
    const std::pair<char32_t, char32_t> folds[] = {
        {U'A', U'a'}, {U'a', U'a'},      {U'Ä', U'ä'}, {U'É', U'é'}, {U'Ł', U'ł'},
        {U'Σ', U'σ'}, {U'ς', U'σ'},      {U'Д', U'д'}, {U'ẞ', U'ß'}, {U'ß', U'ß'},
        {U'K', U'k'}, {U'\u212A', U'k'}, {U'ſ', U's'}, {U'1', U'1'}, {U'€', U'€'},
    };
    for (const auto& [from, to] : folds) EXPECT_EQ(text::SimpleFold(from), to) << int(from);
}

TEST(SimpleFold, GivesEveryVariantOfACharacter) {
    char32_t out[text::MaxFoldVariants];
    // The count is asserted before the string is built, because only that many entries of the
    // array are compared. The variants come in ascending code point order and include the
    // character asked for, whichever variant that is.
    ASSERT_EQ(text::FoldVariants(U'k', out), 3);
    EXPECT_EQ(std::u32string(out, 3), U"Kk\u212A");
    ASSERT_EQ(text::FoldVariants(U'Σ', out), 3);
    EXPECT_EQ(std::u32string(out, 3), U"Σςσ");
    ASSERT_EQ(text::FoldVariants(U'ß', out), 2);
    EXPECT_EQ(std::u32string(out, 2), U"ßẞ");
    ASSERT_EQ(text::FoldVariants(U'7', out), 1);
    EXPECT_EQ(out[0], U'7');
}

// A search text's character that Windows-1252 lacks is compared with
// single-byte files through a case variant the code page holds; that finds
// exactly its case variants only because, among the Windows-1252
// characters, the Windows lower-casing pairs the same ones as simple case
// folding (µ folds to Greek μ, outside the code page, and pairs with none).
TEST(SimpleFold, PairsTheWindows1252CharactersAsTheirLowerCasingDoes) {
    // The counters are int because an unsigned char would wrap from 255 to 0 and never reach 256.
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            const auto x = static_cast<unsigned char>(a);
            const auto y = static_cast<unsigned char>(b);
            // Whether two bytes fall together is compared, not what they become, since the two
            // functions may pick different representatives for the same group.
            const bool lowerAlike = platform::LowerAnsi(x) == platform::LowerAnsi(y);
            const bool foldAlike = text::SimpleFold(platform::AnsiToCodePoint(x)) ==
                                   text::SimpleFold(platform::AnsiToCodePoint(y));
            EXPECT_EQ(lowerAlike, foldAlike) << a << ", " << b;
        }
    }
}

TEST(DetectFileEncoding, MarksThenValidityDecide) {
    struct Case {
        const char* name;
        EncodingChoice choice;
        // Some literals are split before an "e" because it is a hexadecimal digit and would
        // otherwise be taken into the escape in front of it.
        std::string head;
        FileEncoding expected;
    } const cases[] = {
        {"UTF-8 mark", EncodingChoice::Automatic, "\xEF\xBB\xBFplain", FileEncoding::Utf8},
        {"UTF-16LE mark", EncodingChoice::Automatic, std::string("\xFF\xFEh\0", 4),
         FileEncoding::Utf16Le},
        {"UTF-16BE mark", EncodingChoice::Automatic, std::string("\xFE\xFF\0h", 4),
         FileEncoding::Utf16Be},
        {"valid UTF-8", EncodingChoice::Automatic,
         "Gr\xC3\xB6\xC3\x9F"
         "e",
         FileEncoding::Utf8},
        {"plain ASCII", EncodingChoice::Automatic, "just ascii text here",
         FileEncoding::Windows1252},
        {"invalid UTF-8", EncodingChoice::Automatic,
         "Gr\xF6\xDF"
         "e",
         FileEncoding::Windows1252},
        {"a sequence cut at the head's end", EncodingChoice::Automatic, "ab \xC3\xA4 \xE2\x82",
         FileEncoding::Utf8},
        {"empty", EncodingChoice::Automatic, "", FileEncoding::Windows1252},
        {"valid UTF-8 after a long ASCII run", EncodingChoice::Automatic,
         std::string(130, 'a') + "\xC3\xA4", FileEncoding::Utf8},
        {"invalid after a long ASCII run", EncodingChoice::Automatic,
         std::string(130, 'a') + "\xC3\xA4" + std::string(70, 'b') + "\xE4 ",
         FileEncoding::Windows1252},
        {"UTF-8 chosen, plain ASCII", EncodingChoice::Utf8, "ascii", FileEncoding::Utf8},
        {"UTF-8 chosen, invalid", EncodingChoice::Utf8, "\xF6", FileEncoding::Utf8},
        {"UTF-8 chosen, UTF-16 mark", EncodingChoice::Utf8, "\xFF\xFE", FileEncoding::Utf16Le},
        {"Windows-1252 chosen, UTF-8 mark", EncodingChoice::Windows1252, "\xEF\xBB\xBF\xC3\xA4",
         FileEncoding::Windows1252},
        {"DOS chosen", EncodingChoice::Dos, "\xFF\xFE", FileEncoding::Dos},
    };
    // In the long invalid row, the valid pair at offset 130 does not settle the matter: E4 at
    // offset 202, followed by a blank, still makes the file Windows-1252. A sequence merely cut
    // off by the end of the head does not count as invalid.
    for (const Case& c : cases)
        EXPECT_EQ(text::DetectFileEncoding(c.choice, c.head), c.expected) << c.name;
    // The length depends on the bytes present as well as on the encoding, so a UTF-8 file without
    // a mark skips nothing.
    EXPECT_EQ(text::ByteOrderMarkLength(FileEncoding::Utf8, "\xEF\xBB\xBFx"), 3);
    EXPECT_EQ(text::ByteOrderMarkLength(FileEncoding::Utf8, "x"), 0);
    EXPECT_EQ(text::ByteOrderMarkLength(FileEncoding::Utf16Be, "\xFE\xFF"), 2);
}

TEST(EncodingChoiceNames, RoundTripInAnyCase) {
    for (auto choice : {EncodingChoice::Automatic, EncodingChoice::Utf8,
                        EncodingChoice::Windows1252, EncodingChoice::Dos}) {
        EncodingChoice read = EncodingChoice::Dos;
        ASSERT_TRUE(text::ChoiceOfName(text::ChoiceName(choice), read));
        EXPECT_EQ(read, choice);
    }
    // One variable serves both successful lookups, and each expected value differs from what it
    // held before, so a lookup that stored nothing would fail.
    EncodingChoice read = EncodingChoice::Automatic;
    EXPECT_TRUE(text::ChoiceOfName("UTF-8", read));
    EXPECT_EQ(read, EncodingChoice::Utf8);
    EXPECT_TRUE(text::ChoiceOfName("CP850", read));
    EXPECT_EQ(read, EncodingChoice::Dos);
    // For refused names only the return value is checked, not what the variable holds afterwards.
    EXPECT_FALSE(text::ChoiceOfName("utf8x", read));
    EXPECT_FALSE(text::ChoiceOfName("", read));
}

}  // namespace
