// JsonlWriter: folder, file and end objects, one per line.
#include <charconv>
#include <cstdint>
#include <cstring>

#include "cli/record_writer.h"
#include "platform/text_codec.h"

namespace cli {

namespace {

constexpr char Hex[] = "0123456789abcdef";

// Length of the leading run of bytes that go into a JSON string unchanged:
// printable ASCII other than '"' and '\\'. Eight bytes are tested at a time.
std::size_t PlainRunLength(const unsigned char* p, std::size_t n) {
    constexpr std::uint64_t Ones = 0x0101010101010101ULL;
    constexpr std::uint64_t Highs = 0x8080808080808080ULL;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t v;
        std::memcpy(&v, p + i, 8);
        const std::uint64_t below20 = (v - Ones * 0x20) & ~v;
        const std::uint64_t quote = v ^ (Ones * '"');
        const std::uint64_t backslash = v ^ (Ones * '\\');
        const std::uint64_t special =
            below20 | ((quote - Ones) & ~quote) | ((backslash - Ones) & ~backslash) | v;
        if ((special & Highs) != 0) break;
    }
    for (; i < n; ++i) {
        const unsigned char c = p[i];
        if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') break;
    }
    return i;
}

void AppendEscaped(std::string& out, unsigned char c) {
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

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    out += '"';
    for (std::size_t i = 0; i < n;) {
        const std::size_t run = PlainRunLength(p + i, n - i);
        out.append(text.data() + i, run);
        i += run;
        if (i == n) break;
        // Bytes of 0x80 and more are UTF-8 here and pass unchanged.
        if (p[i] >= 0x80) {
            out += static_cast<char>(p[i++]);
            continue;
        }
        AppendEscaped(out, p[i++]);
    }
    out += '"';
}

void AppendJsonAnsiString(std::string& out, std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    out += '"';
    for (std::size_t i = 0; i < n;) {
        const std::size_t run = PlainRunLength(p + i, n - i);
        out.append(bytes.data() + i, run);
        i += run;
        if (i == n) break;
        const unsigned char c = p[i++];
        if (c >= 0x80) {
            platform::AppendAnsiCharAsUtf8(out, c);
        } else {
            AppendEscaped(out, c);
        }
    }
    out += '"';
}

namespace {

void AppendNumber(std::string& out, long long value) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, static_cast<std::size_t>(result.ptr - digits));
}

// Standard base64 with padding.
void AppendBase64(std::string& out, std::string_view bytes) {
    constexpr char Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const unsigned v = (p[i] << 16) | (p[i + 1] << 8) | p[i + 2];
        out += Digits[v >> 18];
        out += Digits[(v >> 12) & 63];
        out += Digits[(v >> 6) & 63];
        out += Digits[v & 63];
    }
    if (const std::size_t rest = bytes.size() - i; rest > 0) {
        const unsigned v = (p[i] << 16) | (rest == 2 ? p[i + 1] << 8 : 0);
        out += Digits[v >> 18];
        out += Digits[(v >> 12) & 63];
        out += rest == 2 ? Digits[(v >> 6) & 63] : '=';
        out += '=';
    }
}

// Appends `"key":"text"` for a file-system name, and when the name is not
// valid UTF-8 (so that its text stands for other bytes) also
// `"key_bytes":"base64"`, from which a reader gets the name it can open.
void AppendName(std::string& out, std::string_view key, std::string_view name) {
    const std::string text = platform::LenientUtf8(name);
    out += '"';
    out += key;
    out += "\":";
    AppendJsonString(out, text);
    if (text != name) {
        out += ",\"";
        out += key;
        out += "_bytes\":\"";
        AppendBase64(out, name);
        out += '"';
    }
}

// `start` and `end` index the characters of `text`: bytes of single-byte
// text become one character each, and the columns of UTF-8 text count its
// characters with an invalid byte as one, which LenientUtf8 makes one.
void AppendHit(std::string& out, const search::SearchHit& hit, results::KeptText kind) {
    const bool error = hit.isError();
    out += "{\"line\":";
    AppendNumber(out, hit.line);
    out += ",\"column\":";
    AppendNumber(out, error ? 0 : hit.column() + 1);
    out += ",\"start\":";
    AppendNumber(out, hit.startColumn);
    out += ",\"end\":";
    AppendNumber(out, hit.endColumn);
    out += ",\"offset\":";
    AppendNumber(out, hit.offset);
    out += ",\"text\":";
    if (error || kind == results::KeptText::windows1252) {
        AppendJsonAnsiString(out, hit.lineText());  // an error's message is Windows-1252
    } else {
        std::string utf8;
        results::AppendKeptTextAsUtf8(utf8, hit.lineText(), kind);
        AppendJsonString(out, utf8);
    }
    out += '}';
}

}  // namespace

void JsonlWriter::record(const search::FileResult& result) {
    std::string& out = sink_.buffer();
    if (!result.isFile) {
        out += "{\"type\":\"folder\",";
        AppendName(out, "folder", result.folder());
        out += "}\n";
        sink_.maybeFlush();
        return;
    }
    if (!fileOpen_) {
        out += "{\"type\":\"file\",";
        AppendName(out, "path", result.path);
        out += ',';
        AppendName(out, "name", result.name());
        out += ",\"size\":";
        AppendNumber(out, result.size);
        out += ",\"hits\":[";
        fileOpen_ = true;
        firstHit_ = true;
    }
    const results::KeptText kind = results::KeptTextOf(result.encoding, oemText_);
    for (const search::SearchHit* hit : result.hits) {
        if (!firstHit_) out += ',';
        firstHit_ = false;
        AppendHit(out, *hit, kind);
        sink_.maybeFlush();
    }
    if (!result.moreHitsFollow) {
        out += "]}\n";
        fileOpen_ = false;
    }
    sink_.maybeFlush();
}

void JsonlWriter::end(const std::string& status, const SearchCounts& counts) {
    std::string& out = sink_.buffer();
    if (fileOpen_) {
        out += "]}\n";
        fileOpen_ = false;
    }
    out += "{\"type\":\"end\",\"status\":";
    AppendJsonString(out, platform::LenientUtf8(status));
    out += ",\"files\":";
    AppendNumber(out, counts.files);
    out += ",\"hits\":";
    AppendNumber(out, counts.hits);
    out += ",\"errors\":";
    AppendNumber(out, counts.errors);
    out += "}\n";
    sink_.flush();
}

}  // namespace cli
