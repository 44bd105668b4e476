// Conversions of file-name bytes to the text of fields and lists.
#include "gui/base/file_name_text.h"

#include "platform/text_codec.h"

namespace gui {

QString FileNameFieldText(std::string_view bytes) {
    const std::u16string text = platform::FileNameToUtf16(bytes);
    // This constructor copies the characters, so the result does not depend on the local string.
    // Passing the length keeps lone surrogates and embedded nulls as they are.
    return QString(reinterpret_cast<const QChar*>(text.data()),
                   static_cast<qsizetype>(text.size()));
}

std::string FieldTextFileName(const QString& text) {
    return platform::Utf16ToFileName(std::u16string_view(
        reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())));
}

QString FileNameDisplayText(std::string_view bytes) {
    const std::string utf8 = platform::LenientUtf8(bytes);
    QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    // Each replacement is one UTF-16 unit for one, so the text keeps its length and can be changed
    // in place.
    for (QChar& c : text) {
        if (c.unicode() < 0x20) {
            // The control pictures lie in the same order as the control codes: a newline, 0x0A,
            // becomes 0x240A.
            c = QChar(0x2400 + c.unicode());
        } else if (c.unicode() == 0x7F) {
            // Delete lies outside the run below 0x20, so the offset does not fit it and its
            // picture is named directly.
            c = QChar(0x2421);
        }
    }
    return text;
}

}  // namespace gui
