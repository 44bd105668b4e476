// Escaping names and texts for a terminal.
#include "cli/terminal_text.h"

#include "core/base/unicode_text.h"

namespace cli {

namespace {

constexpr char Hex[] = "0123456789abcdef";

void AppendHexByte(std::string& out, const char* prefix, unsigned char byte) {
    out += prefix;
    out += Hex[byte >> 4];
    out += Hex[byte & 15];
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
        // A sequence cut off at the end is no UTF-8 either.
        const int length = text::Utf8SequenceLength(p + i, p + n);
        if (length <= 0) {
            // Not UTF-8: only a name keeps such bytes (text arrives decoded).
            AppendHexByte(out, "\\x", c);
            ++i;
        } else if (length == 2 && c == 0xC2 && p[i + 1] < 0xA0) {
            AppendHexByte(out, "\\u00", p[i + 1]);  // a C1 control, U+0080..U+009F
            i += 2;
        } else {
            out.append(bytes.data() + i, static_cast<std::size_t>(length));
            i += static_cast<std::size_t>(length);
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
