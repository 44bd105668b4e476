// Files whose hits lie at chosen bytes of a long line, in single-byte text,
// UTF-8 and UTF-16, and the columns those hits have in their line: the engine,
// the tool's outputs and the hit list are all checked against this table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

enum class ColumnText { singleByte, utf8, utf16 };

struct ColumnCase {
    ColumnText kind;
    /// Bytes of the line before its first "needle", as the scanner keeps the
    /// text: the file's bytes, for UTF-16 the UTF-8 made from them. The kept
    /// text reaches back 255 of them; 40000 and 70000 lie beyond a block.
    std::size_t bytesBefore;
};

inline std::vector<ColumnCase> ColumnCases() {
    std::vector<ColumnCase> cases;
    for (const ColumnText kind : {ColumnText::singleByte, ColumnText::utf8, ColumnText::utf16}) {
        for (const std::size_t bytes : {0, 254, 255, 256, 1000, 40000, 70000})
            cases.push_back({kind, bytes});
    }
    return cases;
}

inline std::string ColumnCaseName(const ColumnCase& c) {
    const char* kind = c.kind == ColumnText::singleByte ? "single"
                       : c.kind == ColumnText::utf8     ? "utf8"
                                                        : "utf16";
    return std::string(kind) + "-" + std::to_string(c.bytesBefore) + ".txt";
}

namespace column_detail {

// `bytes` bytes of text: 'x' each in single-byte text; else "ä" (two bytes
// of UTF-8) each, and one 'x' for an odd count. Appended as UTF-8 and as
// UTF-16 LE; returns its characters.
inline std::size_t AppendRun(std::string& utf8, std::string& utf16, std::size_t bytes,
                             ColumnText kind) {
    if (kind == ColumnText::singleByte) {
        utf8.append(bytes, 'x');
        return bytes;
    }
    for (std::size_t i = 0; i < bytes / 2; ++i) {
        utf8 += "\xC3\xA4";
        utf16 += std::string("\xE4\0", 2);
    }
    if (bytes % 2 != 0) {
        utf8 += 'x';
        utf16 += std::string("x\0", 2);
    }
    return bytes / 2 + bytes % 2;
}

inline void AppendAscii(std::string& utf8, std::string& utf16, const std::string& text) {
    utf8 += text;
    for (const char c : text) utf16 += std::string{c, '\0'};
}

}  // namespace column_detail

/// The file: a first line ("ä" in it for Unicode, so that the automatic
/// choice reads it as UTF-8), then line 2: bytesBefore bytes, "needle", 300
/// more bytes, "needle" again and a line feed.
inline std::string ColumnCaseBytes(const ColumnCase& c) {
    using namespace column_detail;
    std::string utf8;
    std::string utf16 = "\xFF\xFE";
    AppendAscii(utf8, utf16, "first ");
    AppendRun(utf8, utf16, 2, c.kind);
    AppendAscii(utf8, utf16, " line\n");
    AppendRun(utf8, utf16, c.bytesBefore, c.kind);
    AppendAscii(utf8, utf16, "needle");
    AppendRun(utf8, utf16, 300, c.kind);
    AppendAscii(utf8, utf16, "needle\n");
    return c.kind == ColumnText::utf16 ? utf16 : utf8;
}

/// The columns of the two hits in line 2, counted from 1 in characters.
inline std::array<std::int64_t, 2> ColumnCaseColumns(const ColumnCase& c) {
    using namespace column_detail;
    std::string unused;
    std::string unused16;
    const auto first =
        static_cast<std::int64_t>(AppendRun(unused, unused16, c.bytesBefore, c.kind));
    const auto between = static_cast<std::int64_t>(AppendRun(unused, unused16, 300, c.kind));
    return {first + 1, first + 6 + between + 1};
}

}  // namespace testing_support
