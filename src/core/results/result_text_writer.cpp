// Formatting of the result text file.
#include "core/results/result_text_writer.h"

#include <charconv>
#include <cstdio>

#include "core/base/text_table.h"

namespace results {

namespace {

constexpr int OutputGroup = 1162;
constexpr int TitleText = 1233;
constexpr int SearchPathText = 113;
constexpr int FilePatternText = 211;
constexpr int SearchPatternText = 212;

constexpr std::size_t NameWidth = 30;
constexpr std::size_t HitCountWidth = 6;
constexpr std::size_t SizeWidth = 8;
constexpr std::size_t DateWidth = 20;

constexpr std::string_view LineEnd = "\r\n";

// `text` cut to `width` bytes or filled up with blanks on the right.
void AppendField(std::string& out, std::string_view text, std::size_t width) {
    if (text.size() >= width) {
        out.append(text.substr(0, width));
        return;
    }
    out.append(text);
    out.append(width - text.size(), ' ');
}

// A number text in a column narrower than it would show a different number
// if cut, so it shows as '*' characters, like a number too wide for its field.
void AppendNumberField(std::string& out, std::string_view text, std::size_t width) {
    if (text.size() > width) {
        out.append(width, '*');
        return;
    }
    AppendField(out, text, width);
}

}  // namespace

std::string RightAligned6(std::int64_t value) {
    char digits[24];
    const auto length =
        static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
    if (length > 6) return "******";
    std::string text(6 - length, ' ');
    text.append(digits, length);
    return text;
}

void AppendHead(std::string& out, const search::SearchJob& job) {
    out += app::Text(app::MessageGroup, TitleText);
    out += LineEnd;
    out += app::Text(OutputGroup, SearchPathText);
    out += job.folderText;
    out += LineEnd;
    out += app::Text(OutputGroup, FilePatternText);
    out += job.patternText;
    out += LineEnd;
    out += app::Text(OutputGroup, SearchPatternText);
    out += job.searchText;
    out += LineEnd;
    out += LineEnd;
}

void AppendHitCountField(std::string& out, std::int64_t hitCount) {
    AppendNumberField(out, search::NumberText(hitCount, 11), HitCountWidth);
}

void AppendFileLine(std::string& out, const search::FileResult& file, std::int64_t hitCount,
                    const OutputOptions& options, std::size_t* hitCountAt) {
    AppendField(out, options.withPath ? file.path : file.name, NameWidth);
    if (options.showHitCount) {
        if (hitCountAt != nullptr) *hitCountAt = out.size();
        AppendHitCountField(out, hitCount);
    }
    if (options.showSize) AppendNumberField(out, file.sizeText, SizeWidth);
    if (options.showLastWrite) AppendField(out, file.lastWriteText, DateWidth);
    if (options.showCreation) AppendField(out, file.creationText, DateWidth);
    out += LineEnd;
}

void AppendFolderLine(std::string& out, const search::FileResult& heading,
                      const OutputOptions& options) {
    if (!options.withPath) out += heading.folder;
    out += LineEnd;
}

void AppendHitLine(std::string& out, const search::SearchHit& hit, const OutputOptions& options) {
    if (options.showRow) out += RightAligned6(hit.line);
    if (options.showColumn) out += RightAligned6(static_cast<std::int64_t>(hit.startColumn) + 1);
    if (options.showLine) out += hit.lineText;
    out += LineEnd;
}

void AppendRow(std::string& out, const search::FileResult& row, const OutputOptions& options) {
    if (!row.isFile) {
        AppendFolderLine(out, row, options);
        return;
    }
    AppendFileLine(out, row, row.hits.count(), options);
    if (options.namesOnly) return;
    for (const search::SearchHit* hit : row.hits) AppendHitLine(out, *hit, options);
}

}  // namespace results
