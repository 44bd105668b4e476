// Resource numbers of the button icons and the compiled-in pictures they name.
#include "gui/base/icons.h"

#include <array>

// The icons live in a resource file compiled into this static library; a
// program that links it must register them once before the first lookup.
static void RegisterIconResources() {
    // Q_INIT_RESOURCE declares a function in the scope where it stands, so it has to be used
    // outside any namespace; inside gui the linker would look for the wrong name.
    Q_INIT_RESOURCE(icons);
}

namespace gui {

namespace {

struct IconFile {
    int number;
    const char* name;
};

// The array size is written out and must grow with the list. More entries than 35 do not compile,
// while fewer would leave zeroed entries with number 0 and a null name.
constexpr std::array<IconFile, 35> Files{{
    {IconSave, "save"},
    {IconSaveDisabled, "save_disabled"},
    {IconPrint, "print"},
    {IconPrintDisabled, "print_disabled"},
    {IconCopy, "copy"},
    {IconCopyDisabled, "copy_disabled"},
    {IconMarkAll, "mark_all"},
    {IconMarkAllDisabled, "mark_all_disabled"},
    {IconAbort, "abort"},
    {IconAbortDisabled, "abort_disabled"},
    {IconMaximize, "maximize"},
    {WindowButtonIcon(1), "window_1"},
    {WindowButtonIcon(2), "window_2"},
    {WindowButtonIcon(3), "window_3"},
    {WindowButtonIcon(4), "window_4"},
    {WindowButtonIcon(5), "window_5"},
    {WindowButtonIcon(6), "window_6"},
    {WindowButtonIcon(7), "window_7"},
    {WindowButtonIcon(8), "window_8"},
    {WindowButtonIcon(9), "window_9"},
    {WindowButtonDisabledIcon(1), "window_1_disabled"},
    {WindowButtonDisabledIcon(2), "window_2_disabled"},
    {WindowButtonDisabledIcon(3), "window_3_disabled"},
    {WindowButtonDisabledIcon(4), "window_4_disabled"},
    {WindowButtonDisabledIcon(5), "window_5_disabled"},
    {WindowButtonDisabledIcon(6), "window_6_disabled"},
    {WindowButtonDisabledIcon(7), "window_7_disabled"},
    {WindowButtonDisabledIcon(8), "window_8_disabled"},
    {WindowButtonDisabledIcon(9), "window_9_disabled"},
    {IconOpenFolder, "folder_open"},
    {IconClosedFolder, "folder_closed"},
    {IconRemovableDrive, "drive_removable"},
    {IconFixedDrive, "drive_fixed"},
    {IconNetworkDrive, "drive_network"},
    {IconCdRomDrive, "drive_cdrom"},
}};

void EnsureRegistered() {
    // The initialiser of a local static runs once, at the first call, so later lookups skip the
    // registration. The value itself carries no meaning.
    static const bool registered = [] {
        RegisterIconResources();
        return true;
    }();
    (void)registered;
}

}  // namespace

QString IconPath(int number) {
    // The first entry with the number wins, so a number should appear only once in the table.
    for (const IconFile& file : Files) {
        if (file.number == number) {
            // Number 1169 gives ":/icons/copy.png", and window button 3, number 1183, gives
            // ":/icons/window_3.png".
            return QStringLiteral(":/icons/%1.png").arg(QLatin1String(file.name));
        }
    }
    return {};
}

QPixmap IconPixmap(int number) {
    // This must come before the pixmap is loaded, as the path leads nowhere until the resources
    // are registered. IconPath only builds text and does not register them itself.
    EnsureRegistered();
    const QString path = IconPath(number);
    // An unknown number ends here with a null pixmap, without an attempt to load a file.
    if (path.isEmpty()) return {};
    return QPixmap(path);
}

}  // namespace gui
