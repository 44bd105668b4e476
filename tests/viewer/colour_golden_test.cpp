// Golden files of the colouriser: each file of golden/input is coloured with
// our own hilight.txt, chosen by its name, and its runs are compared with
// golden/reference/<name>.runs, a text of one run per line. With
// DELTROVE_REGENERATE_GOLDEN=1 in the environment (golden/regenerate.sh) the
// references are written instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/search/file_result.h"
#include "core/viewer/hilight_rules.h"
#include "core/viewer/line_colouriser.h"
#include "platform/whole_file.h"

namespace {

namespace fs = std::filesystem;

const fs::path GoldenFolder = fs::path(DELTROVE_SOURCE_DIR) / "tests/viewer/golden";

std::vector<std::string> InputNames() {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(GoldenFolder / "input", error)) {
        if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

const char* SlotName(int slot) {
    switch (slot) {
        case settings::FileViewTextSlot: return "text";
        case settings::KeywordSlot: return "keyword";
        case settings::OperatorSlot: return "operator";
        case settings::NumberSlot: return "number";
        case settings::StringSlot: return "string";
        case settings::CommentSlot: return "comment";
        default: return nullptr;
    }
}

// `text` in double quotes; a quote, a backslash and every byte outside
// printable ASCII (tabs are blanks by now; Windows-1252 letters) as \" \\ \xHH,
// so that the references stay plain ASCII text.
void AppendQuoted(std::ostringstream& out, std::string_view text) {
    static constexpr char Hex[] = "0123456789abcdef";
    out << '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out << '\\' << c;
        } else if (byte < 0x20 || byte >= 0x7f) {
            out << "\\x" << Hex[byte >> 4] << Hex[byte & 0xf];
        } else {
            out << c;
        }
    }
    out << '"';
}

// A first line naming the input, then one line per run, in line order:
//     line 4 col 9 len 1 slot operator "<"
// `line` counts from 1, `col` is the 1-based byte position in the line, `len`
// the run's length in bytes, then the slot's name (or its number when it has
// none) and the run's text. A line without runs shows as "line 6 empty".
std::string ColourRunsText(const viewer::HilightRuleSets& sets, const std::string& name,
                           std::string_view text) {
    const viewer::HilightRuleSet* rules = viewer::FindRuleSet(sets, name);
    if (rules == nullptr) return "no rule set for " + name + "\n";
    std::unique_ptr<search::FileResult> file(search::FileResult::NewFile("/golden", name));
    file->ruleSet = rules;
    file->size = static_cast<std::int64_t>(text.size());
    viewer::ScanBlockComments(*file, text, true);

    std::ostringstream out;
    out << "# colour runs of " << name
        << " by data/hilight.txt: line, col from 1, len in bytes, slot, text\n";
    std::string display;
    std::string lower;
    std::size_t lineStart = 0;
    for (int lineNumber = 1; lineStart < text.size(); ++lineNumber) {
        const std::size_t lineFeed = std::min(text.find('\n', lineStart), text.size());
        std::string_view raw = text.substr(lineStart, lineFeed - lineStart);
        if (!raw.empty() && raw.back() == '\r' && lineFeed < text.size()) raw.remove_suffix(1);
        viewer::PrepareLineText(raw, display, lower);
        bool anyRun = false;
        viewer::ColorLine(*rules, display, lower, static_cast<std::int64_t>(lineStart),
                          file->commentRanges,
                          [&](int slot, std::size_t start, std::size_t length) {
                              anyRun = true;
                              out << "line " << lineNumber << " col " << start + 1 << " len "
                                  << length << " slot ";
                              if (const char* slotName = SlotName(slot)) {
                                  out << slotName;
                              } else {
                                  out << slot;
                              }
                              out << ' ';
                              AppendQuoted(out, std::string_view(display).substr(start, length));
                              out << '\n';
                          });
        if (!anyRun) out << "line " << lineNumber << " empty\n";
        lineStart = lineFeed + 1;
    }
    return out.str();
}

// The first line in which `runs` and `reference` differ, both shown, or an
// empty text when they are the same.
std::string FirstDifference(const std::string& runs, const std::string& reference) {
    std::istringstream got(runs);
    std::istringstream expected(reference);
    std::string gotLine;
    std::string expectedLine;
    for (int number = 1;; ++number) {
        const bool haveGot = static_cast<bool>(std::getline(got, gotLine));
        const bool haveExpected = static_cast<bool>(std::getline(expected, expectedLine));
        if (!haveGot && !haveExpected) return runs == reference ? "" : "the line ends differ";
        if (haveGot && haveExpected && gotLine == expectedLine) continue;
        return "at line " + std::to_string(number) +
               " of the reference\n  reference:  " + (haveExpected ? expectedLine : "(ends)") +
               "\n  colouriser: " + (haveGot ? gotLine : "(ends)");
    }
}

class ColourGolden : public testing::TestWithParam<std::string> {};

TEST_P(ColourGolden, MatchesTheReference) {
    viewer::HilightRuleSets sets;
    viewer::LoadHilightFile(sets, DELTROVE_SOURCE_DIR "/data/hilight.txt",
                            [](const std::string& message) { ADD_FAILURE() << message; });
    const std::string name = GetParam();
    std::string input;
    ASSERT_TRUE(platform::ReadWholeFile((GoldenFolder / "input" / name).string(), input));
    const std::string runs = ColourRunsText(sets, name, input);

    const fs::path referencePath = GoldenFolder / "reference" / (name + ".runs");
    const char* regenerate = std::getenv("DELTROVE_REGENERATE_GOLDEN");
    if (regenerate != nullptr && std::string(regenerate) == "1") {
        std::ofstream out(referencePath, std::ios::binary | std::ios::trunc);
        out << runs;
        ASSERT_TRUE(out.good()) << "cannot write " << referencePath;
        return;
    }
    std::string reference;
    ASSERT_TRUE(platform::ReadWholeFile(referencePath.string(), reference))
        << referencePath << " is missing; tests/viewer/golden/regenerate.sh writes it";
    EXPECT_TRUE(runs == reference)
        << "runs of " << name << " differ " << FirstDifference(runs, reference)
        << "\nif the change is intended, run tests/viewer/golden/regenerate.sh";
}

INSTANTIATE_TEST_SUITE_P(Inputs, ColourGolden, testing::ValuesIn(InputNames()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name;
                             for (char c : info.param)
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// A reference without its input would never be checked again.
TEST(ColourGoldenFiles, EveryReferenceHasItsInput) {
    const std::vector<std::string> inputs = InputNames();
    ASSERT_FALSE(inputs.empty());
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(GoldenFolder / "reference", error)) {
        const std::string file = entry.path().filename().string();
        ASSERT_TRUE(file.ends_with(".runs")) << file;
        const std::string input = file.substr(0, file.size() - 5);
        EXPECT_TRUE(std::binary_search(inputs.begin(), inputs.end(), input)) << file;
    }
    EXPECT_FALSE(error) << error.message();
}

}  // namespace
