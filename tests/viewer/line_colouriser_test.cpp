// The line colouriser: the block-comment pass over a file, the runs of a
// line, and both against a plain model of the rules on random input.
#include "core/viewer/line_colouriser.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <ostream>
#include <random>

#include "core/search/file_result.h"

namespace viewer {
// Found by gtest through the type's namespace.
void PrintTo(const CommentRange& range, std::ostream* out) {
    *out << "[" << range.start << "," << range.end << "]";
}
}  // namespace viewer

namespace {

using viewer::CommentRange;
using viewer::HilightRuleSet;
using viewer::HilightRuleSets;
using Lines = std::vector<std::string>;

// Gives each slot a short tag for the expected strings. A slot outside the six turns into "?", so
// an unexpected one shows up as a plain mismatch in the comparison.
const char* SlotName(int slot) {
    switch (slot) {
        case settings::FileViewTextSlot: return "txt";
        case settings::KeywordSlot: return "kw";
        case settings::OperatorSlot: return "op";
        case settings::NumberSlot: return "num";
        case settings::StringSlot: return "str";
        case settings::CommentSlot: return "com";
        default: return "?";
    }
}

// A file coloured with one rule set, as the viewer colours it: the pass over
// the whole text, then each line (LF ends a line, a CR before it is dropped).
struct Coloured {
    // Declared before file so that it is destroyed after it: file->ruleSet points to a rule set
    // held in here.
    HilightRuleSets sets;
    std::unique_ptr<search::FileResult> file{search::FileResult::NewFile("/f", "f")};
    Lines lines;  // per line: "[slot:text]" for each run
};

// Runs the two stages in the order they depend on: the rules are parsed, the pass over the whole
// text stores the comment ranges in the file, and then each line is coloured with those ranges.
// Every line yields one string, an empty line an empty string. Without a rule set the test fails
// here and the result has no lines.
std::unique_ptr<Coloured> Colour(std::string_view rules, std::string_view text) {
    auto c = std::make_unique<Coloured>();
    viewer::ParseHilightText(c->sets, rules);
    const HilightRuleSet* set = c->sets.sets.first();
    if (set == nullptr) {
        ADD_FAILURE() << "no rule set in the rules";
        return c;
    }
    // The rule set has to be in place before the pass, which finds nothing while the pointer is
    // null.
    c->file->ruleSet = set;
    c->file->size = static_cast<std::int64_t>(text.size());
    viewer::ScanBlockComments(*c->file, text, true);

    std::string display;
    std::string lower;
    std::size_t lineStart = 0;
    // With <= rather than <, an empty text still gives one empty line, and "x\n" gives two: "x"
    // and, from offset 2, which equals the size, an empty one. The loop is left through the break
    // at the last line.
    while (lineStart <= text.size()) {
        const std::size_t lineFeed = text.find('\n', lineStart);
        const std::size_t end = lineFeed == std::string_view::npos ? text.size() : lineFeed;
        std::string_view raw = text.substr(lineStart, end - lineStart);
        // Only a CR directly before a LF is dropped. One at the end of the text, or in the middle
        // of a line, stays part of the line.
        if (!raw.empty() && raw.back() == '\r' && lineFeed != std::string_view::npos)
            raw.remove_suffix(1);
        viewer::PrepareLineText(raw, display, lower);
        std::string described;
        std::size_t covered = 0;
        // lineStart is the line's offset in the file. The comment ranges are file offsets too, so
        // ColorLine needs it to place the line among them.
        viewer::ColorLine(*set, display, lower, static_cast<std::int64_t>(lineStart),
                          c->file->commentRanges,
                          [&](int slot, std::size_t start, std::size_t length) {
                              // Each run must begin where the one before ended and hold at least
                              // one byte. Together with the check after the call, this proves that
                              // the runs cover the line without gaps or overlaps.
                              EXPECT_EQ(start, covered);
                              EXPECT_GE(length, 1u);
                              covered = start + length;
                              described += std::string("[") + SlotName(slot) + ":" +
                                           display.substr(start, length) + "]";
                          });
        EXPECT_EQ(covered, display.size());
        c->lines.push_back(described);
        if (lineFeed == std::string_view::npos) break;
        // Steps over the LF, which belongs to no line but still counts in the file offsets.
        lineStart = lineFeed + 1;
    }
    return c;
}

Lines RunsOf(std::string_view rules, std::string_view text) {
    return Colour(rules, text)->lines;
}

const char* const CRules =
    "{\nmuster=*\ncasesensitive=1\noperator=+-*/=();,.\nwoerter=if,int,return\n"
    "string=\",'\nstartkom=/*\nendekom=*/\nzeilenkom=//\n";

// C rules without '/' and '*' among the operators.
const char* const BareCommentRules =
    "{\ncasesensitive=1\noperator=;\nstring=\"\nstartkom=/*\nendekom=*/\n";

// One text with the runs expected for it, written as Colour describes them: one string per line of
// the text.
struct RunCase {
    const char* name;
    const char* rules;
    std::string text;
    Lines expected;
};

// Found by gtest through the argument's type; a failing case is then shown by its name instead of
// the contents of the struct.
void PrintTo(const RunCase& c, std::ostream* out) {
    *out << c.name;
}

class ColourRuns : public testing::TestWithParam<RunCase> {};

TEST_P(ColourRuns, SplitTheLines) {
    EXPECT_EQ(RunsOf(GetParam().rules, GetParam().text), GetParam().expected);
}

// gtest accepts only letters, digits and underscores in the names of parameterised tests, so every
// other character becomes '_'. Names must stay unique within an instantiation after this, so two
// that differ only in punctuation would clash. The cast is needed because isalnum is undefined for
// negative char values.
std::string CaseName(const char* name) {
    std::string out;
    for (const char* p = name; *p; ++p)
        out += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    BlockComments, ColourRuns,
    testing::Values(
        RunCase{"word comment word without blanks",
                CRules,
                "ab/*c*/de",
                {"[txt:ab][com:/*c*/][txt:de]"}},
        RunCase{"slash asterisk slash is a whole comment", CRules, "/*/x", {"[com:/*/][txt:x]"}},
        RunCase{"a comment over four lines",
                CRules,
                "a /* b\nc\nd\ne */ f",
                {"[txt:a][txt: ][com:/* b]", "[com:c]", "[com:d]", "[com:e */][txt: ][txt:f]"}},
        RunCase{"a comment over four CR LF lines",
                CRules,
                "a /* b\r\nc\r\nd\r\ne */ f",
                {"[txt:a][txt: ][com:/* b]", "[com:c]", "[com:d]", "[com:e */][txt: ][txt:f]"}},
        RunCase{"a comment never closed is not coloured",
                CRules,
                "a /* b\nc",
                {"[txt:a][txt: ][op:/][op:*][txt: ][txt:b]", "[txt:c]"}},
        RunCase{"a closing marker that is reused opens the next comment",
                CRules,
                "/* a */* b */",
                {"[com:/* a */][com:* b */]"}},
        RunCase{"a comment start inside a string is not one",
                CRules,
                "\"/*\" x */",
                {"[str:\"/*\"][txt: ][txt:x][txt: ][op:*][op:/]"}},
        RunCase{"a quote inside a comment opens no string",
                CRules,
                "/* don't */ 'a' /*b*/",
                {"[com:/* don't */][txt: ][str:'a'][txt: ][com:/*b*/]"}},
        RunCase{"an unclosed string ends with its line",
                CRules,
                "s = \"abc /*\nx /* y */",
                {"[txt:s][txt: ][op:=][txt: ][str:\"abc /*]", "[txt:x][txt: ][com:/* y */]"}},
        RunCase{"a lone CR does not end a string", CRules, "\"a\r/* x */", {"[str:\"a\r/* x */]"}},
        RunCase{"a comment start inside a line comment opens a comment",
                CRules,
                "// a /* b\nc */ d",
                {"[com:// a /* b]", "[com:c */][txt: ][txt:d]"}},
        RunCase{"a word running into a comment keeps its part of it",
                BareCommentRules,
                "ab/*c d*/ e",
                {"[txt:ab/*c][com: d*/][txt: ][txt:e]"}},
        RunCase{"a comment starting at a line's end",
                CRules,
                "x/*\n*/y",
                {"[txt:x][com:/*]", "[com:*/][txt:y]"}}),
    [](const testing::TestParamInfo<RunCase>& info) { return CaseName(info.param.name); });

// There are no operators here, so a '*' that does not open a comment is coloured as a word.
const char* const CharCommentRules =
    "{\ncasesensitive=1\nzeichenkom=*,!\nstartkom=/*\nendekom=*/\n";

// Keywords are tried before a word is cut at operators, which lets "non-sealed" match whole while
// "non-" falls apart into a word and an operator. A keyword must be followed by a blank, an
// operator or the line's end: without operators, "if(x)" is one word. The bytes \xFC and \x7F lie
// on either side of the limit of 128 for a keyword's first byte.
INSTANTIATE_TEST_SUITE_P(
    LineParts, ColourRuns,
    testing::Values(
        RunCase{"an apostrophe inside a double-quoted string",
                CRules,
                "\"it's\" x",
                {"[str:\"it's\"][txt: ][txt:x]"}},
        RunCase{"a string runs past its own closing delimiter only",
                CRules,
                "'a\"b' \"\"",
                {"[str:'a\"b'][txt: ][str:\"\"]"}},
        RunCase{"a keyword before a parenthesis; a longer word is a word",
                CRules,
                "if(iffy)",
                {"[kw:if][op:(][txt:iffy][op:)]"}},
        RunCase{"a keyword at the line's end and before a blank",
                CRules,
                "int x return",
                {"[kw:int][txt: ][txt:x][txt: ][kw:return]"}},
        RunCase{"a letter then a digit is a word; a digit then a letter is not",
                CRules,
                "a1 1a",
                {"[txt:a1][txt: ][num:1][txt:a]"}},
        RunCase{"only decimal digits make a number",
                CRules,
                "3.14 0x1F -2",
                {"[num:3][op:.][num:14][txt: ][num:0][txt:x1F][txt: ][op:-][num:2]"}},
        RunCase{"quotes and keywords inside a word stay the word's",
                CRules,
                "a\"b\" xif",
                {"[txt:a\"b\"][txt: ][txt:xif]"}},
        RunCase{"a line comment runs to the line's end",
                CRules,
                "x; // if \"s\"",
                {"[txt:x][op:;][txt: ][com:// if \"s\"]"}},
        RunCase{"blanks are one run; tabs are blanks", CRules, "  \tif", {"[txt:   ][kw:if]"}},
        RunCase{"a character comment after blanks",
                CharCommentRules,
                "   * note",
                {"[txt:   ][com:* note]"}},
        RunCase{"no character comment after a word",
                CharCommentRules,
                "word * other",
                {"[txt:word][txt: ][txt:*][txt: ][txt:other]"}},
        RunCase{"a character comment after a block comment",
                CharCommentRules,
                "/*x*/! y",
                {"[com:/*x*/][com:! y]"}},
        RunCase{"every line starts afresh",
                CharCommentRules,
                "a\n! b\n  *",
                {"[txt:a]", "[com:! b]", "[txt:  ][com:*]"}},
        RunCase{"without operators a keyword needs a blank or the line's end",
                "{\ncasesensitive=1\nwoerter=if\n",
                "if(x) if",
                {"[txt:if(x)][txt: ][kw:if]"}},
        RunCase{"a keyword starting with a high byte never matches",
                "{\ncasesensitive=1\nwoerter=\xFC"
                "ber,\x7F\n",
                "\xFC"
                "ber \x7F",
                {"[txt:\xFC"
                 "ber][txt: ][kw:\x7F]"}},
        RunCase{"a keyword may hold operator characters",
                "{\ncasesensitive=1\noperator=-\nwoerter=non-sealed\n",
                "non-sealed non-",
                {"[kw:non-sealed][txt: ][txt:non][op:-]"}},
        RunCase{"an empty line has no runs", CRules, "x\n\ny", {"[txt:x]", "", "[txt:y]"}}),
    [](const testing::TestParamInfo<RunCase>& info) { return CaseName(info.param.name); });

// With casesensitive=0 the markers written here in capitals act as lower-case ones, and they are
// compared with the line as it stands. "rem" therefore opens a comment and "REM" does not.
const char* const PascalLike =
    "{\ncasesensitive=0\noperator=;()\nwoerter=Begin,END\nzeilenkom=REM\nstring=Q\n"
    "startkom=(*\nendekom=*)\n";

// Keywords are compared with the lower-case copy of the line, markers and delimiters with the line
// itself. In "Qa qaQ qa" the first Q opens nothing; the string opens at the first 'q', passes over
// the capital Q and closes at the next 'q', which leaves a single 'a' as a word. The lower-case
// copy also covers high letters, \xDC becoming \xFC, but a keyword that begins with one is still
// skipped.
INSTANTIATE_TEST_SUITE_P(
    LetterCase, ColourRuns,
    testing::Values(RunCase{"keywords of a set that is not case-sensitive match in any case",
                            PascalLike,
                            "BEGIN begin Begin end;",
                            {"[kw:BEGIN][txt: ][kw:begin][txt: ][kw:Begin][txt: ][kw:end][op:;]"}},
                    RunCase{"a marker written in capitals matches only in lower case",
                            PascalLike,
                            "REM x\nrem x",
                            {"[txt:REM][txt: ][txt:x]", "[com:rem x]"}},
                    RunCase{"a string delimiter written in capitals likewise",
                            PascalLike,
                            "Qa qaQ qa",
                            {"[txt:Qa][txt: ][str:qaQ q][txt:a]"}},
                    RunCase{"keywords of a case-sensitive set match only as written",
                            "{\ncasesensitive=1\nwoerter=Begin\n",
                            "begin Begin BEGIN",
                            {"[txt:begin][txt: ][kw:Begin][txt: ][txt:BEGIN]"}},
                    RunCase{"high letters inside a keyword match in any case",
                            "{\ncasesensitive=0\nwoerter=Gr\xDC\xDF\n",
                            "GR\xDC\xDF gr\xFC\xDF",
                            {"[kw:GR\xDC\xDF][txt: ][kw:gr\xFC\xDF]"}},
                    RunCase{"a keyword beginning with a high letter never matches",
                            "{\ncasesensitive=0\nwoerter=\xC4nd\n",
                            "\xC4ND \xE4nd",
                            {"[txt:\xC4ND][txt: ][txt:\xE4nd]"}}),
    [](const testing::TestParamInfo<RunCase>& info) { return CaseName(info.param.name); });

// --- The block-comment pass ---------------------------------------------------

struct Pass {
    // Has to outlive file, whose ruleSet points into it, and so comes first.
    HilightRuleSets sets;
    std::unique_ptr<search::FileResult> file{search::FileResult::NewFile("/f", "f")};
    explicit Pass(std::string_view rules) {
        viewer::ParseHilightText(sets, rules);
        file->ruleSet = sets.sets.first();
    }
    // Returns a copy of the ranges. The file keeps its state between calls, which lets a test scan
    // twice and see what the first pass left behind.
    std::vector<CommentRange> scan(std::string_view text, bool useHilighting = true) {
        viewer::ScanBlockComments(*file, text, useHilighting);
        return file->commentRanges;
    }
};

using Ranges = std::vector<CommentRange>;

TEST(ScanBlockComments, StoresTheRangesInFileOrder) {
    Pass pass(CRules);
    EXPECT_EQ(pass.scan("/* a */ b /* c\n */"), (Ranges{{0, 6}, {10, 17}}));
    EXPECT_TRUE(pass.file->commentRangesStored);
    EXPECT_EQ(pass.file->commentRangeCount, 2u);
}

// Takes away one condition at a time. The first object is used again after its refused scan to
// show that the refusal stored nothing and a later scan still works.
TEST(ScanBlockComments, RunsOnlyWithHilightingARuleSetAndNothingStored) {
    Pass pass(CRules);
    EXPECT_TRUE(pass.scan("/**/", false).empty());
    EXPECT_FALSE(pass.file->commentRangesStored);

    Pass noRules(CRules);
    noRules.file->ruleSet = nullptr;
    EXPECT_TRUE(noRules.scan("/**/").empty());

    EXPECT_EQ(pass.scan("/**/"), (Ranges{{0, 3}}));
    // Once stored, the ranges stay what they are.
    EXPECT_EQ(pass.scan("x /**/"), (Ranges{{0, 3}}));
}

// An open comment at the end of the text counts as nothing found. The stored flag then stays
// false, so a file without comments is passed over again on the next call.
TEST(ScanBlockComments, APassThatFindsNothingStoresNothingAndRunsAgain) {
    Pass pass(CRules);
    EXPECT_TRUE(pass.scan("no comment /* open").empty());
    EXPECT_FALSE(pass.file->commentRangesStored);
    EXPECT_EQ(pass.file->commentRangeCount, 0u);
    EXPECT_EQ(pass.scan("/**/"), (Ranges{{0, 3}}));
}

// One text with the ranges expected for it; as everywhere, the end of a range is its last byte,
// not the one after it.
struct PassCase {
    const char* name;
    const char* rules;
    std::string text;
    Ranges expected;
};

void PrintTo(const PassCase& c, std::ostream* out) {
    *out << c.name;
}

class BlockCommentPass : public testing::TestWithParam<PassCase> {};

TEST_P(BlockCommentPass, FindsTheRanges) {
    Pass pass(GetParam().rules);
    EXPECT_EQ(pass.scan(GetParam().text), GetParam().expected);
    // Handed over in blocks of any size, as a large file is read, the text
    // gives the same ranges: markers cut by a block's end are found whole.
    const std::string_view text = GetParam().text;
    for (const std::size_t block : {std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
        Pass parts(GetParam().rules);
        viewer::BlockCommentScanner scanner(*parts.file, true);
        // substr shortens the last block to what is left, so five bytes in blocks of two arrive as
        // 2, 2 and 1.
        for (std::size_t at = 0; at < text.size(); at += block)
            scanner.Feed(text.substr(at, block));
        // Feeding ends here, and the ranges are read from the file only after this call.
        scanner.Finish(*parts.file);
        EXPECT_EQ(parts.file->commentRanges, GetParam().expected) << "blocks of " << block;
    }
}

// A byte has one role, decided by the markers it begins: an end beats a start, and a start beats a
// delimiter. With "-[" and "-]" the '-' counts only as an end, so no comment ever opens. With '%'
// and "%{" the '%' counts only as a start, so no string opens and the comment at 3 is found. With
// '"' and '"""' the shorter sorts first: the three quotes open, close and open again, and the
// comment lies inside a string.
INSTANTIATE_TEST_SUITE_P(
    Markers, BlockCommentPass,
    testing::Values(
        PassCase{"an end that begins like a start hides the start",
                 "{\nstartkom=-[\nendekom=-]\n",
                 "-[ x -]",
                 {}},
        PassCase{"a start that begins like a delimiter hides the delimiter",
                 "{\nstring=%\nstartkom=%{\nendekom=}%\n",
                 "%a %{ b }% %",
                 {{3, 9}}},
        PassCase{"the first delimiter in sorted order decides",
                 "{\nstring=\",\"\"\"\nstartkom=/*\nendekom=*/\n",
                 "\"\"\"/* x */",
                 {}},
        PassCase{"markers are compared with the unchanged text",
                 "{\ncasesensitive=0\nstartkom=BEGIN_C\nendekom=END_C\n",
                 "BEGIN_C x END_C begin_c y end_c",
                 {{16, 30}}},
        PassCase{"a start at the file's end", CRules, "x /", {}},
        PassCase{"an end cut off by the file's end", CRules, "/* x *", {}},
        PassCase{"an open string at the file's end", CRules, "\"abc", {}},
        PassCase{"several end markers, the first matching closes",
                 "{\nstartkom=<\nendekom=>,>>\n",
                 "< a >> <b>",
                 {{0, 4}, {7, 9}}},
        PassCase{"no markers", "{\nstring=\"\n", "/* x */", {}},
        PassCase{"a NUL byte is an ordinary byte", CRules, std::string("/*\0*/", 5), {{0, 4}}}),
    [](const testing::TestParamInfo<PassCase>& info) { return CaseName(info.param.name); });

// --- NextColorRun called directly --------------------------------------------

TEST(NextColorRun, AnEmptyTextGivesNoRun) {
    HilightRuleSets sets;
    viewer::ParseHilightText(sets, CRules);
    bool atLineStart = true;
    const viewer::ColorRun run = viewer::NextColorRun(*sets.sets.first(), "", "", 0,
                                                      std::span<const CommentRange>(), atLineStart);
    // A length of zero means there is nothing to colour. A loop that adds up run lengths would not
    // move on from it.
    EXPECT_EQ(run.length, 0u);
}

TEST(NextColorRun, ACommentRunStopsAtTheEndOfTheText) {
    HilightRuleSets sets;
    viewer::ParseHilightText(sets, CRules);
    // The range ends at 40 inclusive. From offset 10 it reaches past the text, so the run is cut
    // to the 4 bytes there are; from 38 only bytes 38, 39 and 40 belong to it, which gives 3.
    const Ranges ranges = {{5, 40}};
    bool atLineStart = true;
    // Offsets 10..13 of the file, inside the comment.
    viewer::ColorRun run =
        viewer::NextColorRun(*sets.sets.first(), "abcd", "abcd", 10, ranges, atLineStart);
    EXPECT_EQ(run.slot, settings::CommentSlot);
    EXPECT_EQ(run.length, 4u);
    EXPECT_TRUE(atLineStart);  // a run inside a block comment leaves the flag
    run = viewer::NextColorRun(*sets.sets.first(), "abcd", "abcd", 38, ranges, atLineStart);
    EXPECT_EQ(run.slot, settings::CommentSlot);
    EXPECT_EQ(run.length, 3u);
}

// The lower-case copy is two bytes shorter than the text, while the keyword "abcd" is as long as
// the text. Only the bounds of the run are checked, not its slot, since the point is that the
// length stays within the text.
TEST(NextColorRun, AShortLowerCaseCopyIsNeverReadPastItsEnd) {
    HilightRuleSets sets;
    viewer::ParseHilightText(sets, "{\ncasesensitive=0\nwoerter=ab,abcd\n");
    bool atLineStart = true;
    const viewer::ColorRun run = viewer::NextColorRun(*sets.sets.first(), "abcd", "ab", 0,
                                                      std::span<const CommentRange>(), atLineStart);
    EXPECT_GE(run.length, 1u);
    EXPECT_LE(run.length, 4u);
}

// --- Against a plain model --------------------------------------------------
//
// The model follows the rules word for word, without look-up tables, skips or
// binary searches: every byte of the pass is looked at, every keyword tried,
// and the comment ranges searched from the first for every run.

Ranges ModelPass(const HilightRuleSet& rules, std::string_view text) {
    int classes[256] = {};
    for (const std::string& s : rules.stringDelimiters)
        classes[static_cast<unsigned char>(s[0])] = 1;
    for (const std::string& s : rules.blockCommentStarts)
        classes[static_cast<unsigned char>(s[0])] = 2;
    for (const std::string& s : rules.blockCommentEnds)
        classes[static_cast<unsigned char>(s[0])] = 3;
    Ranges ranges;
    bool inString = false;
    bool inComment = false;
    std::string open;
    std::int64_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::string_view rest = text.substr(i);
        // A LF ends an open string, but a comment runs on across it.
        if (inString && text[i] == '\n') {
            inString = false;
            continue;
        }
        const int c = classes[static_cast<unsigned char>(text[i])];
        if (c == 1 && !inComment) {
            // The first delimiter in the list that fits decides, even inside a string. If it is
            // not the one that opened the string, nothing happens and the longer ones after it are
            // not tried.
            for (const std::string& d : rules.stringDelimiters) {
                if (!rest.starts_with(d)) continue;
                if (!inString) {
                    inString = true;
                    open = d;
                } else if (d == open) {
                    inString = false;
                }
                break;
            }
        } else if (c == 2 && !inString && !inComment) {
            for (const std::string& s : rules.blockCommentStarts) {
                if (!rest.starts_with(s)) continue;
                inComment = true;
                // Only the start is noted. The loop goes on with the next byte, not behind the
                // marker, so an end marker may overlap the start marker.
                start = static_cast<std::int64_t>(i);
                break;
            }
        } else if (c == 3 && inComment) {
            for (const std::string& e : rules.blockCommentEnds) {
                if (!rest.starts_with(e)) continue;
                ranges.push_back({start, static_cast<std::int64_t>(i + e.size()) - 1});
                inComment = false;
                break;
            }
        }
    }
    // A comment still open here is dropped, as a range is added only when its end marker is found.
    return ranges;
}

// Gives the run at the beginning of text, which is the rest of a line from the file offset given
// and must not be empty, as its first byte is read. The tests are made in order of precedence:
// block comment, blanks, character comment, line comment, string, keyword, number, operator, and
// last a word. Changing the order changes the result.
viewer::ColorRun ModelRun(const HilightRuleSet& rules, std::string_view text,
                          std::string_view lower, std::int64_t offset, const Ranges& ranges,
                          bool& atLineStart) {
    // The list and its items are taken by reference, so the pointer returned refers to the rule
    // set's own string and stays valid after the call.
    auto startsWithAny = [&](const std::vector<std::string>& list) {
        for (const std::string& s : list) {
            if (text.starts_with(s)) return &s;
        }
        return static_cast<const std::string*>(nullptr);
    };
    auto isOperator = [&](char c) { return rules.operators.find(c) != std::string::npos; };
    // The ranges are in file order, so the first one that has not ended before offset settles it:
    // either it covers offset, or it starts later and so do the rest.
    for (const CommentRange& r : ranges) {
        if (r.end < offset) continue;
        if (r.start <= offset) {
            return {
                std::min<std::size_t>(text.size(), static_cast<std::size_t>(r.end - offset + 1)),
                settings::CommentSlot};
        }
        break;
    }
    // Comes before the line-start test, so leading blanks leave the flag set and "   * note" is
    // still a character comment.
    if (text[0] == ' ') {
        std::size_t n = 0;
        while (n < text.size() && text[n] == ' ') ++n;
        return {n, settings::FileViewTextSlot};
    }
    if (atLineStart) {
        // Cleared whether or not a marker fits. After the first run that is neither blanks nor a
        // block comment, a '*' further on in the line opens nothing.
        atLineStart = false;
        if (startsWithAny(rules.charCommentStarts)) return {text.size(), settings::CommentSlot};
    }
    if (startsWithAny(rules.lineCommentStarts)) return {text.size(), settings::CommentSlot};
    if (const std::string* d = startsWithAny(rules.stringDelimiters)) {
        // The search begins behind the opening delimiter, or it would find that one again. For an
        // empty string, two quotes, it starts at 1, finds 1 and gives a length of 2. With no
        // closing delimiter the string takes the rest of the line.
        const std::size_t close = text.find(*d, d->size());
        return {close == std::string_view::npos ? text.size() : close + d->size(),
                settings::StringSlot};
    }
    // Only keywords use the lower-case copy; the markers above were compared with the text itself.
    const std::string_view compared = rules.caseSensitive ? text : lower;
    for (const std::string& k : rules.keywords) {
        if (static_cast<unsigned char>(k[0]) >= 128 || !compared.starts_with(k)) continue;
        // starts_with has made sure that k is no longer than compared, so once the sizes differ,
        // the byte behind the keyword exists.
        if (k.size() == compared.size() || compared[k.size()] == ' ' ||
            isOperator(compared[k.size()])) {
            return {k.size(), settings::KeywordSlot};
        }
    }
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    if (isDigit(text[0])) {
        std::size_t n = 0;
        while (n < text.size() && isDigit(text[n])) ++n;
        return {n, settings::NumberSlot};
    }
    if (isOperator(text[0])) return {1, settings::OperatorSlot};
    // Starts at 1: the first byte belongs to the word whatever it is, so each run moves the line
    // forward. Digits, quotes and comment markers further on do not end it; only a blank or an
    // operator does.
    std::size_t n = 1;
    while (n < text.size() && text[n] != ' ' && !isOperator(text[n])) ++n;
    return {n, settings::FileViewTextSlot};
}

// A run with its start, so that a failed comparison shows where in the line the two sides part.
struct RunTriple {
    int slot;
    std::size_t start;
    std::size_t length;
    bool operator==(const RunTriple&) const = default;
};

// Lets gtest print the runs as numbers when the two vectors differ.
std::ostream& operator<<(std::ostream& out, const RunTriple& r) {
    return out << "(" << r.slot << "," << r.start << "," << r.length << ")";
}

// The length is from 0 to maxLength inclusive, so empty texts occur. The generator's values are
// reduced with % instead of a standard distribution, whose results may differ between library
// implementations.
std::string RandomText(std::mt19937& random, std::string_view alphabet, std::size_t maxLength) {
    std::string s(random() % (maxLength + 1), ' ');
    for (char& c : s) c = alphabet[random() % alphabet.size()];
    return s;
}

TEST(ColouriserModel, AgreesOnRandomRulesAndTexts) {
    // Markers of few different bytes, so that they overlap, share first
    // bytes, and end markers of different lengths close comments that cross
    // each other; texts built half of the rule set's own markers.
    const std::string alphabet = "ab/*\"' \n1+(-#\r\xC4";
    // Has no blank, CR or LF, unlike the alphabet of the texts: each item is written on a line of
    // its own in the rules, and a LF would cut it in two.
    const std::string markerBytes = "ab/*\"'1+(-#\xC4";
    // A fixed seed repeats the same rounds on every run, so a failure can be reproduced.
    std::mt19937 random(20240611);
    for (int round = 0; round < 6000; ++round) {
        const std::string_view itemBytes =
            round % 2 ? std::string_view(markerBytes) : std::string_view("/*#'");
        std::string rules = "{\ncasesensitive=" + std::to_string(random() % 2) + "\n";
        std::vector<std::string> pieces;
        for (const char* key :
             {"woerter", "string", "startkom", "endekom", "zeilenkom", "zeichenkom"}) {
            // Every block-comment key has an item, or the pass would rarely find anything.
            const bool blockComment =
                std::string_view(key) == "startkom" || std::string_view(key) == "endekom";
            // One to three items for the block-comment keys, none to two for the others.
            const auto count = (blockComment ? 1 : 0) + random() % 3;
            for (unsigned i = 0; i < count; ++i) {
                const std::string item = RandomText(random, itemBytes, 4);
                rules += std::string(key) + "=" + item + "\n";
                // An empty item stays in the rules as a test of the parser, but as a piece it
                // would add nothing to the text.
                if (!item.empty()) pieces.push_back(item);
            }
        }
        rules += "operator=" + RandomText(random, "/*+(-#'", 3) + "\n";
        std::string text;
        const std::size_t length = random() % 80;
        // The last piece may overshoot the wanted length, by at most three bytes, since a piece
        // has at most four.
        while (text.size() < length) {
            if (!pieces.empty() && random() % 2 == 0) {
                text += pieces[random() % pieces.size()];
            } else {
                text += alphabet[random() % alphabet.size()];
            }
        }
        SCOPED_TRACE("rules:\n" + rules + "text: " + text);

        HilightRuleSets sets;
        viewer::ParseHilightText(sets, rules);
        const HilightRuleSet& set = *sets.sets.first();
        auto file = std::unique_ptr<search::FileResult>(search::FileResult::NewFile("/f", "f"));
        file->ruleSet = &set;
        viewer::ScanBlockComments(*file, text, true);
        const Ranges model = ModelPass(set, text);
        // The ranges are compared before the runs because both sides build their runs on them; a
        // difference here would only show up again in every line it touches.
        ASSERT_EQ(file->commentRanges, model);

        std::string display;
        std::string lower;
        std::size_t lineStart = 0;
        // Lines are cut at LF alone, and a CR before it is left in, unlike in Colour. Real code
        // and model get the same display text, so the extra byte is tested too.
        for (;;) {
            const std::size_t lineFeed = text.find('\n', lineStart);
            const std::size_t end = lineFeed == std::string::npos ? text.size() : lineFeed;
            viewer::PrepareLineText(std::string_view(text).substr(lineStart, end - lineStart),
                                    display, lower);
            std::vector<RunTriple> got;
            viewer::ColorLine(set, display, lower, static_cast<std::int64_t>(lineStart),
                              file->commentRanges,
                              [&](int slot, std::size_t start, std::size_t length) {
                                  got.push_back({slot, start, length});
                              });
            std::vector<RunTriple> expected;
            // Set afresh for each line and then handed from run to run, since ModelRun clears it.
            bool atLineStart = true;
            // The condition keeps the rest of the line from being empty, as ModelRun requires, and
            // every run has at least one byte, so the loop ends.
            for (std::size_t pos = 0; pos < display.size();) {
                const viewer::ColorRun run = ModelRun(
                    set, std::string_view(display).substr(pos), std::string_view(lower).substr(pos),
                    static_cast<std::int64_t>(lineStart + pos), model, atLineStart);
                expected.push_back({run.slot, pos, run.length});
                pos += run.length;
            }
            ASSERT_EQ(got, expected) << "line from offset " << lineStart;
            if (lineFeed == std::string::npos) break;
            lineStart = lineFeed + 1;
        }
    }
}

}  // namespace
