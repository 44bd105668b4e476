// Formatting of the result text file.
#include "core/results/result_text_writer.h"

#include <charconv>
#include <cstdio>

#include "core/base/text_table.h"
#include "core/base/unicode_text.h"
#include "core/results/kept_text.h"
#include "platform/text_codec.h"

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

// A name, folder or path in the file's encoding: its bytes as they are, or
// as valid UTF-8.
std::string NameText(std::string_view bytes, const OutputOptions& options) {
    return options.utf8 ? platform::LenientUtf8(bytes) : std::string(bytes);
}

// AppendField for a name: in a UTF-8 file cut and filled in characters.
void AppendNameField(std::string& out, std::string_view bytes, std::size_t width,
                     const OutputOptions& options) {
    if (!options.utf8) {
        AppendField(out, bytes, width);
        return;
    }
    const std::string text = platform::LenientUtf8(bytes);
    const std::size_t end = text::Utf8CharacterOffset(text, width);
    out.append(text, 0, end);
    if (end < text.size()) return;
    out.append(width - text::CountUtf8Characters(text), ' ');
}

// A hit's text: in a Windows-1252 file the bytes of single-byte text as they
// are, UTF-8 text encoded; in a UTF-8 file every text decoded.
void AppendLineText(std::string& out, const search::SearchHit& hit, const OutputOptions& options,
                    text::FileEncoding encoding) {
    const KeptText kind = hit.isError() ? KeptText::windows1252 : KeptTextOf(encoding);
    if (options.utf8) {
        AppendKeptTextAsUtf8(out, hit.lineText(), kind);
    } else if (kind == KeptText::utf8) {
        out += platform::Utf8ToAnsi(hit.lineText());
    } else {
        out += hit.lineText();
    }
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

OutputOptions ForResultTextOf(const search::SearchJob& job, OutputOptions options) {
    options.utf8 = ResultTextIsUtf8(job.encoding);
    return options;
}

void AppendHead(std::string& out, const search::SearchJob& job, const OutputOptions& options) {
    out += app::Text(app::MessageGroup, TitleText);
    out += LineEnd;
    out += app::Text(OutputGroup, SearchPathText);
    out += NameText(job.folderText, options);
    out += LineEnd;
    out += app::Text(OutputGroup, FilePatternText);
    out += NameText(job.patternText, options);
    out += LineEnd;
    out += app::Text(OutputGroup, SearchPatternText);
    if (options.utf8) {
        // Prepared as searchText is, from the text as typed, so that no
        // character Windows-1252 lacks is lost; the same characters as the
        // Windows-1252 file's for every other text.
        std::string prepared = platform::LenientUtf8(job.enteredText);
        if (job.hasWildcards) prepared += '*';
        out += job.caseSensitive ? prepared : platform::LowerFileName(prepared);
    } else {
        out += job.searchText;
    }
    out += LineEnd;
    out += LineEnd;
}

void AppendHitCountField(std::string& out, std::int64_t hitCount) {
    AppendNumberField(out, search::NumberText(hitCount, 11), HitCountWidth);
}

void AppendFileLine(std::string& out, const search::FileResult& file, std::int64_t hitCount,
                    const OutputOptions& options, std::size_t* hitCountAt) {
    AppendNameField(out, options.withPath ? file.path : file.name(), NameWidth, options);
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
    if (!options.withPath) out += NameText(heading.folder(), options);
    out += LineEnd;
}

void AppendHitLine(std::string& out, const search::SearchHit& hit, const OutputOptions& options,
                   text::FileEncoding encoding) {
    if (options.showRow) out += RightAligned6(hit.line);
    if (options.showColumn) out += RightAligned6(hit.column() + 1);
    if (options.showLine) AppendLineText(out, hit, options, encoding);
    out += LineEnd;
}

void AppendRow(std::string& out, const search::FileResult& row, const OutputOptions& options) {
    if (!row.isFile) {
        AppendFolderLine(out, row, options);
        return;
    }
    AppendFileLine(out, row, row.hits.count(), options);
    if (options.namesOnly) return;
    for (const search::SearchHit* hit : row.hits) AppendHitLine(out, *hit, options, row.encoding);
}

}  // namespace results
