// File-name bytes as Qt text: a form that turns back into the same bytes for
// fields whose text becomes a path, and a readable form for lists.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace gui {

/// `bytes` as field text that FieldTextFileName turns back into the same
/// bytes: UTF-8 as its characters, a byte that is not valid UTF-8 as a lone
/// surrogate (shown as a replacement mark). Newlines stay newlines.
QString FileNameFieldText(std::string_view bytes);

/// The file-name bytes of a field's text (the inverse of FileNameFieldText;
/// typed text becomes UTF-8).
std::string FieldTextFileName(const QString& text);

/// `bytes` for a list row: UTF-8, a byte that is not valid UTF-8 as its
/// Windows-1252 character, and control characters (a newline, a tab) as
/// their visible control pictures, so that a name always shows on one line.
QString FileNameDisplayText(std::string_view bytes);

}  // namespace gui
