// Golden files of the colouriser: each file of golden/input is coloured with
// our own hilight.txt, chosen by its name, and its runs are compared with
// golden/reference/<name>.runs. With DELTROVE_REGENERATE_GOLDEN=1 in the
// environment (golden/regenerate.sh) the references are written instead.
#include <gtest/gtest.h>

#include <cctype>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/whole_file.h"
#include "search/file_result.h"
#include "viewer/hilight_rules.h"
#include "viewer/line_colouriser.h"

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

// One line per line of the input: its 1-based number, a colon, then
// " slot,start,length" for each run.
std::string ColourRunsText(const viewer::HilightRuleSets& sets, const std::string& name,
                           std::string_view text) {
    const viewer::HilightRuleSet* rules = viewer::FindRuleSet(sets, name);
    if (rules == nullptr) return "no rule set for " + name + "\n";
    std::unique_ptr<search::FileResult> file(search::FileResult::NewFile("/golden", name));
    file->ruleSet = rules;
    file->size = static_cast<std::int64_t>(text.size());
    viewer::ScanBlockComments(*file, text, true);

    std::ostringstream out;
    std::string display;
    std::string lower;
    std::size_t lineStart = 0;
    for (int lineNumber = 1; lineStart < text.size(); ++lineNumber) {
        const std::size_t lineFeed = std::min(text.find('\n', lineStart), text.size());
        std::string_view raw = text.substr(lineStart, lineFeed - lineStart);
        if (!raw.empty() && raw.back() == '\r' && lineFeed < text.size()) raw.remove_suffix(1);
        viewer::PrepareLineText(raw, display, lower);
        out << lineNumber << ":";
        viewer::ColorLine(*rules, display, lower, static_cast<std::int64_t>(lineStart),
                          file->commentRanges, [&](int slot, std::size_t start, std::size_t length) {
                              out << " " << slot << "," << start << "," << length;
                          });
        out << "\n";
        lineStart = lineFeed + 1;
    }
    return out.str();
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
    EXPECT_EQ(runs, reference) << "runs of " << name
                               << " differ; if the change is intended, run tests/viewer/golden/regenerate.sh";
}

INSTANTIATE_TEST_SUITE_P(Inputs, ColourGolden, testing::ValuesIn(InputNames()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name;
                             for (char c : info.param) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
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
