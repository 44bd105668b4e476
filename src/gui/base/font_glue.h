// LogFont <-> QFont: the settings record's font descriptions as the windows draw them.
#pragma once

#include <QFont>

#include "core/settings/log_font.h"

class QWidget;

namespace gui {

/// What a font is for. The viewer's font asks for a fixed-pitch face, so that a
/// face Linux lacks ("Courier New") is replaced by a monospaced look-alike.
enum class FontUse { List, Viewer };

/// The QFont of a description. A negative height is the character height in
/// pixels (the QFont's pixel size); a positive one is the cell height, met by the
/// largest pixel size whose line height does not exceed it; 0 keeps the default
/// size. Either height is first bounded to 1..400 pixels, so that any number a
/// settings file holds gives a font that draws. Weight 0 keeps the default
/// weight, 1..1000 are used as they are. The face name is kept as the requested
/// family, even when fontconfig substitutes another. The description itself
/// is not changed.
QFont ToQFont(const settings::LogFont& font, FontUse use = FontUse::List);

/// The description of a QFont (for instance one chosen in the font dialog). Its
/// height is the negative character height in pixels, unless `base`'s height
/// already gives this size; the fields a QFont does not carry (width,
/// escapement, orientation, character set, precisions, pitch and family) and a
/// quality that draws the same come from `base`. `use` is the use `base` is drawn for.
settings::LogFont FromQFont(const QFont& font, const settings::LogFont& base = {},
                            FontUse use = FontUse::List);

/// Runs Qt's own font dialog over `owner`, opened on the face, style and size
/// that `font` is drawn in: for a requested face the system lacks ("Courier
/// New"), the face fontconfig draws instead, as QFontInfo reports it, rather
/// than Qt's default face. True when it ends with OK; `font` then holds the
/// font chosen, and is left exactly as it was when the choice in the dialog
/// was not changed. Cancel leaves `font` as it is.
bool RunFontDialog(QWidget* owner, QFont& font);

/// RunFontDialog on the font `font` describes for `use`. After OK `font` is
/// the description of the font chosen (FromQFont over the old description);
/// OK without a change keeps the description as it was, face name and all.
bool ChooseFont(QWidget* owner, settings::LogFont& font, FontUse use = FontUse::List);

}  // namespace gui
