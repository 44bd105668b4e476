// Golden files of the result text file: fixed sets of rows written with each
// column switch in both languages, compared byte for byte with
// golden/<rows>_<switch>_<language>.fnd. With DELTROVE_REGENERATE_GOLDEN=1 in
// the environment (golden/regenerate.sh) the golden files are written instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/base/text_table.h"
#include "core/results/result_text_writer.h"
#include "core/search/file_result.h"
#include "core/search/search_job.h"
#include "platform/whole_file.h"

namespace {

namespace fs = std::filesystem;

const fs::path GoldenFolder = fs::path(DELTROVE_SOURCE_DIR) / "tests/results/golden";

constexpr int NoFilesFoundText = 1241;  // "< No Files found ! >", a folder row

// Seconds since 1970: 13.10.1997,03:24 and 01.02.1997,10:00 in UTC.
constexpr std::time_t LastWrite = 876713040;
constexpr std::time_t Creation = 854791200;
constexpr std::int64_t TwoGiB = std::int64_t{2} * 1024 * 1024 * 1024;  // bytes

// File times are shown in local time: UTC while the rows are made, so that
// the golden files hold the same dates on every machine.
class UtcTimes {
public:
    UtcTimes() {
        if (const char* zone = std::getenv("TZ")) saved_ = zone;
        setenv("TZ", "UTC", 1);
        tzset();
    }
    UtcTimes(const UtcTimes&) = delete;
    UtcTimes& operator=(const UtcTimes&) = delete;
    ~UtcTimes() {
        if (saved_) {
            setenv("TZ", saved_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    std::optional<std::string> saved_;
};

// The language of the text table for one block; English again afterwards,
// as every other test expects.
class LanguageScope {
public:
    explicit LanguageScope(int language) { app::SetLanguage(language); }
    LanguageScope(const LanguageScope&) = delete;
    LanguageScope& operator=(const LanguageScope&) = delete;
    ~LanguageScope() { app::SetLanguage(app::English); }
};

// One row of the file list. `hitCountInAll`, when set, is the count of a file
// whose hits were streamed in parts: its line shows that count while the
// record holds only the hits of its last part.
struct Row {
    std::unique_ptr<search::FileResult> record;
    std::optional<std::int64_t> hitCountInAll;
};

std::unique_ptr<search::FileResult> File(const std::string& folder, const std::string& name,
                                         std::int64_t size) {
    std::unique_ptr<search::FileResult> file(search::FileResult::NewFile(folder, name));
    file->setDirectoryData(LastWrite, 0, Creation, size);
    return file;
}

// Two folders with their files: several hits, a tab and Windows-1252 bytes in
// hit lines, a name longer than the name column, an error hit, a size of
// 2 GiB, numbers too wide for their columns and numbers just fitting them.
std::vector<Row> FoundRows() {
    const UtcTimes utc;
    std::vector<Row> rows;
    rows.push_back(
        {std::unique_ptr<search::FileResult>(search::FileResult::NewHeading("/data/src")), {}});

    auto mainC = File("/data/src", "main.c", 1234);
    mainC->addHit("int main(void)", 120, 4, 8, 12);
    mainC->addHit("    return main_loop(argc, argv);", 512, 11, 15, 40);
    mainC->addHit("\tmain_exit();", 600, 1, 5, 41);
    rows.push_back({std::move(mainC), {}});

    auto longName = File("/data/src", "a_file_name_longer_than_thirty_characters.txt", 99999999);
    longName->addHit(
        "Gr\xf6\xdf"
        "e der Datei: main",
        7, 18, 22, 1);
    rows.push_back({std::move(longName), {}});

    auto unreadable = File("/data/src", "unreadable.c", 4096);
    unreadable->addErrorHit();
    rows.push_back({std::move(unreadable), {}});

    rows.push_back(
        {std::unique_ptr<search::FileResult>(search::FileResult::NewHeading("/data/big")), {}});

    auto disk = File("/data/big", "disk.iso", TwoGiB);
    disk->addHit("main", 9000000000, 999998, 1000002, 999999);
    disk->addHit("x main", 9500000000, 1000000, 1000004, 12345678);
    rows.push_back({std::move(disk), {}});

    auto parts = File("/data/big", "parts.log", 123456789);
    parts->addHit("last part: main", 8000000, 11, 15, 1000000);
    parts->addHit("main", 8000020, 0, 4, 1000001);
    rows.push_back({std::move(parts), 1234567});
    return rows;
}

// What a search that found nothing leaves: its placeholder row.
std::vector<Row> NothingFoundRows() {
    std::vector<Row> rows;
    rows.push_back({std::unique_ptr<search::FileResult>(search::FileResult::NewHeading(
                        std::string(app::Text(app::MessageGroup, NoFilesFoundText)))),
                    {}});
    return rows;
}

std::string ResultText(const std::vector<Row>& rows, const results::OutputOptions& options) {
    search::JobRequest request;
    request.folderText = "/data/src,/data/big";
    request.patternText = "*.c,*.txt,*.iso,*.log";
    request.searchText = "MaIn";
    const search::SearchJob job(request);

    std::string out;
    if (options.withHead) results::AppendHead(out, job);
    for (const Row& row : rows) {
        if (!row.hitCountInAll) {
            results::AppendRow(out, *row.record, options);
            continue;
        }
        results::AppendFileLine(out, *row.record, *row.hitCountInAll, options);
        if (options.namesOnly) continue;
        for (const search::SearchHit* hit : row.record->hits)
            results::AppendHitLine(out, *hit, options);
    }
    return out;
}

struct ColumnSwitch {
    const char* name;
    std::function<void(results::OutputOptions&)> apply;
};

const std::vector<ColumnSwitch>& ColumnSwitches() {
    using results::OutputOptions;
    static const std::vector<ColumnSwitch> switches = {
        {"all", [](OutputOptions&) {}},
        {"names_only", [](OutputOptions& o) { o.namesOnly = true; }},
        {"without_path", [](OutputOptions& o) { o.withPath = false; }},
        {"no_hit_count", [](OutputOptions& o) { o.showHitCount = false; }},
        {"no_size", [](OutputOptions& o) { o.showSize = false; }},
        {"no_last_write", [](OutputOptions& o) { o.showLastWrite = false; }},
        {"no_creation", [](OutputOptions& o) { o.showCreation = false; }},
        {"no_row", [](OutputOptions& o) { o.showRow = false; }},
        {"no_column", [](OutputOptions& o) { o.showColumn = false; }},
        {"no_mark_gray", [](OutputOptions& o) { o.markGray = false; }},
        {"no_line", [](OutputOptions& o) { o.showLine = false; }},
        {"no_row_column_line",
         [](OutputOptions& o) { o.showRow = o.showColumn = o.showLine = false; }},
        {"without_head", [](OutputOptions& o) { o.withHead = false; }},
    };
    return switches;
}

struct RowSet {
    const char* name;
    std::vector<Row> (*make)();
    std::vector<std::string> switches;  ///< names of ColumnSwitches(); empty for all
};

const RowSet RowSets[] = {
    {"found", FoundRows, {}},
    {"nothing_found", NothingFoundRows, {"all", "without_path", "without_head"}},
};

struct Language {
    const char* name;
    int language;
};

const Language Languages[] = {{"en", app::English}, {"de", app::German}};

// A line of the result text with its line end and every byte outside
// printable ASCII shown as \xHH.
std::string Visible(std::string_view line) {
    static constexpr char Hex[] = "0123456789abcdef";
    std::string text;
    for (const char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f) {
            text += c;
        } else {
            text += "\\x";
            text += Hex[byte >> 4];
            text += Hex[byte & 0xf];
        }
    }
    return text;
}

// The lines of `text`, each with its line end.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size() - 1) + 1;
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end);
    }
    return lines;
}

// The first line, counted from 1, in which the two texts differ, both shown.
std::string FirstDifference(const std::string& written, const std::string& golden) {
    const std::vector<std::string_view> writtenLines = Lines(written);
    const std::vector<std::string_view> goldenLines = Lines(golden);
    for (std::size_t i = 0; i < std::max(writtenLines.size(), goldenLines.size()); ++i) {
        const bool haveWritten = i < writtenLines.size();
        const bool haveGolden = i < goldenLines.size();
        if (haveWritten && haveGolden && writtenLines[i] == goldenLines[i]) continue;
        return "at line " + std::to_string(i + 1) +
               "\n  golden:  " + (haveGolden ? Visible(goldenLines[i]) : "(ends)") +
               "\n  written: " + (haveWritten ? Visible(writtenLines[i]) : "(ends)");
    }
    return "nowhere";
}

bool Regenerating() {
    const char* regenerate = std::getenv("DELTROVE_REGENERATE_GOLDEN");
    return regenerate != nullptr && std::string(regenerate) == "1";
}

TEST(ResultTextGolden, EveryColumnSwitchInBothLanguagesMatchesItsFile) {
    std::set<std::string> goldenNames;
    for (const RowSet& rowSet : RowSets) {
        for (const ColumnSwitch& columnSwitch : ColumnSwitches()) {
            const auto& chosen = rowSet.switches;
            if (!chosen.empty() &&
                std::find(chosen.begin(), chosen.end(), columnSwitch.name) == chosen.end()) {
                continue;
            }
            for (const Language& language : Languages) {
                const std::string name = std::string(rowSet.name) + "_" + columnSwitch.name + "_" +
                                         language.name + ".fnd";
                SCOPED_TRACE(name);
                goldenNames.insert(name);

                std::string written;
                {
                    const LanguageScope scope(language.language);
                    const std::vector<Row> rows = rowSet.make();
                    results::OutputOptions options;
                    columnSwitch.apply(options);
                    written = ResultText(rows, options);
                }

                const fs::path goldenPath = GoldenFolder / name;
                if (Regenerating()) {
                    std::ofstream out(goldenPath, std::ios::binary | std::ios::trunc);
                    out << written;
                    EXPECT_TRUE(out.good()) << "cannot write " << goldenPath;
                    continue;
                }
                std::string golden;
                ASSERT_TRUE(platform::ReadWholeFile(goldenPath.string(), golden))
                    << goldenPath << " is missing; tests/results/golden/regenerate.sh writes it";
                EXPECT_TRUE(written == golden)
                    << name << " differs " << FirstDifference(written, golden)
                    << "\nif the change is intended, run tests/results/golden/regenerate.sh";
            }
        }
    }

    // A golden file that no row of the tables writes would never be checked again.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(GoldenFolder, error)) {
        const std::string file = entry.path().filename().string();
        if (!file.ends_with(".fnd")) continue;
        EXPECT_TRUE(goldenNames.contains(file)) << file << " is written by no row of the tables";
    }
    EXPECT_FALSE(error) << error.message();
}

}  // namespace
