// FileScanner on files read as UTF-8 and UTF-16: the encoding each file is
// given, hits compared by character with simple case folding, byte offsets,
// character columns and kept texts of whole characters.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>

#include "core/base/unicode_text.h"
#include "core/search/content_scanner.h"
#include "core/search/folder_walk.h"
#include "core/search/wildcard.h"
#include "platform/text_codec.h"
#include "search/column_cases.h"
#include "search/hit_support.h"
#include "search/scan_support.h"
#include "search/test_tree.h"

namespace {

using testing_support::Hit;
using testing_support::HitsOf;
using testing_support::TestTree;
using text::EncodingChoice;
using text::FileEncoding;

// The scan of `bytes`, the line count -1 while unknown.
struct Scan {
    FileEncoding encoding = FileEncoding::Windows1252;
    std::vector<Hit> hits;
    std::int64_t lineCount = -1;
    std::vector<std::int64_t> columns;  ///< each hit's column in its line
};

// The search goes through ScanFileBytes, which compiles the job without calling PrepareJob. Texts
// that PrepareJob refuses, such as one of 257 characters, therefore still reach the scanner here,
// and tests can check that they give no hits.
Scan ScanBytes(const std::string& bytes, const std::string& searchText, bool caseSensitive,
               EncodingChoice choice) {
    search::JobRequest request;
    request.searchText = searchText;
    request.caseSensitive = caseSensitive;
    request.encoding = choice;
    const testing_support::ScannedFile scanned = testing_support::ScanFileBytes(bytes, request);
    // The known flag and the count become one number, so one comparison covers both. 0 stays a
    // known count, for a file without a line feed, and cannot be confused with the unknown -1.
    return {scanned.encoding, scanned.hits, scanned.lineCountKnown ? scanned.lineCount : -1,
            scanned.columns};
}

// Writes the byte-order mark and then two bytes per code unit in the order asked for: u"a" becomes
// FF FE 61 00, or FE FF 00 61 for big-endian. Surrogates are not checked, so an unpaired one goes
// into the file as it is. A caller that needs the units alone must cut off the first two bytes.
std::string Utf16(std::u16string_view units, bool bigEndian) {
    std::string bytes = bigEndian ? std::string("\xFE\xFF") : std::string("\xFF\xFE");
    for (const char16_t unit : units) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

// One row of the table below: the raw bytes of a file, the search as a user would set it, and the
// encoding and hits expected. The search text is UTF-8 whatever encoding the file has.
struct Case {
    const char* name;
    std::string file;
    const char* text;
    bool caseSensitive;
    EncodingChoice choice;
    FileEncoding encoding;
    std::vector<Hit> hits;
};

// GoogleTest finds this overload by the type of its argument and uses it to show a parameter in
// its output. Without it a failing case would be shown as a dump of the object's bytes instead of
// its name.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class EncodedFile : public testing::TestWithParam<Case> {};

TEST_P(EncodedFile, GivesTheHitsOfItsCharacters) {
    const Case& c = GetParam();
    const Scan scan = ScanBytes(c.file, c.text, c.caseSensitive, c.choice);
    EXPECT_EQ(scan.encoding, c.encoding);
    EXPECT_EQ(scan.hits, c.hits);
}

const std::string Grosse = "die Größe\n";
const std::string BrokenLater = "Größe\n" + std::string(40000, 'x') + "\n\xE9t\xE9\n";
// The emoji is a surrogate pair, four bytes but one character. After the two-byte mark, "Größe"
// starts at offset 2 + 3 * 2 = 8 and the '!' at 24, while the '!' is character 7 of its line.
const std::u16string Utf16Text = u"ab\nGröße 😀!\n";
constexpr EncodingChoice Auto = EncodingChoice::Automatic;
constexpr FileEncoding Utf8 = FileEncoding::Utf8;
constexpr FileEncoding Ansi = FileEncoding::Windows1252;

// testing::Values is a template and cannot deduce a type from a bare brace list, so the rows are
// built through this function. The file and the hits are taken by value and moved into the Case.
Case C(const char* name, std::string file, const char* text, bool caseSensitive,
       EncodingChoice choice, FileEncoding encoding, std::vector<Hit> hits) {
    return {name, std::move(file), text, caseSensitive, choice, encoding, std::move(hits)};
}

// An expected hit lists its byte offset in the file, its line counted from 1, its start and end as
// characters of the kept text, and that text. In "Привет мир" the word "мир" is at byte 13, six
// letters of two bytes and a space, but at characters 7 to 10. A byte-order mark counts in the
// offset and not in the characters, hence offset 3 with start 0.
INSTANTIATE_TEST_SUITE_P(
    Texts, EncodedFile,
    testing::Values(
        C("a UTF-8 word, either case", Grosse, "GRÖßE", false, Auto, Utf8,
          {{4, 1, 4, 9, "die Größe"}}),
        C("case-sensitive finds only its own case", Grosse, "GRÖßE", true, Auto, Utf8, {}),
        C("capital sharp s folds to sharp s, one byte longer", "GRÖẞE\n", "größe", false, Auto,
          Utf8, {{0, 1, 0, 5, "GRÖẞE"}}),
        C("Cyrillic", "Привет мир\n", "МИР", false, Auto, Utf8, {{13, 1, 7, 10, "Привет мир"}}),
        C("final sigma and capital sigma fold alike", "ΟΔΟΣ\n", "οδος", false, Auto, Utf8,
          {{0, 1, 0, 4, "ΟΔΟΣ"}}),
        C("the Kelvin sign is a k of three bytes", "\u212Aelvin\n", "KELVIN", false, Auto, Utf8,
          {{0, 1, 0, 6, "\u212Aelvin"}}),
        C("a question mark takes one character", Grosse, "gr?ße", false, Auto, Utf8,
          {{4, 1, 4, 9, "die Größe"}}),
        C("a star takes characters", Grosse, "G*e", true, Auto, Utf8, {{4, 1, 4, 9, "die Größe"}}),
        C("a byte-order mark belongs to no line",
          "\xEF\xBB\xBF"
          "abc\n",
          "abc", true, Auto, Utf8, {{3, 1, 0, 3, "abc"}}),
        C("UTF-16LE", Utf16(Utf16Text, false), "GRÖßE", false, Auto, FileEncoding::Utf16Le,
          {{8, 2, 0, 5, "Größe 😀!"}}),
        C("UTF-16BE, a character after a pair", Utf16(Utf16Text, true), "!", true, Auto,
          FileEncoding::Utf16Be, {{24, 2, 7, 8, "Größe 😀!"}}),
        C("Windows-1252 when not valid UTF-8",
          "Gr\xF6\xDF"
          "e\n",
          "GRÖßE", false, Auto, Ansi,
          {{0, 1, 0, 5,
            "Gr\xF6\xDF"
            "e"}}),
        C("plain ASCII stays Windows-1252", "plain\n", "plain", true, Auto, Ansi,
          {{0, 1, 0, 5, "plain"}}),
        C("an invalid byte later is its Windows-1252 character", BrokenLater, "été", true, Auto,
          Utf8, {{40009, 3, 0, 3, "\xE9t\xE9"}}),
        C("Windows-1252 chosen reads UTF-8 as bytes", Grosse, "größe", false,
          EncodingChoice::Windows1252, Ansi, {}),
        // A single-byte file matches a character by any of its case
        // variants the code page holds; one with none matches nothing
        // (such a text is refused before a search), never any character.
        C("capital sharp s finds the sharp s of Windows-1252",
          "Stra\xDF"
          "e\n",
          "STRAẞE", false, EncodingChoice::Windows1252, Ansi,
          {{0, 1, 0, 6,
            "Stra\xDF"
            "e"}}),
        C("capital sharp s finds the sharp s of a file Auto reads as Windows-1252",
          "Stra\xDF"
          "e\n",
          "STRAẞE", false, Auto, Ansi,
          {{0, 1, 0, 6,
            "Stra\xDF"
            "e"}}),
        C("the Kelvin sign finds a k of DOS text", "kelvin\n", "\u212AELVIN", false,
          EncodingChoice::Dos, FileEncoding::Dos, {{0, 1, 0, 6, "kelvin"}}),
        C("a character Windows-1252 lacks is no wildcard", "abc\n", "\u65E5", false,
          EncodingChoice::Windows1252, Ansi, {}),
        C("final sigma is no wildcard in DOS text", "abc\n", "a\u03C2", false, EncodingChoice::Dos,
          FileEncoding::Dos, {}),
        C("UTF-8 chosen reads a Windows-1252 file as UTF-8",
          "Gr\xF6\xDF"
          "e\n",
          "größe", false, EncodingChoice::Utf8, Utf8,
          {{0, 1, 0, 5,
            "Gr\xF6\xDF"
            "e"}})));

// The rules written plainly over a whole file decoded at once, to compare the
// block scanner with on random UTF-8 files.
std::vector<Hit> Reference(const std::string& raw, const std::string& searchText,
                           bool caseSensitive, bool wildcards) {
    // File and search text both pass through this fold, so comparing without regard to case
    // becomes plain equality of characters. It maps one character to one, which keeps positions in
    // the folded text valid for the unfolded file.
    auto fold = [&](char32_t c) { return caseSensitive ? c : text::SimpleFold(c); };
    // The file's characters, folded, and where each begins (then the end).
    std::u32string chars;
    // Maps a character's index to its byte offset. The extra entry for the end of the file, added
    // after the loop, lets at[k + matched] be read for a match that ends with the last character.
    std::vector<std::size_t> at;
    std::vector<bool> isStart(raw.size() + 1, false);
    for (std::size_t i = 0; i < raw.size();) {
        std::size_t length = 1;
        chars += fold(text::DecodeUtf8(raw.data() + i, raw.data() + raw.size(), length));
        at.push_back(i);
        isStart[i] = true;
        i += length;
    }
    at.push_back(raw.size());
    isStart[raw.size()] = true;
    // A running count: entry i holds the line feeds in the first i bytes, so the line number of a
    // hit at offset o is entry o plus 1, without counting again for each hit.
    std::vector<std::size_t> lineFeedsBefore(raw.size() + 1, 0);
    std::vector<std::size_t> nextStop(raw.size() + 1, raw.size());  // next LF or zero byte
    for (std::size_t i = 0; i < raw.size(); ++i)
        lineFeedsBefore[i + 1] = lineFeedsBefore[i] + (raw[i] == '\n');
    // Runs backwards because an entry copies its right neighbour when its own byte is no stop. The
    // decrement inside the condition lets the unsigned index end after 0 without wrapping inside
    // the body.
    for (std::size_t i = raw.size(); i-- > 0;)
        nextStop[i] = raw[i] == '\n' || raw[i] == '\0' ? i : nextStop[i + 1];
    std::u32string needle;
    for (std::size_t i = 0; i < searchText.size();) {
        std::size_t length = 1;
        const char32_t c =
            text::DecodeUtf8(searchText.data() + i, searchText.data() + searchText.size(), length);
        // The wildcard signs are passed on unchanged, so that MatchWildcard still recognises them
        // after folding.
        needle += c == '*' || c == '?' ? c : fold(c);
        i += length;
    }
    // Stars at the front are dropped, so a hit begins at the first character that has to match,
    // and one star is added at the end to take up the rest of the window: "a*ä" becomes "a*ä*".
    // The text must hold something besides stars, or find_first_not_of returns npos and substr
    // throws.
    if (wildcards) needle = needle.substr(needle.find_first_not_of(U'*')) + U'*';
    // Entries for bytes inside a character stay 0 and mean nothing. Looking up a stop is sound
    // because line feeds and zero bytes are characters of their own in UTF-8, and the end of the
    // file has its entry too.
    std::vector<std::size_t> characterAt(raw.size() + 1, 0);  // of each character's first byte
    for (std::size_t k = 0; k < at.size(); ++k) characterAt[at[k]] = k;
    std::vector<Hit> hits;
    // A hit does not move the search on past its own characters, so matches may overlap: "σσ" in a
    // run of three sigmas gives a hit at the first and at the second.
    for (std::size_t k = 0; k < chars.size(); ++k) {
        const std::size_t o = at[k];
        // The window: at most 256 characters, up to a zero byte or a line
        // end (with a carriage return before it) that lies among them.
        const std::size_t stop = characterAt[nextStop[o]];
        std::size_t last = std::min(k + 256, stop);
        // With "ab\r\n" the window from 'a' is "ab", the carriage return being part of the line
        // end. It stays in the window when 256 characters come before the line feed, since the
        // line feed then lies outside. Testing last > k before looking one byte back also keeps a
        // line feed at offset 0 from reading before the start of the file.
        if (stop - k < 256 && nextStop[o] < raw.size() && raw[nextStop[o]] == '\n' && last > k &&
            raw[nextStop[o] - 1] == '\r') {
            --last;
        }
        const std::u32string_view window(chars.data() + k, last - k);
        std::size_t matched = 0;
        if (wildcards) {
            if (window.empty() || !search::MatchWildcard(window, needle, &matched)) continue;
        } else {
            // Near a stop the window can be shorter than the search text. substr then gives what
            // is left, which differs in length and so compares unequal.
            if (window.substr(0, needle.size()) != needle) continue;
            matched = needle.size();
        }
        // The kept text begins at most 255 bytes before the hit. The loop looks through those
        // bytes from the hit backwards, so the nearest line feed wins and the text begins right
        // after it.
        std::size_t lineStart = o - std::min<std::size_t>(o, 255);
        bool cut = true;
        for (std::size_t i = o; i > lineStart; --i) {
            if (raw[i - 1] == '\n') {
                lineStart = i;
                cut = false;
                break;
            }
        }
        // Without a line feed in reach the start may fall inside a character and moves forward to
        // the next one. For a hit at 1000 the start is 745; if an "ä" fills bytes 744 and 745, it
        // becomes 746. The loop ends at the hit at the latest, because a character begins there.
        if (cut)
            while (!isStart[lineStart]) ++lineStart;
        // The kept text: up to 256 bytes from the hit, up to a line end
        // among them, and over the whole match when that is longer; whole
        // characters.
        std::size_t kept = std::min<std::size_t>(256, nextStop[o] - o);
        // The same rule for the carriage return as in the window, but measured in bytes: the
        // window holds 256 characters, which can be up to 1024 bytes, and the kept text is
        // normally held to 256 bytes after the hit's start.
        if (nextStop[o] - o < 256 && raw[nextStop[o]] == '\n' && kept > 0 &&
            raw[nextStop[o] - 1] == '\r') {
            --kept;
        }
        // The limit can fall inside a character, so the end steps back to where one begins. It
        // cannot step back into the match, because the match itself ends on such a boundary.
        std::size_t lineEnd = o + std::max(kept, at[k + matched] - o);
        while (!isStart[lineEnd]) --lineEnd;
        const std::string before = raw.substr(lineStart, o - lineStart);
        // Start and end count characters of the kept text, not of the line. In a line cut at the
        // front they are smaller than the hit's column, which is checked separately.
        const int start = static_cast<int>(text::CountUtf8Characters(before));
        const int end = start + static_cast<int>(matched);
        hits.push_back({static_cast<std::int64_t>(o),
                        static_cast<std::int64_t>(lineFeedsBefore[o] + 1), start, end,
                        raw.substr(lineStart, lineEnd - lineStart)});
    }
    return hits;
}

TEST(Utf8Scan, AgreesWithThePlainRulesOnRandomFiles) {
    // Characters whose case variants differ in length, invalid bytes and
    // line ends, in long runs so that hits and cut kept texts fall at every
    // distance from a block's end.
    const std::vector<std::string> alphabet = {
        "a",
        "A",
        "k",
        "K",
        "\u212A",
        "ä",
        "Ä",
        "ß",
        "ẞ",
        "s",
        "S",
        "ſ",
        "σ",
        "ς",
        "Σ",
        "\xE4",
        "\xC3",
        "\x84",
        "😀",
        " ",
        "\r",
        "\n",
        std::string(1, '\0'),
    };
    // The wildcards flag has to agree with the text by hand: Reference takes it as given and does
    // not look for '*' or '?' itself.
    struct Text {
        const char* text;
        bool caseSensitive;
        bool wildcards;
    } const texts[] = {
        {"ak", false, false}, {"äa", false, false}, {"ßs", false, false},  {"σσ", false, false},
        {"ä", true, false},   {"a\r", true, false}, {"😀a", true, false},   {"k?a", false, true},
        {"?ß", false, true},  {"a*ä", false, true}, {"Σ*k?", false, true},
    };
    for (unsigned seed = 1; seed <= 3; ++seed) {
        // The numbers of std::mt19937 for a given seed are fixed by the C++ standard. Taking
        // remainders instead of using a standard distribution, whose results may differ between
        // libraries, gives the same files everywhere, so the seed in a failure message is enough
        // to repeat it.
        std::mt19937 random(seed);
        std::string raw;
        while (raw.size() < 3 * search::BlockSize + 777) {
            // About one run in forty is long, 150 to 449 entries against 1 to 20 otherwise.
            const bool longRun = random() % 40 == 0;
            const std::size_t run = longRun ? 150 + random() % 300 : 1 + random() % 20;
            for (std::size_t i = 0; i < run; ++i) {
                // Entries can join up: a lone "\xC3" followed by "\x84" reads as "Ä". The
                // characters of the file are therefore found by decoding the finished bytes and
                // not by counting entries.
                std::string c = alphabet[random() % alphabet.size()];
                // Line feeds and zero bytes would end a window early. Replacing them inside a long
                // run gives stretches where the limits of 256 characters and 255 bytes take
                // effect.
                if (longRun && (c == "\n" || c[0] == '\0')) c = "a";
                raw += c;
            }
        }
        for (const Text& t : texts) {
            const std::vector<Hit> expected = Reference(raw, t.text, t.caseSensitive, t.wildcards);
            // UTF-8 is asked for by name because the data has invalid bytes from early on, and
            // with Automatic such a file could be read as Windows-1252.
            const Scan scan = ScanBytes(raw, t.text, t.caseSensitive, EncodingChoice::Utf8);
            // The sizes must agree before the loop, which uses the indexes of the expected hits
            // for the scanned ones too.
            ASSERT_EQ(scan.hits.size(), expected.size()) << t.text << " seed " << seed;
            for (std::size_t i = 0; i < expected.size(); ++i) {
                ASSERT_EQ(scan.hits[i], expected[i]) << t.text << " seed " << seed << " hit " << i;
                // The column counts the characters from the line's start,
                // however far back it is.
                const auto offset = static_cast<std::size_t>(expected[i].offset);
                // A search backwards from offset - 1 finds the line feed before the hit. At offset
                // 0 the subtraction would wrap round to npos and search the whole file, so that
                // case is set apart.
                const std::size_t lf =
                    offset == 0 ? std::string::npos : raw.rfind('\n', offset - 1);
                const std::size_t lineStart = lf == std::string::npos ? 0 : lf + 1;
                ASSERT_EQ(scan.columns[i], static_cast<std::int64_t>(text::CountUtf8Characters(
                                               raw.substr(lineStart, offset - lineStart))))
                    << t.text << " seed " << seed << " hit " << i;
            }
            // The line count is expected only with hits; a file without one leaves it unknown. It
            // is the number of line feeds, so text after the last one adds nothing.
            EXPECT_EQ(scan.lineCount,
                      expected.empty() ? -1 : std::count(raw.begin(), raw.end(), '\n'));
        }
    }
}

// A hit's column counts the characters of its line before it, however far
// back the line begins; the kept text and the marks in it keep their limits.
TEST(HitColumns, CountTheCharactersFromTheStartOfTheLine) {
    using testing_support::ColumnText;
    for (const testing_support::ColumnCase& c : testing_support::ColumnCases()) {
        SCOPED_TRACE(testing_support::ColumnCaseName(c));
        const Scan scan = ScanBytes(testing_support::ColumnCaseBytes(c), "needle", false,
                                    EncodingChoice::Automatic);
        ASSERT_EQ(scan.hits.size(), 2u);
        const std::array<std::int64_t, 2> columns = testing_support::ColumnCaseColumns(c);
        for (std::size_t i = 0; i < 2; ++i) {
            const Hit& hit = scan.hits[i];
            EXPECT_EQ(hit.line, 2);
            // Scanned columns count from 0 and the expected ones from 1.
            EXPECT_EQ(scan.columns[i] + 1, columns[i]) << "hit " << i;
            // At most 255 bytes are kept before a hit, so no more than 255 characters can stand
            // there, even where the column is far larger.
            EXPECT_LE(hit.start, 255);
            EXPECT_EQ(hit.end - hit.start, 6);
            // The start is a character index and substr needs a byte index. The two are equal in a
            // single-byte text; in a UTF-8 text the characters before the hit have to be walked.
            const std::size_t at =
                c.kind == ColumnText::singleByte
                    ? static_cast<std::size_t>(hit.start)
                    : text::Utf8CharacterOffset(hit.text, static_cast<std::size_t>(hit.start));
            EXPECT_EQ(hit.text.substr(at, 6), "needle") << "hit " << i;
        }
    }
}

// Long lines of every kind of byte, valid UTF-8 or not, with hits at many
// distances from their starts and from the ends of blocks: each column is the
// count of the characters before the hit, however the line was read.
TEST(HitColumns, AgreeWithTheCharactersOfLongLinesOfAnyBytes) {
    // Besides valid characters of one to four bytes there are overlong forms, an encoded
    // surrogate, bytes that can never occur in UTF-8, stray continuation bytes and cut sequences.
    // A cut "\xE2\x82" followed by "\x80" becomes a valid character. The list has no line feed and
    // none of the letters of "needle", so lines and hits stand just where the loop puts them.
    const std::vector<std::string> alphabet = {"a",
                                               "b",
                                               "\xC3\xA4",
                                               "\xC3\xA4",
                                               "\xCE\xA3",
                                               "\xE2\x82\xAC",
                                               "\xF0\x9F\x98\x80",
                                               "\xC0",
                                               "\xC1\xA4",
                                               "\xE0\x80\x80",
                                               "\xED\xA0\x80",
                                               "\x80",
                                               "\xBF\xBF",
                                               "\xF5",
                                               "\xE4",
                                               "\xC3",
                                               "\xE2\x82",
                                               "\xFF",
                                               " "};
    for (unsigned seed = 1; seed <= 3; ++seed) {
        std::mt19937 random(seed);
        // A first line without a hit keeps the long lines from starting at offset 0, so a column
        // counted from the start of the file would come out wrong.
        std::string raw = "\xC3\xA4 first\n";
        std::vector<std::int64_t> expected;
        for (int line = 0; line < 3; ++line) {
            const std::size_t lineStart = raw.size();
            const std::size_t length = 20000 + random() % 90000;
            while (raw.size() - lineStart < length) {
                if (random() % 3000 == 0) {
                    // Counted before the needle is added. Its 'n' is ASCII and cannot complete a
                    // sequence left open by the bytes before it, so the count stays right once the
                    // needle follows.
                    expected.push_back(static_cast<std::int64_t>(
                        text::CountUtf8Characters(std::string_view(raw).substr(lineStart))));
                    raw += "needle";
                    continue;
                }
                raw += alphabet[random() % alphabet.size()];
            }
            raw += "\n";
        }
        const Scan scan = ScanBytes(raw, "needle", true, EncodingChoice::Utf8);
        ASSERT_EQ(scan.encoding, FileEncoding::Utf8);
        EXPECT_EQ(scan.columns, expected) << "seed " << seed;
    }
}

// A UTF-16 file is searched as the UTF-8 made from it: the same hits as the
// same text in UTF-8, at the offsets of their code units.
TEST(Utf16Scan, FindsWhatTheSameTextInUtf8Gives) {
    std::u16string units;
    std::mt19937 random(7);
    const std::u16string alphabet = u"aAk\u212A\u00E4\u00C4\u03C3\u03A3\n\r ";
    while (units.size() < 2 * search::BlockSize) {
        units += alphabet[random() % alphabet.size()];
        if (random() % 100 == 0) units += u"\U0001F600";
        // What comes before is a whole pair or a character outside the surrogates, so this low
        // surrogate never finds a partner.
        if (random() % 500 == 0) units += u'\xDC00';  // an unpaired surrogate
    }
    std::string utf8;
    std::vector<std::int64_t> offsetOf;  // UTF-16 file offset of each UTF-8 byte's character
    for (std::size_t i = 0; i < units.size();) {
        std::size_t length = 2;
        // Up to four bytes are handed over, enough for a pair, and two for the last unit, so
        // nothing past the end is read. The bytes are taken as they lie in memory and decoded as
        // little-endian, which needs a little-endian host.
        const std::string pair(reinterpret_cast<const char*>(units.data() + i),
                               std::min<std::size_t>(4, 2 * (units.size() - i)));
        const char32_t c = text::DecodeUtf16(pair.data(), pair.data() + pair.size(), false, length);
        const std::size_t before = utf8.size();
        text::AppendUtf8(utf8, c);
        // One entry for each UTF-8 byte just added, all naming the character's first unit: 2 bytes
        // of mark plus 2 per unit before it. For "aä" the entries are 2, 4, 4.
        offsetOf.insert(offsetOf.end(), utf8.size() - before, 2 + 2 * static_cast<int>(i));
        // The length is in bytes and the index in units, so a pair, 4 bytes, moves on by 2.
        i += length / 2;
    }
    for (const char* searchText : {"\xC3\xA4k", "\xCF\x83?a", "a*\xF0\x9F\x98\x80"}) {
        const Scan fromUtf8 = ScanBytes(utf8, searchText, false, EncodingChoice::Utf8);
        const Scan fromUtf16 =
            ScanBytes(Utf16(units, false), searchText, false, EncodingChoice::Automatic);
        ASSERT_EQ(fromUtf16.encoding, FileEncoding::Utf16Le);
        ASSERT_EQ(fromUtf16.hits.size(), fromUtf8.hits.size()) << searchText;
        // Two empty lists would agree without showing anything.
        ASSERT_FALSE(fromUtf8.hits.empty()) << searchText;
        for (std::size_t i = 0; i < fromUtf8.hits.size(); ++i) {
            Hit expected = fromUtf8.hits[i];
            // Only the offset is translated. Line, start, end and kept text must be equal as they
            // are, so the text kept from a UTF-16 file is UTF-8 too.
            expected.offset = offsetOf[static_cast<std::size_t>(expected.offset)];
            ASSERT_EQ(fromUtf16.hits[i], expected) << searchText << " hit " << i;
            ASSERT_EQ(fromUtf16.columns[i], fromUtf8.columns[i]) << searchText << " hit " << i;
        }
        EXPECT_EQ(fromUtf16.lineCount, fromUtf8.lineCount);
    }
}

}  // namespace

namespace {

// One line in every encoding a file can have, and the words of the search
// texts in it; the characters Windows-1252 and DOS cannot hold are left out
// of their line.
struct EncodedLine {
    // More than a label: the test adds a byte-order mark when the name holds "mark" and an invalid
    // tail when it holds "broken", so renaming a row can change what it tests.
    const char* name;
    EncodingChoice choice;
    FileEncoding encoding;
    std::u32string line;
};

// Gives the bytes of the text alone, without a byte-order mark. A character with no single byte in
// the encoding is dropped without a sign, and callers detect this by the result being shorter than
// the text.
std::string Encode(const EncodedLine& file, std::u32string_view text) {
    std::string out;
    for (const char32_t c : text) {
        switch (file.encoding) {
            case FileEncoding::Utf8: text::AppendUtf8(out, c); break;
            case FileEncoding::Utf16Le:
            case FileEncoding::Utf16Be: {
                std::u16string units;
                if (c >= 0x10000) {
                    // The offset above 0x10000 is split into its upper and lower ten bits. U+1F600
                    // leaves 0xF600, which gives 0xD83D here and 0xDE00 for the second unit.
                    units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
                    units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
                } else {
                    units += static_cast<char16_t>(c);
                }
                // Utf16 puts a mark in front, which must go, or one would stand before each
                // character.
                out += Utf16(units, file.encoding == FileEncoding::Utf16Be).substr(2);
                break;
            }
            default: {
                // The single byte whose character (through the DOS table for
                // DOS) is c.
                for (int b = 0; b < 256; ++b) {
                    unsigned char shown = static_cast<unsigned char>(b);
                    if (file.encoding == FileEncoding::Dos) shown = platform::OemToAnsi(shown);
                    if (platform::AnsiToCodePoint(shown) == c) {
                        out += static_cast<char>(b);
                        // Stops at the lowest byte that fits. Several DOS bytes can be shown as
                        // the same character, as with the look-alikes of '-', and going on would
                        // write them all.
                        break;
                    }
                }
            }
        }
    }
    return out;
}

TEST(EncodedFiles, EveryEncodingGivesTheHitsOfItsCharacters) {
    const std::u32string wide = U"x Größe und ПРИВЕТ λόγος abc";
    const std::u32string narrow = U"x Größe und abc";
    const EncodedLine files[] = {
        {"UTF-8", Auto, FileEncoding::Utf8, wide},
        {"UTF-8 with a byte-order mark", Auto, FileEncoding::Utf8, wide},
        {"UTF-16LE", Auto, FileEncoding::Utf16Le, wide},
        {"UTF-16BE", Auto, FileEncoding::Utf16Be, wide},
        {"UTF-8 broken after its first block", Auto, FileEncoding::Utf8, wide},
        {"Windows-1252", Auto, FileEncoding::Windows1252, narrow},
        {"DOS", EncodingChoice::Dos, FileEncoding::Dos, narrow},
        {"ASCII", Auto, FileEncoding::Windows1252, U"x Grosse und abc"},
    };
    // Each text searched case-sensitively, and in another case without, and
    // the word of the line each finds.
    struct Text {
        // The word is given beside the text because the expected place comes from a plain find in
        // the line, which knows neither wildcards nor case.
        std::u32string sameCase;
        std::u32string sameWord;
        std::u32string otherCase;
        std::u32string otherWord;
    } const texts[] = {
        {U"abc", U"abc", U"ABC", U"abc"},
        {U"Größe", U"Größe", U"GRÖßE", U"Größe"},
        {U"ПРИВЕТ", U"ПРИВЕТ", U"привет", U"ПРИВЕТ"},
        {U"λόγος", U"λόγος", U"ΛΌΓΟΣ", U"λόγος"},
        {U"Gr?ße", U"Größe", U"gR?SSE*", U"Grosse"},  // ß is no SS: only the ASCII line
    };
    for (const EncodedLine& file : files) {
        const std::string name = file.name;
        std::string bytes = Encode(file, file.line + U"\n");
        std::size_t mark = 0;
        if (name.find("mark") != std::string::npos) bytes.insert(0, "\xEF\xBB\xBF");
        if (file.encoding == FileEncoding::Utf16Le) bytes.insert(0, "\xFF\xFE");
        if (file.encoding == FileEncoding::Utf16Be) bytes.insert(0, "\xFE\xFF");
        // What was put in front of the line, 3 bytes, 2 or none. It has to be worked out before
        // the broken tail is added, which would otherwise count as part of the mark.
        mark = bytes.size() - Encode(file, file.line + U"\n").size();
        if (name.find("broken") != std::string::npos)
            bytes += std::string(40000, 'x') + "\n\xE9 broken\n";
        for (const Text& t : texts) {
            for (const bool caseSensitive : {true, false}) {
                const std::u32string& searched = caseSensitive ? t.sameCase : t.otherCase;
                const std::u32string& word = caseSensitive ? t.sameWord : t.otherWord;
                std::string utf8;
                for (const char32_t c : searched) text::AppendUtf8(utf8, c);
                // A character that DOS text cannot hold matches nothing there,
                // never any character (such a text is refused before a search).
                const bool unheld = file.choice == EncodingChoice::Dos &&
                                    Encode(file, searched).size() < searched.size();
                const std::size_t column = file.line.find(word);
                const bool found = column != std::u32string::npos && !unheld;
                std::vector<Hit> expected;
                if (found) {
                    const std::u32string lineText = file.line;
                    std::string kept;
                    // Files read as UTF-8 or UTF-16 keep their text as UTF-8, the single-byte ones
                    // keep their own bytes. The lines are short enough to be kept whole.
                    if (text::KeepsUtf8Text(file.encoding)) {
                        for (const char32_t c : lineText) text::AppendUtf8(kept, c);
                    } else {
                        kept = Encode(file, lineText);
                    }
                    // Counted in the file's own bytes: "Größe" is at character 2, so at offset 3 +
                    // 2 = 5 after a UTF-8 mark and at 2 + 4 = 6 in UTF-16.
                    const auto offset = static_cast<std::int64_t>(
                        mark + Encode(file, file.line.substr(0, column)).size());
                    expected.push_back({offset, 1, static_cast<int>(column),
                                        static_cast<int>(column + word.size()), kept});
                }
                const Scan scan = ScanBytes(bytes, utf8, caseSensitive, file.choice);
                EXPECT_EQ(scan.encoding, file.encoding) << name;
                EXPECT_EQ(scan.hits, expected)
                    << name << ", text " << utf8 << (caseSensitive ? ", case-sensitive" : "");
            }
        }
    }
}

// A match must fit one window of 256 characters of the file in its own
// encoding: 256 bytes of a single-byte file, 256 characters of a UTF-8 or
// UTF-16 one, however many bytes they take. A text of 257 characters fits
// none and is refused. Each text stands in the middle of a line, once at the
// file's start and once across the end of the first block.
TEST(SearchTextLength, UpTo256CharactersMatchInTheFilesOwnEncoding) {
    struct Unit {
        const char* name;
        std::u32string character;
        bool inWindows1252;
    } const units[] = {
        {"ASCII", U"x", true},
        {"two-byte", U"\u00E4", true},
        {"three-byte", U"\u65E5", false},
        {"four-byte", U"\U0001F600", false},
    };
    // The UTF-8 row asks for UTF-8 by name, since Automatic reads a file of plain ASCII as
    // Windows-1252. The UTF-16BE row asks for UTF-8 as well and still expects UTF-16, because the
    // byte-order mark decides.
    struct File {
        const char* name;
        EncodingChoice choice;
        FileEncoding encoding;
        std::size_t unitBytes;  // of a character of the prefix line
    } const files[] = {
        {"UTF-8", EncodingChoice::Utf8, FileEncoding::Utf8, 1},
        {"UTF-16LE", Auto, FileEncoding::Utf16Le, 2},
        {"UTF-16BE", EncodingChoice::Utf8, FileEncoding::Utf16Be, 2},
        {"Windows-1252", EncodingChoice::Windows1252, FileEncoding::Windows1252, 1},
    };
    const std::string tooLong =
        "The search text is longer than 256 characters and can never be found !";
    for (const Unit& unit : units) {
        // The counts lie on both sides of 256 bytes as well as of 256 characters: 85 three-byte
        // characters take 255 bytes and 86 take 258, 128 two-byte ones take 256 and 129 take 258.
        // A limit counted in UTF-8 bytes would fail here.
        for (const std::size_t count : {85, 86, 128, 129, 255, 256, 257}) {
            std::u32string text;
            for (std::size_t i = 0; i < count; ++i) text += unit.character;
            std::string utf8;
            for (const char32_t c : text) text::AppendUtf8(utf8, c);
            search::JobRequest request;
            request.patternText = "*";
            request.searchText = utf8;
            for (const File& f : files) {
                // Encode would drop these characters and leave a line without the text.
                if (f.encoding == FileEncoding::Windows1252 && !unit.inWindows1252) continue;
                request.encoding = f.choice;
                search::SearchJob job(request);
                const bool prepared = search::PrepareJob(job);
                EXPECT_EQ(prepared, count <= 256) << unit.name << " x" << count << ", " << f.name;
                if (!prepared) {
                    EXPECT_EQ(job.errorText, tooLong);
                }
                for (const bool acrossBlockEnd : {false, true}) {
                    const EncodedLine file{f.name, f.choice, f.encoding, {}};
                    // In a file of one-byte units the 'z' line and its line feed take BlockSize -
                    // 99 bytes. With "- " the text begins at BlockSize - 97, so one of more than
                    // 97 bytes runs on into the next block.
                    std::u32string before;
                    if (acrossBlockEnd)
                        before =
                            std::u32string((search::BlockSize - 100) / f.unitBytes, U'z') + U"\n";
                    const std::u32string line = U"- " + text + U" -";
                    std::string bytes = Encode(file, before + line + U"\n");
                    if (f.encoding == FileEncoding::Utf16Le) bytes.insert(0, "\xFF\xFE");
                    if (f.encoding == FileEncoding::Utf16Be) bytes.insert(0, "\xFE\xFF");
                    const std::size_t mark = f.unitBytes == 2 ? 2 : 0;
                    std::vector<Hit> expected;
                    if (count <= 256) {
                        // The kept text: the line from its start to 256
                        // bytes from the hit's start, whole characters, or
                        // to the end of the match when that is longer.
                        std::string keptBytes;
                        if (f.encoding == FileEncoding::Windows1252) {
                            // Two bytes before the hit and 256 from its start; substr stops at the
                            // end of a shorter line.
                            keptBytes = Encode(file, line.substr(0, 2 + 256));
                        } else {
                            // Two candidates are built: the line up to the end of the match, and
                            // the line up to 258 bytes in whole characters. The longer one is
                            // kept. With 86 three-byte characters the match needs 260 bytes and
                            // the limit stops at 257, so the match wins; with 85 the match needs
                            // 257 and the limit leaves room for the space after it, 258.
                            const std::size_t characters = 2 + count;
                            std::string shown;
                            for (const char32_t c : line) {
                                std::string one;
                                text::AppendUtf8(one, c);
                                if (shown.size() + one.size() > 2 + 256) break;
                                shown += one;
                            }
                            for (std::size_t i = 0; i < characters; ++i)
                                text::AppendUtf8(keptBytes, line[i]);
                            if (shown.size() > keptBytes.size()) keptBytes = shown;
                        }
                        const auto offset =
                            static_cast<std::int64_t>(mark + Encode(file, before + U"- ").size());
                        expected.push_back({offset, acrossBlockEnd ? 2 : 1, 2,
                                            2 + static_cast<int>(count), keptBytes});
                    }
                    // Scanned even when the text was refused: with 257 characters the expected
                    // list is empty, so the scanner on its own must find nothing either.
                    const Scan scan = ScanBytes(bytes, utf8, false, f.choice);
                    if (prepared) {
                        EXPECT_EQ(scan.encoding, f.encoding) << f.name;
                    }
                    EXPECT_EQ(scan.hits, expected)
                        << unit.name << " x" << count << ", " << f.name
                        << (acrossBlockEnd ? ", across a block end" : "");
                }
            }
        }
    }
}

}  // namespace
