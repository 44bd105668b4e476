// Reading hilight.txt: lines and keys, preparing the sets, choosing a set for
// a file name, reporting a file that cannot be read, and our own hilight.txt.
#include "core/viewer/hilight_rules.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <random>

#include "core/base/text_table.h"
#include "core/search/wildcard.h"
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "platform/whole_file.h"
#include "search/test_tree.h"

namespace {

using testing_support::TestTree;
using viewer::HilightRuleSet;
using viewer::HilightRuleSets;
using Strings = std::vector<std::string>;

// Every field the reader fills, for whole-set comparisons.
struct SetFields {
    // The lists as the reader leaves them. Lookup tables built from them, such as keywordIndex and
    // leadBytes, are not held here and have tests of their own below.
    Strings patterns;
    Strings keywords;
    Strings stringDelimiters;
    Strings blockCommentStarts;
    Strings blockCommentEnds;
    Strings lineCommentStarts;
    Strings charCommentStarts;
    std::string operators;
    bool caseSensitive = false;
    // Lists compare element by element in order, so an expected list must be written in the order
    // the reader stores it, not in the order of the text.
    bool operator==(const SetFields&) const = default;
};

// The values are matched to the members of SetFields by position. Seven of them are string lists,
// so swapping two would still compile and would compare the wrong fields.
SetFields FieldsOf(const HilightRuleSet& set) {
    return {set.patterns,           set.keywords,         set.stringDelimiters,
            set.blockCommentStarts, set.blockCommentEnds, set.lineCommentStarts,
            set.charCommentStarts,  set.operators,        set.caseSensitive};
}

// Empty lists are left out, so that a failure message shows just the fields a case has filled.
void PrintList(std::ostream& out, const char* name, const Strings& list) {
    if (list.empty()) return;
    out << " " << name << "{";
    for (std::size_t i = 0; i < list.size(); ++i) out << (i ? "," : "") << '"' << list[i] << '"';
    out << "}";
}

// GoogleTest finds this operator through the argument's namespace and uses it when an EXPECT_EQ on
// sets fails. It has to stay in the same namespace as SetFields.
std::ostream& operator<<(std::ostream& out, const SetFields& s) {
    out << "{";
    PrintList(out, "patterns", s.patterns);
    PrintList(out, "keywords", s.keywords);
    PrintList(out, "strings", s.stringDelimiters);
    PrintList(out, "blockStarts", s.blockCommentStarts);
    PrintList(out, "blockEnds", s.blockCommentEnds);
    PrintList(out, "lineComments", s.lineCommentStarts);
    PrintList(out, "charComments", s.charCommentStarts);
    out << " operators\"" << s.operators << "\" case " << s.caseSensitive << " }";
    return out;
}

// Copies the fields out while the parsed sets still exist, so the result stays valid after the
// local `sets` is gone. The order is that of the sets in the text.
std::vector<SetFields> Parse(std::string_view text) {
    HilightRuleSets sets;
    viewer::ParseHilightText(sets, text);
    std::vector<SetFields> fields;
    for (const HilightRuleSet* set : sets.sets) fields.push_back(FieldsOf(*set));
    return fields;
}

// An expected set with keywords alone. They must be given sorted by unsigned bytes and, when
// caseSensitive is false, in lower case, since that is how they come out of the reader.
SetFields Keywords(Strings keywords, bool caseSensitive = false) {
    SetFields s;
    s.keywords = std::move(keywords);
    s.caseSensitive = caseSensitive;
    return s;
}

SetFields Operators(std::string operators) {
    SetFields s;
    s.operators = std::move(operators);
    return s;
}

// CaseFlag(false) equals a default SetFields, so a case that expects it must first set the flag to
// 1 in its text, or use a value other than 1, to show anything.
SetFields CaseFlag(bool caseSensitive) {
    SetFields s;
    s.caseSensitive = caseSensitive;
    return s;
}

// The text is a std::string because some cases build it by joining or by WithCrLf. The name is
// shown on failure and also becomes the test's name, after the change made at the end of the
// instantiation.
struct ReaderCase {
    const char* name;
    std::string text;
    std::vector<SetFields> expected;
};

// GoogleTest calls this to print a parameter. Without it the output would show the raw bytes of
// the struct.
void PrintTo(const ReaderCase& c, std::ostream* out) {
    *out << c.name;
}

class ReadRules : public testing::TestWithParam<ReaderCase> {};

// Compares the whole list of sets, so a set too many, a missing one or a wrong order fails as well
// as a wrong field.
TEST_P(ReadRules, GivesTheSets) {
    EXPECT_EQ(Parse(GetParam().text), GetParam().expected);
}

// Longer than the 255 characters a line may have in our own hilight.txt, to show that the reader
// itself cuts nothing off.
const std::string LongKeyword(300, 'k');
// 150 characters, above the 99 that our own file keeps to. The codes run from 33 to 122 and start
// again at 33 when i is 90, so there is no blank or line end among them, but there are a comma and
// an equals sign, which an operator value must keep.
const std::string LongOperators = [] {
    std::string s;
    for (int i = 0; i < 150; ++i) s += static_cast<char>(33 + i % 90);
    return s;
}();

// What AllKeysLf must give. The text has if before else and a double quote before a single one;
// the keywords come out sorted, while the quotes (0x22, 0x27) are in byte order already.
SetFields AllKeys() {
    SetFields s;
    s.patterns = {"*.c", "*.h"};
    s.keywords = {"else", "if"};
    s.stringDelimiters = {"\"", "'"};
    s.blockCommentStarts = {"/*"};
    s.blockCommentEnds = {"*/"};
    s.lineCommentStarts = {"//"};
    s.charCommentStarts = {"#"};
    s.operators = "+-";
    s.caseSensitive = true;
    return s;
}
// Names each key once and sets casesensitive to 1, so nothing is lower-cased on the way. WithCrLf
// makes the second form of the same text.
const char* const AllKeysLf =
    "{\nmuster=*.c,*.h\ncasesensitive=1\noperator=+-\nwoerter=if,else\nstring=\",'\n"
    "startkom=/*\nendekom=*/\nzeilenkom=//\nzeichenkom=#\n}\n";

// Puts a CR before each LF. The text must have plain LF ends, since an existing CR LF would become
// CR CR LF.
std::string WithCrLf(std::string text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    LinesAndKeys, ReadRules,
    testing::Values(
        ReaderCase{"every key, LF line ends", AllKeysLf, {AllKeys()}},
        ReaderCase{"every key, CR LF line ends", WithCrLf(AllKeysLf), {AllKeys()}},
        ReaderCase{"mixed line ends, none after the last line",
                   "{\r\nmuster=*.c,*.h\ncasesensitive=1\r\noperator=+-\nwoerter=if,else\r\n"
                   "string=\",'\nstartkom=/*\r\nendekom=*/\nzeilenkom=//\r\nzeichenkom=#",
                   {AllKeys()}},
        ReaderCase{"a CR at the very end is a line end", "{\nwoerter=a\r", {Keywords({"a"})}},
        ReaderCase{"a lone CR is an ordinary character", "{\nwoerter=a\rb\n", {Keywords({"a\rb"})}},
        ReaderCase{"key lines before the first set are ignored",
                   "woerter=a\nmuster=*\ncasesensitive=1\n{\nwoerter=b\n",
                   {Keywords({"b"})}},
        ReaderCase{"no set at all", "woerter=a\noperator=+\n", {}},
        ReaderCase{"the rest of a brace line is ignored", "{woerter=a\n", {SetFields{}}},
        ReaderCase{"two sets in file order",
                   "{\nwoerter=a\n{\nwoerter=b\n",
                   {Keywords({"a"}), Keywords({"b"})}},
        ReaderCase{"empty items are skipped, blanks kept",
                   "{\nwoerter=a,,b, c,\n",
                   {Keywords({" c", "a", "b"})}},
        ReaderCase{"items of a repeated key accumulate",
                   "{\nwoerter=b\nwoerter=a\n",
                   {Keywords({"a", "b"})}},
        ReaderCase{
            "keys are compared exactly", "{\nWoerter=a\n woerter=b\nwoerter =c\n", {SetFields{}}},
        ReaderCase{"leading equals signs are skipped", "{\n==woerter=a=b\n", {Keywords({"a=b"})}},
        ReaderCase{"a key without '=' changes nothing",
                   "{\noperator=+\ncasesensitive=1\nwoerter\noperator\ncasesensitive\n",
                   {[] {
                       // The three lines without an equals sign come after real values, so the
                       // earlier operator and the flag must both survive them.
                       SetFields s = Operators("+");
                       s.caseSensitive = true;
                       return s;
                   }()}},
        ReaderCase{"braces, remarks and empty lines change nothing",
                   "{\nwoerter=a\n}\n\n# remark\nremark = with equals\n=\n",
                   {Keywords({"a"})}},
        ReaderCase{"an operator value keeps blanks, commas and '='",
                   "{\noperator=+ =,\n",
                   {Operators("+ =,")}},
        ReaderCase{"an empty operator value keeps the earlier one",
                   "{\noperator=+-\noperator=\n",
                   {Operators("+-")}},
        ReaderCase{"a later operator value replaces the earlier one",
                   "{\noperator=+\noperator=-*\n",
                   {Operators("-*")}},
        ReaderCase{"a long line is kept whole",
                   "{\nwoerter=x," + LongKeyword + "\n",
                   {Keywords({LongKeyword, "x"})}},
        ReaderCase{"a long operator value is kept whole",
                   "{\noperator=" + LongOperators + "\n",
                   {Operators(LongOperators)}},
        ReaderCase{"without a casesensitive line a set is not case-sensitive",
                   "{\nwoerter=A\n",
                   {Keywords({"a"})}},
        ReaderCase{"casesensitive 1", "{\ncasesensitive=1\n", {CaseFlag(true)}},
        ReaderCase{"casesensitive 0", "{\ncasesensitive=1\ncasesensitive=0\n", {CaseFlag(false)}},
        ReaderCase{"casesensitive counts only its first character",
                   "{\ncasesensitive=1x\n",
                   {CaseFlag(true)}},
        ReaderCase{"casesensitive other text", "{\ncasesensitive=yes\n", {CaseFlag(false)}},
        ReaderCase{"casesensitive empty keeps an earlier 1",
                   "{\ncasesensitive=1\ncasesensitive=\n",
                   {CaseFlag(true)}},
        ReaderCase{"the case flag applies to keywords read before it",
                   "{\nwoerter=Begin\ncasesensitive=1\n{\nwoerter=Begin\ncasesensitive=0\n",
                   {Keywords({"Begin"}, true), Keywords({"begin"}, false)}},
        ReaderCase{"a set that is not case-sensitive lower-cases its lists but not its patterns",
                   "{\ncasesensitive=0\nmuster=*.PAS\nwoerter=BEGIN,\xC4nd\nstring=Q\n"
                   "startkom=(*X\nendekom=X*)\nzeilenkom=REM\nzeichenkom=C\noperator=AB\n",
                   {[] {
                       // Patterns and operators keep their capitals, all other lists are lowered.
                       // The byte C4 becomes E4, so lowering also covers letters beyond ASCII, one
                       // byte at a time.
                       SetFields s;
                       s.patterns = {"*.PAS"};
                       s.keywords = {"begin", "\xE4nd"};
                       s.stringDelimiters = {"q"};
                       s.blockCommentStarts = {"(*x"};
                       s.blockCommentEnds = {"x*)"};
                       s.lineCommentStarts = {"rem"};
                       s.charCommentStarts = {"c"};
                       s.operators = "AB";
                       return s;
                   }()}},
        ReaderCase{"lists sort by unsigned bytes, a prefix first; patterns keep file order",
                   "{\ncasesensitive=1\nmuster=*.z,*.a\nwoerter=\xE4x,zz,abc,a,ab,B\n",
                   {[] {
                       // B (0x42) comes before a (0x61), and E4 comes last. With signed characters
                       // E4 would be negative and sort first, which would break a binary search
                       // that compares unsigned bytes.
                       SetFields s = Keywords({"B", "a", "ab", "abc", "zz", "\xE4x"}, true);
                       s.patterns = {"*.z", "*.a"};
                       return s;
                   }()}}),
    [](const testing::TestParamInfo<ReaderCase>& info) {
        // GoogleTest accepts letters, digits and underscores in a test name, so every other
        // character becomes an underscore. Names must stay unique after that: "a b" and "a-b"
        // would both give a_b.
        std::string name;
        for (const char* p = info.param.name; *p; ++p) {
            // The cast is needed because isalnum is undefined for a negative char.
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        }
        return name;
    });

TEST(PrepareRuleSet, IndexesTheFirstKeywordOfEachLeadingCharacter) {
    HilightRuleSets sets;
    // The literal is split after 7F because d and e are hex digits and would otherwise be read as
    // part of the escape.
    viewer::ParseHilightText(sets,
                             "{\ncasesensitive=1\nwoerter=b,#if,ab,a,\xE4x,\x7F"
                             "del,#else\n");
    const HilightRuleSet& set = *sets.sets.first();
    ASSERT_EQ(set.keywords, (Strings{"#else", "#if", "a", "ab", "b",
                                     "\x7F"
                                     "del",
                                     "\xE4x"}));
    // Sorted, the keywords stand at 0 to 6. The character # starts those at 0 and 1, so its entry
    // is 0, the first of the two; a likewise gives 2 although ab follows at 3. A code that starts
    // no keyword holds -1. The keyword with lead byte E4 lies outside the 128 codes checked.
    for (int c = 0; c < 128; ++c) {
        int expected = -1;
        if (c == '#') expected = 0;
        if (c == 'a') expected = 2;
        if (c == 'b') expected = 4;
        if (c == 0x7F) expected = 5;
        EXPECT_EQ(set.keywordIndex[c], expected) << "code " << c;
    }
}

// Parsing has already prepared the set, so the call here is the second one. Sorting, lowering and
// building the tables must give the same result on data that is already in its final form.
TEST(PrepareRuleSet, RunningAgainChangesNothing) {
    HilightRuleSets sets;
    viewer::ParseHilightText(sets, "{\nwoerter=Zeta,alpha,Beta\nstring=\",'\noperator=()\n");
    HilightRuleSet& set = *sets.sets.first();
    // This has to be a copy. A reference would compare the set with itself after the second run
    // and could not fail.
    const HilightRuleSet once = set;
    viewer::PrepareRuleSet(set);
    EXPECT_EQ(FieldsOf(set), FieldsOf(once));
    EXPECT_EQ(set.keywordIndex, once.keywordIndex);
    EXPECT_EQ(set.leadBytes, once.leadBytes);
}

TEST(PrepareRuleSet, DropsEmptyItemsOfAHandMadeSet) {
    // An empty marker would match everywhere with length 0.
    HilightRuleSet set;
    // Filled directly, so the reader's own skipping of empty items does not apply and
    // PrepareRuleSet has to drop them.
    set.keywords = {"", "b", ""};
    set.stringDelimiters = {""};
    set.blockCommentEnds = {"", "*/"};
    viewer::PrepareRuleSet(set);
    EXPECT_EQ(set.keywords, Strings{"b"});
    EXPECT_TRUE(set.stringDelimiters.empty());
    EXPECT_EQ(set.blockCommentEnds, Strings{"*/"});
    // The length is taken from the items that remain: the one end marker left has two characters.
    EXPECT_EQ(set.longestBlockCommentEnd, 2u);
}

// Operators and leading bytes are separate marks. The slash starts a line comment here but is not
// in the operator value, so isOperator must deny it.
TEST(PrepareRuleSet, MarksOperatorsAndLeadingBytes) {
    HilightRuleSets sets;
    viewer::ParseHilightText(sets, "{\noperator=+(\nstring=\"\nzeilenkom=//\nzeichenkom=*\n");
    const HilightRuleSet& set = *sets.sets.first();
    EXPECT_TRUE(set.isOperator('+'));
    EXPECT_TRUE(set.isOperator('('));
    EXPECT_FALSE(set.isOperator('/'));
    // Each of the three characters starts one kind of item in this set, so its entry equals that
    // single constant.
    EXPECT_EQ(set.leadBytes['"'], HilightRuleSet::StringByte);
    EXPECT_EQ(set.leadBytes['/'], HilightRuleSet::LineCommentByte);
    EXPECT_EQ(set.leadBytes['*'], HilightRuleSet::CharCommentByte);
}

// --- Choosing a set ---------------------------------------------------------

struct ChoiceCase {
    const char* name;
    // Text in the format of hilight.txt, parsed afresh for each case.
    const char* rules;
    const char* fileName;
    int expectedSet;  // 1-based position in the file, 0 for none
};

// These cases have no name generator and are numbered, so this text is what tells them apart in
// the output.
void PrintTo(const ChoiceCase& c, std::ostream* out) {
    *out << c.name;
}

class ChooseRuleSet : public testing::TestWithParam<ChoiceCase> {};

TEST_P(ChooseRuleSet, TakesTheFirstMatchingSet) {
    HilightRuleSets sets;
    viewer::ParseHilightText(sets, GetParam().rules);
    const HilightRuleSet* found = viewer::FindRuleSet(sets, GetParam().fileName);
    // A null result has no position in the list and is turned into 0 here; positionOf counts from
    // 1, as expectedSet does.
    const long long position = found == nullptr ? 0 : sets.sets.positionOf(found);
    EXPECT_EQ(position, GetParam().expectedSet);
}

// The sets overlap on purpose, so that order decides. main.c fits all three and must give 1,
// main.x fits the second and third and must give 2, and readme fits the last alone.
const char* const ThreeSets = "{\nmuster=*.c,*.h\n{\nmuster=*.x,*.c\n{\nmuster=*.*\n";

INSTANTIATE_TEST_SUITE_P(
    Patterns, ChooseRuleSet,
    testing::Values(
        ChoiceCase{"the set first in the file wins", ThreeSets, "main.c", 1},
        ChoiceCase{"a later pattern of a set", ThreeSets, "main.h", 1},
        ChoiceCase{"the second set", ThreeSets, "main.x", 2},
        ChoiceCase{"star dot star matches a name without a dot", ThreeSets, "readme", 3},
        ChoiceCase{"names are compared in lower case", ThreeSets, "MAIN.C", 1},
        ChoiceCase{"no matching pattern", "{\nmuster=*.c\n", "main.cpp", 0},
        ChoiceCase{"a pattern with capitals never matches", "{\nmuster=*.TXT\n", "A.TXT", 0},
        ChoiceCase{"a set without patterns never matches", "{\nwoerter=a\n{\nmuster=*\n", "a", 2},
        ChoiceCase{"no sets", "", "a.c", 0}));

// Matching works on a lower-case form of the name, as Main.C is found by *.c, but the caller's
// string must keep its capitals.
TEST(FindRuleSet, DoesNotAlterTheName) {
    HilightRuleSets sets;
    viewer::ParseHilightText(sets, "{\nmuster=*.c\n");
    const std::string name = "Main.C";
    EXPECT_NE(viewer::FindRuleSet(sets, name), nullptr);
    EXPECT_EQ(name, "Main.C");
}

// The choice made with the pattern index against trying every pattern in
// order, on random rule sets and names of a small alphabet, so that names
// and patterns share their endings often.
TEST(FindRuleSet, TheIndexChoosesAsTryingEveryPattern) {
    // The seed is constant and the standard defines the sequence of mt19937, so a failing round
    // comes up again on the next run.
    std::mt19937 random(20261221);
    // Holds both wildcards, a capital, which can never match a lowered name, and a byte above 127.
    const std::string alphabet = "ab.*?A\xe4";
    // The length runs from 0 to maxLength inclusive, so empty patterns and empty names occur too.
    // The blanks are placeholders, each overwritten in the loop.
    auto randomText = [&](std::size_t maxLength) {
        std::string text(random() % (maxLength + 1), ' ');
        for (char& c : text) c = alphabet[random() % alphabet.size()];
        return text;
    };
    for (int round = 0; round < 200; ++round) {
        std::string rules;
        // One to five sets with up to four patterns each. A set may have none, and the comma after
        // each pattern is harmless because the reader skips empty items.
        for (int set = 1 + static_cast<int>(random() % 5); set > 0; --set) {
            rules += "{\nmuster=";
            for (int pattern = static_cast<int>(random() % 5); pattern > 0; --pattern)
                rules += randomText(4) + ",";
            rules += "\n";
        }
        HilightRuleSets sets;
        viewer::ParseHilightText(sets, rules);
        for (int n = 0; n < 50; ++n) {
            std::string name = randomText(5);
            // Wildcards belong in the patterns alone, so they are taken out of the name. It may
            // end up empty, which is a case worth trying.
            std::erase(name, '*');
            std::erase(name, '?');
            // MatchWildcard is called directly below and needs the lowered name, while FindRuleSet
            // gets the name as it is and does the lowering itself.
            const std::string lowerName = platform::LowerFileName(name);
            // Stays null when nothing matches, which FindRuleSet must then return too. Once set it
            // is not replaced, so the first matching set in file order is the expected one.
            const HilightRuleSet* expected = nullptr;
            for (const HilightRuleSet* set : sets.sets) {
                for (const std::string& pattern : set->patterns)
                    if (expected == nullptr && search::MatchWildcard(lowerName, pattern))
                        expected = set;
            }
            // Stops at the first difference and prints the rules and the name, which is enough to
            // repeat it by hand.
            ASSERT_EQ(viewer::FindRuleSet(sets, name), expected) << rules << "name: " << name;
        }
    }
}

// Lookup must not rely on an index made when the text was read. One pattern is added to an
// existing set, then a whole set is appended after a lookup has already run, and neither change is
// followed by PrepareRuleSet.
TEST(FindRuleSet, SeesPatternsAddedAfterReading) {
    HilightRuleSets sets;
    viewer::ParseHilightText(sets, "{\nmuster=*.c\n");
    // Positions count from 1, so this is the only set there is.
    sets.sets.at(1)->patterns.push_back("*.x");
    EXPECT_EQ(viewer::FindRuleSet(sets, "a.x"), sets.sets.at(1));
    auto* added = new HilightRuleSet;
    added->patterns.push_back("*.y");
    sets.sets.append(added);
    EXPECT_EQ(viewer::FindRuleSet(sets, "a.y"), added);
}

// --- Loading the file -------------------------------------------------------

class LanguageGuard {
public:
    // The old language is saved in the initialiser list, which runs before the body changes it.
    // The other order would save the new value.
    explicit LanguageGuard(int language) : saved_(app::Language()) { app::SetLanguage(language); }
    // Runs also when an ASSERT leaves the test early, so the language, which is shared by the
    // whole process, does not leak into later tests.
    ~LanguageGuard() { app::SetLanguage(saved_); }

private:
    int saved_;
};

struct Reports {
    std::vector<std::string> messages;
    // The returned function keeps a pointer to this object, so the object must stay alive and in
    // place for as long as the function may be called.
    viewer::ReportMessage callback() {
        return [this](const std::string& message) { messages.push_back(message); };
    }
};

TEST(LoadHilightFile, ReadsAndPreparesTheFile) {
    TestTree tree;
    tree.file("hilight.txt", "{\r\nmuster=*.c\r\nwoerter=while,do\r\n");
    HilightRuleSets sets;
    Reports reports;
    viewer::LoadHilightFile(sets, tree.path("hilight.txt"), reports.callback());
    EXPECT_TRUE(reports.messages.empty());
    ASSERT_EQ(sets.sets.count(), 1);
    // The file has while before do. The sorted order shows that loading also prepares the sets,
    // and the clean words show that the CR was taken off.
    EXPECT_EQ(sets.sets.first()->keywords, (Strings{"do", "while"}));
}

TEST(LoadHilightFile, FollowsALinkToTheFile) {
    TestTree tree;
    tree.file("real.txt", "{\nmuster=*.c\n");
    // Checked at once, because without the link the test would be about a missing file.
    ASSERT_EQ(symlink(tree.path("real.txt").c_str(), tree.path("hilight.txt").c_str()), 0);
    HilightRuleSets sets;
    Reports reports;
    viewer::LoadHilightFile(sets, tree.path("hilight.txt"), reports.callback());
    EXPECT_TRUE(reports.messages.empty());
    EXPECT_EQ(sets.sets.count(), 1);
}

TEST(LoadHilightFile, ReplacesSetsAlreadyThere) {
    TestTree tree;
    tree.file("hilight.txt", "{\nmuster=*.b\n");
    HilightRuleSets sets;
    // Two sets beforehand and one in the file, so that appending to the old sets would give three
    // and be noticed.
    viewer::ParseHilightText(sets, "{\nmuster=*.a\n{\nmuster=*.z\n");
    viewer::LoadHilightFile(sets, tree.path("hilight.txt"), {});
    ASSERT_EQ(sets.sets.count(), 1);
    EXPECT_EQ(sets.sets.first()->patterns, Strings{"*.b"});
}

// `what` is made in `tree` and named by the returned path.
std::string MakeUnreadable(const TestTree& tree, const std::string& what) {
    // Makes nothing: the tree is new, so the path names no file.
    if (what == "missing") return tree.path("hilight.txt");
    if (what == "folder") {
        tree.folder("hilight.txt");
        return tree.path("hilight.txt");
    }
    if (what == "fifo") {
        // Opening a FIFO without a writer would block a plain reader for ever.
        mkfifo(tree.path("hilight.txt").c_str(), 0600);
        return tree.path("hilight.txt");
    }
    // Here the parent folders are missing as well, not just the file.
    if (what == "missing folder") return tree.path("no/such/hilight.txt");
    // Reached for "empty name", and for any other text not listed above.
    return tree.path("");
}

TEST(LoadHilightFile, ReportsAnUnreadableFileOnceAndLeavesNoSets) {
    // The same message is expected for every kind of failure, with the plain file name and no
    // folder.
    const std::string english = "Deltrove couldn't open file hilight.txt !";
    for (const char* what : {"missing", "folder", "fifo", "missing folder", "empty name"}) {
        SCOPED_TRACE(what);
        LanguageGuard language(app::English);
        // A new tree for each round, since several rounds put something different under the same
        // name.
        TestTree tree;
        const std::string path = MakeUnreadable(tree, what);
        HilightRuleSets sets;
        // One set is there at the start, so an empty list afterwards shows that a failed load
        // removes old sets instead of keeping them.
        viewer::ParseHilightText(sets, "{\nmuster=*\n");
        Reports reports;
        viewer::LoadHilightFile(sets, path, reports.callback());
        EXPECT_EQ(reports.messages, Strings{english});
        EXPECT_TRUE(sets.sets.isEmpty());
    }
}

TEST(LoadHilightFile, ReportsInTheCurrentLanguage) {
    LanguageGuard language(app::German);
    TestTree tree;
    Reports reports;
    HilightRuleSets sets;
    viewer::LoadHilightFile(sets, tree.path("hilight.txt"), reports.callback());
    // The two escaped bytes are the UTF-8 form of the o with umlaut. The literal is split after
    // them because the f that follows is a hex digit and would join the escape.
    EXPECT_EQ(reports.messages, Strings{"Deltrove konnte die Datei hilight.txt nicht \xC3\xB6"
                                        "ffnen !"});
}

// With no receiver there is nothing to call, so the loader must leave the report out and still
// return with no sets.
TEST(LoadHilightFile, AMissingFileWithoutReceiverIsQuiet) {
    TestTree tree;
    HilightRuleSets sets;
    viewer::LoadHilightFile(sets, tree.path("hilight.txt"), {});
    EXPECT_TRUE(sets.sets.isEmpty());
}

// --- Where the file is ------------------------------------------------------

class ConfigHomeGuard {
public:
    // The old value is copied into a string before setenv runs, because the pointer from getenv
    // may no longer be valid after the variable changes.
    explicit ConfigHomeGuard(const std::string& value) {
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) saved_ = old;
        setenv("XDG_CONFIG_HOME", value.c_str(), 1);
    }
    ~ConfigHomeGuard() {
        // A variable that was not set at all is removed again. Setting it to an empty string would
        // leave a different environment behind.
        if (saved_) {
            setenv("XDG_CONFIG_HOME", saved_->c_str(), 1);
        } else {
            unsetenv("XDG_CONFIG_HOME");
        }
    }

private:
    // Empty when the variable was not set, which is not the same as set to an empty value.
    std::optional<std::string> saved_;
};

TEST(HilightFilePath, IsTheUsersFileWhenThereIsOne) {
    TestTree tree;
    // Made after the tree and therefore destroyed before it, so the variable no longer points into
    // the tree when the tree goes away.
    ConfigHomeGuard home(tree.root());
    tree.file("deltrove/hilight.txt", "{\n");
    EXPECT_EQ(viewer::HilightFilePath(), tree.path("deltrove/hilight.txt"));
}

TEST(HilightFilePath, IsTheDataFoldersFileOtherwise) {
    TestTree tree;
    ConfigHomeGuard home(tree.root());
    // The name is added without a separator, so DataFolder must return a path that ends in a
    // slash.
    const std::string programs = platform::DataFolder() + "hilight.txt";
    EXPECT_EQ(viewer::HilightFilePath(), programs);
    tree.folder("deltrove/hilight.txt");  // a folder of that name is no file
    EXPECT_EQ(viewer::HilightFilePath(), programs);
}

// --- Our own hilight.txt -----------------------------------------------------

std::string ShippedText() {
    std::string text;
    // A fatal assertion is possible only in a function returning void, so this one records the
    // failure and the text is returned as it stands.
    EXPECT_TRUE(platform::ReadWholeFile(DELTROVE_SOURCE_DIR "/data/hilight.txt", text));
    return text;
}

TEST(ShippedHilightFile, LoadsWithoutAReport) {
    HilightRuleSets sets;
    Reports reports;
    viewer::LoadHilightFile(sets, DELTROVE_SOURCE_DIR "/data/hilight.txt", reports.callback());
    EXPECT_TRUE(reports.messages.empty());
    // A lower bound, so adding a language needs no change here.
    EXPECT_GE(sets.sets.count(), 13);
}

TEST(ShippedHilightFile, KeepsToTheFormatsLimits) {
    // Limits of the format as first defined, so that the file also suits a
    // stricter reader: 255 characters a line, 99 operator characters, every
    // line that is no remark a known key, lower-case patterns, items without
    // blanks at their ends.
    const Strings keys = {"muster",   "casesensitive", "operator",  "woerter",   "string",
                          "startkom", "endekom",       "zeilenkom", "zeichenkom"};
    const std::string text = ShippedText();
    // Becomes true at the first opening brace and stays so. A closing brace does not reset it,
    // just as it changes nothing for the reader.
    bool inSet = false;
    std::size_t pos = 0;
    int lineNumber = 0;
    while (pos < text.size()) {
        // For a last line without a line end, find gives npos and min turns it into the text's
        // size. With the text "ab" the end is 2 and pos becomes 3, which ends the loop.
        const std::size_t end = std::min(text.find('\n', pos), text.size());
        const std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        SCOPED_TRACE("line " + std::to_string(++lineNumber) + ": " + line);
        EXPECT_LE(line.size(), 255u);
        // Lines are cut at LF alone, so a CR would still be in the line: the file has to use plain
        // LF ends.
        EXPECT_EQ(line.find('\r'), std::string::npos);
        if (line.empty() || line[0] == '#' || line == "}") continue;
        if (line[0] == '{') {
            // The reader ignores the rest of a brace line, so anything written there would be lost
            // without notice.
            EXPECT_EQ(line, "{");
            inSet = true;
            continue;
        }
        EXPECT_TRUE(inSet);
        // The first equals sign ends the key; later ones belong to the value. The check that
        // follows must stop the test, because npos + 1 wraps to 0 and the whole line would be
        // taken as the value.
        const std::size_t equals = line.find('=');
        ASSERT_NE(equals, std::string::npos);
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end());
        EXPECT_FALSE(value.empty());
        if (key == "operator") {
            EXPECT_LE(value.size(), 99u);
            EXPECT_EQ(value.find(' '), std::string::npos);
            // Commas are ordinary characters in an operator value, so the list checks further down
            // must not see it.
            continue;
        }
        if (key == "casesensitive") {
            EXPECT_TRUE(value == "0" || value == "1");
            continue;
        }
        // An empty item would be skipped by our reader. Two commas in a row or one at the end are
        // therefore ruled out here, as the reader would not show them.
        EXPECT_EQ(value.find(",,"), std::string::npos);
        EXPECT_NE(value.back(), ',');
        EXPECT_EQ(value.find(' '), std::string::npos);
        if (key == "muster") {
            // Patterns are compared as written with a lowered name, so one with a capital could
            // never match.
            EXPECT_EQ(value, platform::LowerFileName(value));
        }
    }
}

struct LanguageCase {
    const char* fileName;
    const char* keyword;  // as stored: lower case in a set that is not case-sensitive
};

void PrintTo(const LanguageCase& c, std::ostream* out) {
    *out << c.fileName;
}

class ShippedRuleSet : public testing::TestWithParam<LanguageCase> {};

TEST_P(ShippedRuleSet, ColoursTheLanguage) {
    HilightRuleSets sets;
    viewer::LoadHilightFile(sets, DELTROVE_SOURCE_DIR "/data/hilight.txt", {});
    const HilightRuleSet* set = viewer::FindRuleSet(sets, GetParam().fileName);
    // Fatal, because the set is dereferenced in the next statement.
    ASSERT_NE(set, nullptr);
    // The search relies on the keywords being sorted by unsigned bytes, which is also how
    // std::string compares, so it would fail on a set that was not prepared.
    EXPECT_TRUE(std::binary_search(set->keywords.begin(), set->keywords.end(),
                                   std::string(GetParam().keyword)))
        << "the set chosen for " << GetParam().fileName << " lacks " << GetParam().keyword;
    // Every word list ends at the set's blanks and operators, so each set
    // needs operators; the case flag is written out in every set.
    EXPECT_FALSE(set->operators.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Languages, ShippedRuleSet,
    testing::Values(LanguageCase{"main.c", "#include"}, LanguageCase{"vector.hpp", "constexpr"},
                    LanguageCase{"io.cc", "nullptr"}, LanguageCase{"Program.cs", "foreach"},
                    LanguageCase{"Main.java", "extends"}, LanguageCase{"app.js", "function"},
                    LanguageCase{"view.tsx", "interface"}, LanguageCase{"tool.py", "def"},
                    LanguageCase{"build.sh", "esac"}, LanguageCase{".bashrc", "export"},
                    LanguageCase{"Unit1.pas", "begin"}, LanguageCase{"query.sql", "select"},
                    LanguageCase{"Makefile", "ifeq"}, LanguageCase{"rules.mk", "patsubst"},
                    LanguageCase{"index.html", "div"}, LanguageCase{"feed.xml", "xmlns"},
                    LanguageCase{"site.css", "margin"}, LanguageCase{"setup.ini", "true"},
                    LanguageCase{"Deltro.cfg", "yes"}, LanguageCase{"hilight.txt", "woerter"}));

}  // namespace
