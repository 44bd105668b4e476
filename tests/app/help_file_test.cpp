// Tests of the help files and their reader: every documented context is in both
// files, the files are well-formed enough, and the context and path rules hold.
#include "core/app/help_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/paths.h"

namespace app {
namespace {

// Every window and control number the help documents.
const std::vector<int> DocumentedContexts = {
    // Main search form and its controls.
    115,
    211,
    105,
    212,
    106,
    113,
    107,
    109,
    111,
    110,
    253,
    116,
    122,
    151,
    2,
    // Language dialog.
    208,
    209,
    210,
    // Directory picker.
    139,
    204,
    140,
    141,
    205,
    147,
    207,
    143,
    1,
    144,
    145,
    148,
    // Result window: panes, status bar, tool buttons, window buttons.
    200,
    203,
    226,
    121,
    101,
    1165,
    1168,
    1174,
    1171,
    1180,
    1177,
    1201,
    1202,
    1203,
    1204,
    1205,
    1206,
    1207,
    1208,
    1209,
    // Output dialog.
    1162,
    290,
    227,
    229,
    231,
    228,
    230,
    232,
    291,
    233,
    234,
    243,
    236,
    246,
    237,
    238,
    239,
    240,
    241,
    242,
    245,
    248,
    247,
    // Options: General page.
    125,
    255,
    127,
    128,
    256,
    257,
    130,
    131,
    201,
    199,
    258,
    259,
    260,
    261,
    252,
    254,
    262,
    263,
    264,
    265,
    // Options: Fonts page.
    225,
    216,
    222,
    213,
    220,
    223,
    214,
    221,
    224,
    215,
    // Options: Colours page, with its sample and 32 colour buttons.
    3022,
    100,
    102,
    103,
    104,
    108,
    112,
    114,
    118,
    120,
    3023,
    3024,
    3025,
    3026,
    3027,
    3028,
    3029,
    3030,
    3031,
    3032,
    3033,
    3034,
    3035,
    3036,
    3037,
    3038,
    3039,
    3040,
    3041,
    3042,
    3043,
    3044,
    3045,
    3046,
    3047,
    3048,
    3049,
    3050,
    3051,
    3052,
    3053,
    3054,
    3055,
};

// Reads from the source tree's data folder, not from an installed copy, and in binary so that the
// bytes stay as they are. A file that cannot be opened gives an empty string, which is why the
// tests for both files first assert that the text is not empty.
std::string ReadSourceFile(const std::string& name) {
    std::ifstream in(std::string(DELTROVE_SOURCE_DIR) + "/data/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// All values of id="..." attributes, in order.
std::vector<std::string> Ids(const std::string& html) {
    std::vector<std::string> ids;
    // The space in front keeps attributes such as data-id out. Only values in double quotes are
    // found.
    const std::string marker = " id=\"";
    for (std::size_t at = html.find(marker); at != std::string::npos;
         at = html.find(marker, at + 1)) {
        const std::size_t start = at + marker.size();
        const std::size_t end = html.find('"', start);
        // A value without a closing quote ends the search; the ids found so far are still
        // returned.
        if (end == std::string::npos) break;
        ids.push_back(html.substr(start, end - start));
    }
    return ids;
}

// The parameter is a file name inside the data folder, so each test below runs once for each help
// file.
class HelpFiles : public ::testing::TestWithParam<const char*> {};

TEST_P(HelpFiles, DocumentsEveryContext) {
    const std::string html = ReadSourceFile(GetParam());
    ASSERT_FALSE(html.empty()) << GetParam();
    for (const int context : DocumentedContexts) {
        // An expectation, not an assertion, so that one run names every missing context instead of
        // stopping at the first.
        EXPECT_TRUE(HelpHasContext(html, context)) << GetParam() << " lacks context " << context;
    }
    EXPECT_NE(html.find("id=\"contents\""), std::string::npos);
}

TEST_P(HelpFiles, IsWellFormedEnough) {
    const std::string html = ReadSourceFile(GetParam());
    ASSERT_FALSE(html.empty());
    // Searching backwards from position 0 can only match at position 0, so nothing may come before
    // the doctype, not even a blank or a byte order mark.
    EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
    const std::size_t open = html.find("<html");
    const std::size_t close = html.rfind("</html>");
    ASSERT_NE(open, std::string::npos);
    ASSERT_NE(close, std::string::npos);
    EXPECT_LT(open, close);
    // Together with the check above, this allows exactly one html element to open.
    EXPECT_EQ(html.find("<html", open + 1), std::string::npos);
    EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
    EXPECT_LT(html.find("<body>"), html.find("</body>"));

    const std::vector<std::string> ids = Ids(html);
    std::set<std::string> unique;
    for (const std::string& id : ids) {
        // insert reports false for an id already in the set. The filled set then serves the link
        // check below.
        EXPECT_TRUE(unique.insert(id).second) << "duplicate id " << id;
    }
    // Every link inside the file leads to an anchor that exists.
    const std::string link = "href=\"#";
    // Only links that start with a # are followed; links to other files or pages are not looked
    // at.
    for (std::size_t at = html.find(link); at != std::string::npos; at = html.find(link, at + 1)) {
        const std::size_t start = at + link.size();
        const std::string target = html.substr(start, html.find('"', start) - start);
        EXPECT_TRUE(unique.count(target)) << "link to missing anchor " << target;
    }
    // As many sections open as close.
    std::size_t opened = 0;
    std::size_t closed = 0;
    // The tag is searched without its closing bracket, so sections with attributes count as well.
    // Only the totals are compared, not the nesting.
    for (std::size_t at = html.find("<section"); at != std::string::npos;
         at = html.find("<section", at + 1))
        ++opened;
    for (std::size_t at = html.find("</section>"); at != std::string::npos;
         at = html.find("</section>", at + 1))
        ++closed;
    EXPECT_EQ(opened, closed);
}

// The phrases of both languages are looked for in both files, so a German note left in the English
// file is found too.
TEST_P(HelpFiles, ShowsNoInternalNotes) {
    const std::string html = ReadSourceFile(GetParam());
    ASSERT_FALSE(html.empty());
    // Notes about other uses of a help number, and links that show the number.
    for (const char* note : {"Elsewhere", "elsewhere", "help number", "An anderer Stelle",
                             "anderer Stelle", "Hilfenummer", "↑", "class=\"also\""}) {
        EXPECT_EQ(html.find(note), std::string::npos) << GetParam() << " holds " << note;
    }
    // No topic shows a help number as text, such as "ctx-115" outside an
    // attribute.
    for (std::size_t at = html.find("ctx-"); at != std::string::npos;
         at = html.find("ctx-", at + 1)) {
        // A quote comes before the anchor in id="ctx-115" and a # in href="#ctx-115"; anything
        // else means the reader would see it. At the very start of the text a blank stands in,
        // which fails the check and avoids reading before the string.
        const char before = at == 0 ? ' ' : html[at - 1];
        EXPECT_TRUE(before == '"' || before == '#')
            << GetParam() << " shows " << html.substr(at, 10);
    }
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, HelpFiles, ::testing::Values("english.hlp", "deltro.hlp"));

// The words are compared byte by byte, so the umlauts are found only if the help file uses the
// same encoding as this source. That also catches a German file saved in another character set.
TEST(HelpFile, GermanFileHasUmlautsAndEnglishFileIsEnglish) {
    const std::string german = ReadSourceFile("deltro.hlp");
    const std::string english = ReadSourceFile("english.hlp");
    EXPECT_NE(german.find("lang=\"de\""), std::string::npos);
    EXPECT_NE(german.find("schließen"), std::string::npos);
    EXPECT_NE(german.find("Größe"), std::string::npos);
    EXPECT_NE(english.find("lang=\"en\""), std::string::npos);
    EXPECT_NE(english.find("Start Search"), std::string::npos);
}

// The number is written in plain decimal, without padding or a lower limit: 0 gives an anchor as
// well.
TEST(HelpFile, AnchorName) {
    EXPECT_EQ(HelpAnchorFor(115), "ctx-115");
    EXPECT_EQ(HelpAnchorFor(0), "ctx-0");
    EXPECT_EQ(HelpAnchorFor(3055), "ctx-3055");
}

// Single and double quotes are both accepted around the value. The whole value must match: ctx-12
// answers neither to 1 nor to 123.
TEST(HelpFile, HasContextFindsOnlyWholeAnchors) {
    const std::string html =
        "<html><p id=\"ctx-12\">a</p><p id='ctx-7'>b</p><p data-id=\"ctx-9\"></p></html>";
    EXPECT_TRUE(HelpHasContext(html, 12));
    EXPECT_TRUE(HelpHasContext(html, 7));
    EXPECT_FALSE(HelpHasContext(html, 1));  // ctx-12 is not ctx-1
    EXPECT_FALSE(HelpHasContext(html, 123));
    EXPECT_FALSE(HelpHasContext(html, 9));  // not an id attribute
    EXPECT_FALSE(HelpHasContext("", 12));
}

TEST(HelpFile, AnchorInTheWindowsOwnHelpFirst) {
    const std::string html =
        "<section id=\"ctx-115\"></section><section id=\"ctx-2\"></section>"
        "<section id=\"ctx-139\"></section><section id=\"w139-2\"></section>"
        "<section id=\"ctx-144\"></section><section id=\"ctx-225\"></section>";
    struct Case {
        int window;
        int context;
        const char* anchor;
    };
    const Case cases[] = {
        {139, 2, "w139-2"},     // a number two windows share: this window's entry
        {115, 2, "ctx-2"},      // the window without an entry of its own
        {0, 2, "ctx-2"},        // no window known
        {139, 144, "ctx-144"},  // a number only one window has
        {225, 1, "ctx-225"},    // no entry for the control: the window's help
        {139, 139, "ctx-139"},  // the window itself
        {0, 7, "contents"},     // nothing of it in the file
        {139, 0, "contents"},
    };
    for (const Case& test : cases)
        EXPECT_EQ(HelpAnchorIn(html, test.window, test.context), test.anchor)
            << test.window << " " << test.context;
    EXPECT_EQ(HelpControlAnchor(1162, 1), "w1162-1");
}

// Only the low 16 bits of the help id count, and the control number steps in when they are zero.
// 0x00020000 has none of them set, so 105 is used; 0x00010000 + 200 leaves 200; -1 has all of them
// set and gives 0xFFFF.
TEST(HelpFile, ContextIsLowBitsOfHelpIdElseControlNumber) {
    EXPECT_EQ(HelpContextOf(0, 105), 105);
    EXPECT_EQ(HelpContextOf(0x00020000, 105), 105);  // only high bits set
    EXPECT_EQ(HelpContextOf(0x00010000 + 200, 105), 200);
    EXPECT_EQ(HelpContextOf(0x1234, 0), 0x1234);
    EXPECT_EQ(HelpContextOf(-1, 7), 0xFFFF);
    EXPECT_EQ(HelpContextOf(0, 0), 0);
}

TEST(HelpFile, PathByLanguage) {
    const std::string folder = platform::DataFolder();
    // Must stop the test when it fails, because back() on an empty string is undefined.
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    // The folder already ends in a slash, so the name is appended directly. Language 0 is German;
    // 1 and the out-of-range values -1 and 2 all give the English file.
    EXPECT_EQ(HelpFilePath(0), folder + "deltro.hlp");
    EXPECT_EQ(HelpFilePath(1), folder + "english.hlp");
    EXPECT_EQ(HelpFilePath(-1), folder + "english.hlp");
    EXPECT_EQ(HelpFilePath(2), folder + "english.hlp");
}

}  // namespace
}  // namespace app
