// Single-byte text services: Windows-1252 and code page 850 tables, UTF-8 conversions.
#include "platform/text_codec.h"

#include <array>
#include <cstring>

namespace platform {
namespace {

// Code points of Windows-1252 bytes 0x80-0x9F; the five unassigned bytes keep
// their C1 value so that decoding never loses a byte.
// clang-format off
constexpr std::array<char16_t, 32> kAnsiHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 0x98
};
// clang-format on

constexpr char32_t CodePointOfAnsi(unsigned char byte) {
    if (byte >= 0x80 && byte < 0xA0) return kAnsiHigh[byte - 0x80];
    return byte;
}

// The Windows-1252 byte for `cp`, or 0 when Windows-1252 has no such character.
constexpr unsigned char AnsiOfCodePoint(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<unsigned char>(cp);
    for (std::size_t i = 0; i < kAnsiHigh.size(); ++i) {
        if (kAnsiHigh[i] == cp) return static_cast<unsigned char>(0x80 + i);
    }
    return 0;
}

constexpr std::array<unsigned char, 256> MakeLowerAnsiTable() {
    std::array<unsigned char, 256> table{};
    for (int b = 0; b < 256; ++b) table[b] = static_cast<unsigned char>(b);
    for (int b = 'A'; b <= 'Z'; ++b) table[b] = static_cast<unsigned char>(b + 0x20);
    for (int b = 0xC0; b <= 0xDE; ++b) {
        if (b != 0xD7) table[b] = static_cast<unsigned char>(b + 0x20);  // 0xD7 is ×
    }
    table[0x8A] = 0x9A;  // Š
    table[0x8C] = 0x9C;  // Œ
    table[0x8E] = 0x9E;  // Ž
    table[0x9F] = 0xFF;  // Ÿ
    return table;
}

constexpr auto kLowerAnsi = MakeLowerAnsiTable();

// Code page 850 bytes 0x80-0xFF as Unicode code points.
// clang-format off
constexpr std::array<char16_t, 128> kOem850 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 0x80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 0x88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 0x90
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,  // 0x98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 0xA0
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // 0xA8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,  // 0xB0
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,  // 0xB8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,  // 0xC0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,  // 0xC8
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,  // 0xD0
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,  // 0xD8
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,  // 0xE0
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,  // 0xE8
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,  // 0xF0
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,  // 0xF8
};
// clang-format on

// Stand-in for a code page 850 character that Windows-1252 lacks, so that text
// drawn with box lines stays readable and searchable.
constexpr unsigned char OemLookAlike(char32_t cp) {
    switch (cp) {
        case 0x0131:  // dotless i
            return 'i';
        case 0x2017:  // double low line
            return '_';
        case 0x2500:  // single and double horizontal lines
        case 0x2550: return '-';
        case 0x2502:  // single and double vertical lines
        case 0x2551: return '|';
        default: break;
    }
    if (cp > 0x2500 && cp <= 0x257F) return '+';  // corners and junctions
    return '?';                                   // shades and blocks
}

constexpr std::array<unsigned char, 256> MakeOemToAnsiTable() {
    std::array<unsigned char, 256> table{};
    for (int b = 0; b < 128; ++b) table[b] = static_cast<unsigned char>(b);
    for (int b = 128; b < 256; ++b) {
        const char32_t cp = kOem850[b - 128];
        const unsigned char ansi = AnsiOfCodePoint(cp);
        table[b] = ansi != 0 ? ansi : OemLookAlike(cp);
    }
    return table;
}

constexpr auto kOemToAnsi = MakeOemToAnsiTable();

constexpr bool OemHighBytesArePrintable() {
    for (int b = 128; b < 256; ++b) {
        if (kOemToAnsi[b] < 0x20 || kOemToAnsi[b] == 0x7F) return false;
    }
    return true;
}
// A converted OEM file must not gain line breaks, tabs or NULs.
static_assert(OemHighBytesArePrintable());

// UTF-8 form of each Windows-1252 byte; at most three bytes (U+20AC).
struct Utf8Form {
    char bytes[3];
    unsigned char length;
};

constexpr Utf8Form EncodeUtf8Form(char32_t cp) {
    Utf8Form form{};
    if (cp < 0x80) {
        form.bytes[0] = static_cast<char>(cp);
        form.length = 1;
    } else if (cp < 0x800) {
        form.bytes[0] = static_cast<char>(0xC0 | (cp >> 6));
        form.bytes[1] = static_cast<char>(0x80 | (cp & 0x3F));
        form.length = 2;
    } else {
        form.bytes[0] = static_cast<char>(0xE0 | (cp >> 12));
        form.bytes[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        form.bytes[2] = static_cast<char>(0x80 | (cp & 0x3F));
        form.length = 3;
    }
    return form;
}

constexpr std::array<Utf8Form, 256> MakeAnsiUtf8Table() {
    std::array<Utf8Form, 256> table{};
    for (int b = 0; b < 256; ++b) {
        table[b] = EncodeUtf8Form(CodePointOfAnsi(static_cast<unsigned char>(b)));
    }
    return table;
}

constexpr auto kAnsiUtf8 = MakeAnsiUtf8Table();

const unsigned char* Bytes(std::string_view text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

// Length of the run of ASCII bytes at the start of p, eight bytes at a time.
std::size_t AsciiRun(const unsigned char* p, std::size_t n) {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, 8);
        if (word & 0x8080808080808080ULL) break;
    }
    while (i < n && p[i] < 0x80) ++i;
    return i;
}

// Length (1-4) of the well-formed UTF-8 sequence at p, storing its code point,
// or 0 when p[0] does not start one. Overlong forms, surrogates and values
// above U+10FFFF are not well-formed.
std::size_t DecodeUtf8(const unsigned char* p, std::size_t n, char32_t& cp) {
    const unsigned char b = p[0];
    if (b < 0x80) {
        cp = b;
        return 1;
    }
    auto is_tail = [](unsigned char c) { return (c & 0xC0) == 0x80; };
    if (b < 0xC2) return 0;  // stray continuation byte, or overlong two-byte lead
    if (b < 0xE0) {
        if (n < 2 || !is_tail(p[1])) return 0;
        cp = (char32_t{b & 0x1Fu} << 6) | (p[1] & 0x3Fu);
        return 2;
    }
    if (b < 0xF0) {
        // The second byte's range excludes overlong forms (E0) and surrogates (ED).
        const unsigned char lo = b == 0xE0 ? 0xA0 : 0x80;
        const unsigned char hi = b == 0xED ? 0x9F : 0xBF;
        if (n < 3 || p[1] < lo || p[1] > hi || !is_tail(p[2])) return 0;
        cp = (char32_t{b & 0x0Fu} << 12) | (char32_t{p[1] & 0x3Fu} << 6) | (p[2] & 0x3Fu);
        return 3;
    }
    if (b < 0xF5) {
        // Likewise for overlong forms (F0) and values above U+10FFFF (F4).
        const unsigned char lo = b == 0xF0 ? 0x90 : 0x80;
        const unsigned char hi = b == 0xF4 ? 0x8F : 0xBF;
        if (n < 4 || p[1] < lo || p[1] > hi || !is_tail(p[2]) || !is_tail(p[3])) return 0;
        cp = (char32_t{b & 0x07u} << 18) | (char32_t{p[1] & 0x3Fu} << 12) |
             (char32_t{p[2] & 0x3Fu} << 6) | (p[3] & 0x3Fu);
        return 4;
    }
    return 0;
}

void AppendAnsiAsUtf8(std::string& out, unsigned char byte) {
    const Utf8Form& form = kAnsiUtf8[byte];
    out.append(form.bytes, form.length);
}

// Simple lower-case mapping for the scripts file names commonly use.
char32_t LowerCodePoint(char32_t cp) {
    if (cp >= 0xC0 && cp <= 0xDE) return cp == 0xD7 ? cp : cp + 0x20;  // keep ×
    if (cp >= 0x100 && cp <= 0x17F) {
        switch (cp) {
            case 0x130: return U'i';  // İ; the simple mapping drops the dot
            case 0x138: return cp;    // ĸ has no capital
            case 0x178: return 0xFF;  // Ÿ
            default: break;
        }
        // Latin Extended-A pairs capital and small letter; the pairing flips to
        // odd capitals in two stretches (Ĺ-ň and Ź-ž). The unpaired ı, ŉ and ſ
        // sit on odd places outside those stretches, so they count as small.
        const bool odd_capitals = (cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E);
        const bool capital = odd_capitals ? (cp & 1) != 0 : (cp & 1) == 0;
        return capital ? cp + 1 : cp;
    }
    if (cp >= 0x386 && cp <= 0x3A9) {
        if (cp >= 0x391) return cp == 0x3A2 ? cp : cp + 0x20;  // U+03A2 is unassigned
        switch (cp) {
            case 0x386: return 0x3AC;  // Ά
            case 0x388: return 0x3AD;  // Έ
            case 0x389: return 0x3AE;  // Ή
            case 0x38A: return 0x3AF;  // Ί
            case 0x38C: return 0x3CC;  // Ό
            case 0x38E: return 0x3CD;  // Ύ
            case 0x38F: return 0x3CE;  // Ώ
            default: return cp;
        }
    }
    if (cp >= 0x410 && cp <= 0x42F) return cp + 0x20;
    if (cp >= 0x400 && cp <= 0x40F) return cp + 0x50;  // Ѐ-Џ
    return cp;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

unsigned char LowerAnsi(unsigned char byte) {
    return kLowerAnsi[byte];
}

const unsigned char* LowerAnsiTable() {
    return kLowerAnsi.data();
}

std::string LowerAnsi(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(kLowerAnsi[static_cast<unsigned char>(c)]);
    return out;
}

unsigned char OemToAnsi(unsigned char byte) {
    return kOemToAnsi[byte];
}

const unsigned char* OemToAnsiTable() {
    return kOemToAnsi.data();
}

char32_t AnsiToCodePoint(unsigned char byte) {
    return CodePointOfAnsi(byte);
}

bool AnsiByteOf(char32_t cp, unsigned char& byte) {
    byte = AnsiOfCodePoint(cp);
    return byte != 0 || cp == 0;
}

std::string AnsiToUtf8(std::string_view bytes) {
    const unsigned char* p = Bytes(bytes);
    const std::size_t n = bytes.size();
    std::size_t i = AsciiRun(p, n);
    if (i == n) return std::string(bytes);

    // Room for the worst case (three bytes each) avoids growth checks per byte.
    std::string out;
    out.resize(i + (n - i) * 3);
    char* o = out.data();
    std::memcpy(o, p, i);
    o += i;
    while (i < n) {
        if (p[i] < 0x80) {
            const std::size_t run = AsciiRun(p + i, n - i);
            std::memcpy(o, p + i, run);
            o += run;
            i += run;
            continue;
        }
        const Utf8Form& form = kAnsiUtf8[p[i++]];
        o[0] = form.bytes[0];
        o[1] = form.bytes[1];
        o[2] = form.bytes[2];
        o += form.length;
    }
    out.resize(static_cast<std::size_t>(o - out.data()));
    return out;
}

std::string Utf8ToAnsi(std::string_view utf8) {
    const unsigned char* p = Bytes(utf8);
    const std::size_t n = utf8.size();
    std::size_t i = AsciiRun(p, n);
    std::string out(utf8.substr(0, i));
    out.reserve(n);
    while (i < n) {
        char32_t cp = 0;
        const std::size_t length = DecodeUtf8(p + i, n - i, cp);
        if (length == 0) {
            out += static_cast<char>(p[i++]);  // stands for itself
            continue;
        }
        const unsigned char ansi = AnsiOfCodePoint(cp);
        out += (ansi != 0 || cp == 0) ? static_cast<char>(ansi) : '?';
        i += length;
    }
    return out;
}

void AppendLenientUtf8(std::string& out, std::string_view bytes) {
    const unsigned char* p = Bytes(bytes);
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        // Runs of ASCII and of well-formed sequences go out in one piece.
        std::size_t end = i;
        while (end < n) {
            if (p[end] < 0x80) {
                end += AsciiRun(p + end, n - end);
                continue;
            }
            char32_t cp = 0;
            const std::size_t length = DecodeUtf8(p + end, n - end, cp);
            if (length == 0) break;
            end += length;
        }
        out.append(bytes.data() + i, end - i);
        i = end;
        if (i < n) AppendAnsiAsUtf8(out, p[i++]);
    }
}

std::string LenientUtf8(std::string_view bytes) {
    const unsigned char* p = Bytes(bytes);
    const std::size_t n = bytes.size();

    // Most input is already valid: find the first bad byte before copying anything.
    std::size_t i = 0;
    while (i < n) {
        if (p[i] < 0x80) {
            i += AsciiRun(p + i, n - i);
            continue;
        }
        char32_t cp = 0;
        const std::size_t length = DecodeUtf8(p + i, n - i, cp);
        if (length == 0) break;
        i += length;
    }
    if (i == n) return std::string(bytes);

    std::string out(bytes.substr(0, i));
    out.reserve(n + (n - i) * 2);
    while (i < n) {
        char32_t cp = 0;
        const std::size_t length = DecodeUtf8(p + i, n - i, cp);
        if (length == 0) {
            AppendAnsiAsUtf8(out, p[i++]);
        } else {
            out.append(bytes.data() + i, length);
            i += length;
        }
    }
    return out;
}

std::string LowerFileName(std::string_view name) {
    const unsigned char* p = Bytes(name);
    const std::size_t n = name.size();
    std::string out;
    out.reserve(n);
    std::size_t i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            out += static_cast<char>(b >= 'A' && b <= 'Z' ? b + 0x20 : b);
            ++i;
            continue;
        }
        char32_t cp = 0;
        const std::size_t length = DecodeUtf8(p + i, n - i, cp);
        if (length == 0) {
            out += static_cast<char>(b);  // keep the raw byte; it is not a letter we know
            ++i;
            continue;
        }
        const char32_t lower = LowerCodePoint(cp);
        if (lower == cp) {
            out.append(name.data() + i, length);
        } else {
            AppendUtf8(out, lower);
        }
        i += length;
    }
    return out;
}

void AppendAnsiCharAsUtf8(std::string& out, unsigned char byte) {
    AppendAnsiAsUtf8(out, byte);
}

std::u16string FileNameToUtf16(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::u16string out;
    out.reserve(n);
    for (std::size_t i = 0; i < n;) {
        char32_t cp = 0;
        const std::size_t length = DecodeUtf8(p + i, n - i, cp);
        if (length == 0) {
            out += static_cast<char16_t>(0xDC00 + p[i]);
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i += length;
    }
    return out;
}

std::string Utf16ToFileName(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (unit >= 0xDC80 && unit <= 0xDCFF) {
            out += static_cast<char>(unit - 0xDC00);
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            out += '?';
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

}  // namespace platform
