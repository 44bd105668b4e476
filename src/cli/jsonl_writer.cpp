// JsonlWriter: folder, file and end objects, one per line.
#include <cstdio>

#include "cli/record_writer.h"
#include "platform/text_codec.h"

namespace cli {

void AppendJsonString(std::string& out, std::string_view text) {
    static constexpr char Hex[] = "0123456789abcdef";
    out += '"';
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(text.substr(runStart, i - runStart));
        runStart = i + 1;
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                out += "\\u00";
                out += Hex[c >> 4];
                out += Hex[c & 15];
        }
    }
    out.append(text.substr(runStart));
    out += '"';
}

namespace {

void AppendNumber(std::string& out, long long value) {
    char digits[24];
    const int n = std::snprintf(digits, sizeof digits, "%lld", value);
    out.append(digits, static_cast<std::size_t>(n));
}

void AppendHit(std::string& out, const search::SearchHit& hit) {
    const bool error = hit.isError();
    out += "{\"line\":";
    AppendNumber(out, hit.line);
    out += ",\"column\":";
    AppendNumber(out, error ? 0 : hit.startColumn + 1);
    out += ",\"start\":";
    AppendNumber(out, hit.startColumn);
    out += ",\"end\":";
    AppendNumber(out, hit.endColumn);
    out += ",\"offset\":";
    AppendNumber(out, hit.offset);
    out += ",\"text\":";
    AppendJsonString(out, platform::AnsiToUtf8(hit.lineText));
    out += '}';
}

}  // namespace

void JsonlWriter::record(const search::FileResult& result) {
    std::string& out = sink_.buffer();
    if (!result.isFile) {
        out += "{\"type\":\"folder\",\"folder\":";
        AppendJsonString(out, platform::LenientUtf8(result.folder));
        out += "}\n";
        sink_.maybeFlush();
        return;
    }
    if (!fileOpen_) {
        out += "{\"type\":\"file\",\"path\":";
        AppendJsonString(out, platform::LenientUtf8(result.path));
        out += ",\"name\":";
        AppendJsonString(out, platform::LenientUtf8(result.name));
        out += ",\"size\":";
        AppendNumber(out, result.size);
        out += ",\"hits\":[";
        fileOpen_ = true;
        firstHit_ = true;
    }
    for (const search::SearchHit* hit : result.hits) {
        if (!firstHit_) out += ',';
        firstHit_ = false;
        AppendHit(out, *hit);
        sink_.maybeFlush();
    }
    if (!result.moreHitsFollow) {
        out += "]}\n";
        fileOpen_ = false;
    }
    sink_.maybeFlush();
}

void JsonlWriter::end(const std::string& status, std::int64_t files, std::int64_t hits) {
    std::string& out = sink_.buffer();
    if (fileOpen_) {
        out += "]}\n";
        fileOpen_ = false;
    }
    out += "{\"type\":\"end\",\"status\":";
    AppendJsonString(out, platform::LenientUtf8(status));
    out += ",\"files\":";
    AppendNumber(out, files);
    out += ",\"hits\":";
    AppendNumber(out, hits);
    out += "}\n";
    sink_.flush();
}

}  // namespace cli
