// The program's pictures (16 x 16), known by their resource numbers: the
// result window's button icons and the directory picker's folders and drives.
#pragma once

#include <QPixmap>
#include <QString>

namespace gui {

inline constexpr int IconSize = 16;

// Tool buttons: normal and disabled icon of each.
inline constexpr int IconSave = 1163;
inline constexpr int IconSaveDisabled = 1164;
inline constexpr int IconPrint = 1166;
inline constexpr int IconPrintDisabled = 1167;
inline constexpr int IconCopy = 1169;
inline constexpr int IconCopyDisabled = 1170;
inline constexpr int IconMarkAll = 1172;
inline constexpr int IconMarkAllDisabled = 1173;
inline constexpr int IconAbort = 1175;
inline constexpr int IconAbortDisabled = 1176;
/// The maximise button has no disabled icon of its own (it is never disabled);
/// a grey form lies in the resources as ":/icons/maximize_disabled.png".
inline constexpr int IconMaximize = 1178;

/// Window button k (1..9): normal icon 1180 + k, disabled icon 1190 + k.
constexpr int WindowButtonIcon(int k) {
    return 1180 + k;
}
constexpr int WindowButtonDisabledIcon(int k) {
    return 1190 + k;
}

// The directory picker's pictures (app::PictureOpenFolder ... app::PictureCdRom).
inline constexpr int IconOpenFolder = 1129;
inline constexpr int IconClosedFolder = 1130;
inline constexpr int IconRemovableDrive = 1131;
inline constexpr int IconFixedDrive = 1132;
inline constexpr int IconNetworkDrive = 1133;
inline constexpr int IconCdRomDrive = 1134;

/// The resource path of icon `number` (":/icons/....png"), or an empty text
/// when the program has no icon of that number.
QString IconPath(int number);

/// Icon `number` as a 16 x 16 pixmap; a null pixmap when there is no such icon.
QPixmap IconPixmap(int number);

}  // namespace gui
