// Escaping names and texts for a terminal.
#include "cli/terminal_text.h"

namespace cli {

namespace {

constexpr char Hex[] = "0123456789abcdef";

void AppendHexByte(std::string& out, const char* prefix, unsigned char byte) {
    out += prefix;
    out += Hex[byte >> 4];
    out += Hex[byte & 15];
}

// The length of the well-formed UTF-8 sequence at `p` (of `n` bytes left),
// or 0 when none starts there. Overlong forms, surrogates and code points
// beyond U+10FFFF are not well formed.
std::size_t SequenceLength(const unsigned char* p, std::size_t n) {
    const unsigned char c = p[0];
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        if (c == 0xE0) low = 0xA0;
        if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        if (c == 0xF0) low = 0x90;
        if (c == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (n < length || p[1] < low || p[1] > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if ((p[i] & 0xC0) != 0x80) return 0;
    return length;
}

// Appends `bytes`, escaping as AppendEscapedName does when `name`, else as
// AppendEscapedText does.
void AppendEscaped(std::string& out, std::string_view bytes, bool name) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            if ((c < 0x20 && !(c == '\t' && !name)) || c == 0x7F) {
                AppendHexByte(out, "\\x", c);
            } else if (c == '\\' && name) {
                out += "\\\\";
            } else {
                out += static_cast<char>(c);
            }
            ++i;
            continue;
        }
        const std::size_t length = SequenceLength(p + i, n - i);
        if (length == 0) {
            // Not UTF-8: only a name keeps such bytes (text arrives decoded).
            AppendHexByte(out, "\\x", c);
            ++i;
        } else if (length == 2 && c == 0xC2 && p[i + 1] < 0xA0) {
            AppendHexByte(out, "\\u00", p[i + 1]);  // a C1 control, U+0080..U+009F
            i += 2;
        } else {
            out.append(bytes.data() + i, length);
            i += length;
        }
    }
}

}  // namespace

void AppendEscapedName(std::string& out, std::string_view bytes) {
    AppendEscaped(out, bytes, true);
}

void AppendEscapedText(std::string& out, std::string_view utf8) {
    AppendEscaped(out, utf8, false);
}

}  // namespace cli
