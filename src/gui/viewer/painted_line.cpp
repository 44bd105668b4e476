// A painted line and the places of its characters.
#include "gui/viewer/painted_line.h"

#include <algorithm>

#include "core/base/unicode_text.h"
#include "gui/base/list_paint.h"

namespace viewer {

// Holds a line both as text to draw and as the bytes it came from, and converts between
// characters, text places and byte places. One-byte lines leave both place tables empty, which the
// lookups take to mean that all three numbers agree. UTF-8 lines fill the tables while decoding,
// with a closing entry for the end of the line.
PaintedLine PaintedLine::FromAnsi(std::string bytes) {
    PaintedLine line;
    line.text_ = results::DecodeAnsi(bytes);
    line.bytes_ = std::move(bytes);
    return line;
}

// For the bytes of an a, a character beyond U+FFFF and a b, textPlaces_ becomes 0, 1, 3, 4 and
// bytePlaces_ 0, 1, 5, 6: three characters, four entries.
PaintedLine PaintedLine::FromUtf8(std::string bytes) {
    PaintedLine line;
    line.text_.reserve(static_cast<qsizetype>(bytes.size()));
    line.textPlaces_.reserve(bytes.size() + 1);
    line.bytePlaces_.reserve(bytes.size() + 1);
    const char* const begin = bytes.data();
    const char* const end = begin + bytes.size();
    for (const char* at = begin; at < end;) {
        line.textPlaces_.push_back(line.text_.size());
        line.bytePlaces_.push_back(static_cast<std::size_t>(at - begin));
        std::size_t length = 0;
        const char32_t c = text::DecodeUtf8(at, end, length);
        at += length;
        if (c >= 0x10000) {
            line.text_ += QChar(QChar::highSurrogate(c));
            line.text_ += QChar(QChar::lowSurrogate(c));
        } else {
            line.text_ += QChar(static_cast<char16_t>(c));
        }
    }
    line.textPlaces_.push_back(line.text_.size());
    line.bytePlaces_.push_back(bytes.size());
    line.bytes_ = std::move(bytes);
    return line;
}

qsizetype PaintedLine::Characters() const {
    return textPlaces_.empty() ? text_.size() : static_cast<qsizetype>(textPlaces_.size()) - 1;
}

qsizetype PaintedLine::TextPlace(qsizetype character) const {
    character = std::clamp<qsizetype>(character, 0, Characters());
    return textPlaces_.empty() ? character : textPlaces_[static_cast<std::size_t>(character)];
}

qsizetype PaintedLine::CharacterAtByte(std::size_t byte) const {
    if (bytePlaces_.empty()) return std::min(static_cast<qsizetype>(byte), text_.size());
    // A byte inside a character finds the next one: with places 0, 1, 3, 4, byte 2 gives character
    // 2.
    const auto at = std::lower_bound(bytePlaces_.begin(), bytePlaces_.end(), byte);
    return std::min<qsizetype>(at - bytePlaces_.begin(), Characters());
}

QString PaintedLine::Mid(qsizetype first, qsizetype last) const {
    const qsizetype from = TextPlace(first);
    // QString::mid reads a negative length as "to the end", so a reversed range is cut to nothing.
    return text_.mid(from, std::max<qsizetype>(TextPlace(last) - from, 0));
}

}  // namespace viewer
