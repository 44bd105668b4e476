// LinesWriter: one line per hit, as searchers on the shell print them.
#include <algorithm>
#include <charconv>

#include "cli/record_writer.h"
#include "platform/text_codec.h"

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

void LinesWriter::appendText(std::string& out, std::string_view bytes) const {
    // DOS text is shown as its Windows-1252 characters; other text is UTF-8
    // where it is valid and Windows-1252 where a byte is not.
    if (!oemText_ && !style_.escape) {
        platform::AppendLenientUtf8(out, bytes);  // the common case, without a copy
        return;
    }
    std::string utf8;
    if (oemText_) {
        std::string ansi(bytes);
        for (char& c : ansi)
            c = static_cast<char>(platform::OemToAnsi(static_cast<unsigned char>(c)));
        utf8 = platform::AnsiToUtf8(ansi);
    } else {
        utf8 = platform::LenientUtf8(bytes);
    }
    if (style_.escape) {
        AppendEscapedText(out, utf8);
    } else {
        out += utf8;
    }
}

void LinesWriter::appendHit(std::string& out, const std::string& path,
                            const search::SearchHit& hit) const {
    appendPath(out, path);
    out += ':';
    if (style_.colour) out += NumberColour;
    AppendNumber(out, hit.line);
    if (style_.colour) out += ResetColour;
    out += ':';
    if (style_.colour) out += NumberColour;
    AppendNumber(out, static_cast<long long>(hit.startColumn) + 1);
    if (style_.colour) out += ResetColour;
    out += ':';
    const std::string_view text = WithoutLineEnd(hit.lineText);
    if (!style_.colour) {
        appendText(out, text);
    } else {
        // Each part decoded on its own, so that the colour marks exactly the hit.
        const std::size_t start = std::min<std::size_t>(
            static_cast<std::size_t>(std::max<long long>(hit.startColumn, 0)), text.size());
        const std::size_t end = std::min<std::size_t>(
            static_cast<std::size_t>(std::max<long long>(hit.endColumn, 0)), text.size());
        appendText(out, text.substr(0, start));
        if (end > start) {
            out += HitColour;
            appendText(out, text.substr(start, end - start));
            out += ResetColour;
        }
        appendText(out, text.substr(std::max(start, end)));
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
    for (const search::SearchHit* hit : result.hits) {
        if (!hit->isError()) appendHit(out, result.path, *hit);
    }
}

void LinesWriter::reportErrors(const search::FileResult& result) {
    // A file's error hit is the last of its last record.
    const search::SearchHit* last = result.hits.last();
    if (last == nullptr || !last->isError()) return;
    sink_.flush();  // what came before it is out first
    if (reportError_) reportError_(result.path, std::string(last->lineText));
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
