// What the file list and the hit list paint with: slot colours and brushes,
// the fitting of a text into a column, and the decoding of texts.
#pragma once

#include <QBrush>
#include <QColor>
#include <QFontMetrics>
#include <QString>
#include <string_view>

#include "core/settings/settings_record.h"

class QPainter;

namespace results {

/// The brush of colour slot `slot` (see CQsConfig::SlotBrush).
QBrush SlotBrush(const settings::CQsConfig& config, int slot, bool focused);

/// The foreground colour of slot `slot`.
QColor SlotForeground(const settings::CQsConfig& config, int slot);

/// The text a right-aligned column of `columnWidth` pixels shows for `text`:
/// the text when it fits with 3 pixels to spare, else "..." when that fits
/// with 3 pixels to spare, else nothing.
QString FitColumnText(const QString& text, int columnWidth, const QFontMetrics& metrics);

/// Draws `text` with its top-left corner at (x, top), without clipping.
void DrawTextAt(QPainter& painter, const QFontMetrics& metrics, int x, int top,
                const QString& text);

/// Windows-1252 bytes as text, one character per byte.
QString DecodeAnsi(std::string_view bytes);

/// File-name bytes as text: UTF-8, a byte that is not valid UTF-8 shown as
/// its Windows-1252 character.
QString DecodeFileName(std::string_view bytes);

}  // namespace results
