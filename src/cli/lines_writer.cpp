// LinesWriter: one line per hit, as searchers on the shell print them.
#include <algorithm>
#include <charconv>

#include "cli/record_writer.h"
#include "core/base/unicode_text.h"

namespace cli {

namespace {

void AppendNumber(std::string& out, long long value) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, static_cast<std::size_t>(result.ptr - digits));
}

// The kept text without its line end: CR LF or LF.
std::string_view WithoutLineEnd(std::string_view text) {
    if (text.size() >= 2 && text.substr(text.size() - 2) == "\r\n")
        return text.substr(0, text.size() - 2);
    if (!text.empty() && text.back() == '\n') return text.substr(0, text.size() - 1);
    return text;
}

}  // namespace

void LinesWriter::appendPath(std::string& out, const std::string& path) const {
    if (style_.colour) out += PathColour;
    if (style_.escape) {
        AppendEscapedName(out, path);
    } else {
        out += path;  // a script gets the bytes it can open
    }
    if (style_.colour) out += ResetColour;
}

void LinesWriter::appendText(std::string& out, std::string_view text,
                             results::KeptText kind) const {
    if (!style_.escape) {
        results::AppendKeptTextAsUtf8(out, text, kind);  // without a copy
        return;
    }
    std::string utf8;
    results::AppendKeptTextAsUtf8(utf8, text, kind);
    AppendEscapedText(out, utf8);
}

void LinesWriter::appendHit(std::string& out, const std::string& path, const search::SearchHit& hit,
                            results::KeptText kind) const {
    appendPath(out, path);
    out += ':';
    if (style_.colour) out += NumberColour;
    AppendNumber(out, hit.line);
    if (style_.colour) out += ResetColour;
    out += ':';
    if (style_.colour) out += NumberColour;
    AppendNumber(out, static_cast<long long>(hit.column()) + 1);
    if (style_.colour) out += ResetColour;
    out += ':';
    const std::string_view text = WithoutLineEnd(hit.lineText());
    if (!style_.colour) {
        appendText(out, text, kind);
    } else {
        // Each part decoded on its own, so that the colour marks exactly the
        // hit; the columns count bytes, or the characters of UTF-8 text.
        const auto place = [&](int column) {
            const auto n = static_cast<std::size_t>(std::max(column, 0));
            return kind == results::KeptText::utf8 ? text::Utf8CharacterOffset(text, n)
                                                   : std::min(n, text.size());
        };
        const std::size_t start = place(hit.startColumn);
        const std::size_t end = place(hit.endColumn);
        appendText(out, text.substr(0, start), kind);
        if (end > start) {
            out += HitColour;
            appendText(out, text.substr(start, end - start), kind);
            out += ResetColour;
        }
        appendText(out, text.substr(std::max(start, end)), kind);
    }
    out += '\n';
}

void LinesWriter::appendLines(std::string& out, const search::FileResult& result,
                              bool firstPart) const {
    const search::SearchHit* last = result.hits.last();
    const bool unreadable = last != nullptr && last->isError();
    const bool pathAlone = namesOnly_ || result.hits.count() == 0;
    if (firstPart && pathAlone && !(unreadable && result.hits.count() == 1)) {
        appendPath(out, result.path);
        out += '\n';
    }
    if (pathAlone) return;
    const results::KeptText kind = results::KeptTextOf(result.encoding, oemText_);
    for (const search::SearchHit* hit : result.hits) {
        if (!hit->isError()) appendHit(out, result.path, *hit, kind);
    }
}

void LinesWriter::reportErrors(const search::FileResult& result) {
    // A file's error hit is the last of its last record.
    const search::SearchHit* last = result.hits.last();
    if (last == nullptr || !last->isError()) return;
    sink_.flush();  // what came before it is out first
    if (reportError_) reportError_(result.path, std::string(last->lineText()));
}

void LinesWriter::record(const search::FileResult& result) {
    if (!result.isFile) return;  // the path of every line names its folder
    const bool firstPart = !fileInParts_;
    fileInParts_ = result.moreHitsFollow;
    appendLines(sink_.buffer(), result, firstPart);
    sink_.maybeFlush();
    reportErrors(result);
}

std::string LinesWriter::prepare(const search::FileResult& result, bool firstPart) const {
    std::string text;
    if (result.isFile) appendLines(text, result, firstPart);
    return text;
}

void LinesWriter::recordPrepared(const search::FileResult& result, const std::string& text) {
    if (!result.isFile) return;
    fileInParts_ = result.moreHitsFollow;
    sink_.write(text);
    reportErrors(result);
}

}  // namespace cli
