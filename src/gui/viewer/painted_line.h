// One line as the line painter draws it: its text, the bytes the colouriser
// reads, and where each character lies in both.
#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace viewer {

/// A line of characters. Windows-1252 lines have one character per byte and
/// per place of the text; a UTF-8 line's characters take one to four bytes
/// and, beyond U+FFFF, two places of the text (a surrogate pair). Columns,
/// selections and marks count characters.
class PaintedLine {
public:
    PaintedLine() = default;
    /// Windows-1252 bytes, one character each.
    static PaintedLine FromAnsi(std::string bytes);
    /// UTF-8 bytes by text::DecodeUtf8's rule: a byte that is not valid UTF-8
    /// is one character, its Windows-1252 character.
    static PaintedLine FromUtf8(std::string bytes);
    /// `bytes` as the encoding of its file keeps it: UTF-8 with `utf8`.
    static PaintedLine From(std::string bytes, bool utf8) {
        return utf8 ? FromUtf8(std::move(bytes)) : FromAnsi(std::move(bytes));
    }

    const QString& Text() const { return text_; }
    /// Changes the text's characters in place, each within its own places
    /// (e.g. control characters into blanks).
    QString& EditText() { return text_; }
    const std::string& Bytes() const { return bytes_; }
    qsizetype Characters() const;
    /// The place in Text() where `character` begins, clamped to
    /// [0, Characters()] (Characters() gives Text().size()).
    qsizetype TextPlace(qsizetype character) const;
    /// The first character that begins at or after byte `byte` of Bytes().
    qsizetype CharacterAtByte(std::size_t byte) const;
    /// The text of characters [first, last).
    QString Mid(qsizetype first, qsizetype last) const;

private:
    QString text_;
    std::string bytes_;
    // UTF-8 only, one entry per character and one at the end: where it
    // begins in text_ and in bytes_. Empty for one character per byte.
    std::vector<qsizetype> textPlaces_;
    std::vector<std::size_t> bytePlaces_;
};

}  // namespace viewer
