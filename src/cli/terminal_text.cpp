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

// "\uHHHH" for a character of the Basic Multilingual Plane.
void AppendCodePointEscape(std::string& out, char32_t c) {
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += Hex[(c >> shift) & 15];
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
            continue;
        }
        std::size_t decoded = 1;
        const char32_t cp = text::DecodeUtf8(bytes.data() + i, bytes.data() + n, decoded);
        if (IsTerminalControl(cp)) {
            AppendCodePointEscape(out, cp);  // a C1 control, a bidirectional control
        } else {
            out.append(bytes.data() + i, decoded);
        }
        i += decoded;
    }
}

}  // namespace

bool IsTerminalControl(char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return true;
    // Invisible marks, embeddings, overrides and isolates that reorder what a
    // terminal shows after them, and the separators that break its line.
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x2028 && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

void AppendEscapedName(std::string& out, std::string_view bytes) {
    AppendEscaped(out, bytes, true);
}

void AppendEscapedText(std::string& out, std::string_view utf8) {
    AppendEscaped(out, utf8, false);
}

}  // namespace cli
