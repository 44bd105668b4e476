// ReadSettings, WriteSettings and the places of Deltro.cfg.
#include "core/settings/settings_file.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "core/settings/settings_text.h"
#include "platform/paths.h"
#include "platform/replacing_file.h"
#include "platform/whole_file.h"

namespace settings {

namespace {

// A settings file holds a few kilobytes; anything beyond this is no settings
// file of ours and is not read into memory.
constexpr std::size_t MaxSettingsFileSize = 64 * 1024 * 1024;  // bytes

// Distance from the desktop's far edge of a corner moved back onto it.
constexpr std::int64_t OnScreenMargin = 300;  // pixels

std::string WithSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

std::string InFolder(const std::string& folder, std::string_view name) {
    return WithSlash(folder) + std::string(name);
}

void Report(const ReportMessage& report, std::string_view message) {
    if (report) report(std::string(message));
}

// Moves one coordinate of a corner that lies off the desktop back onto it.
std::int32_t OntoDesktop(std::int32_t value, std::int32_t first, std::int32_t end) {
    if (value < first) return first;
    if (value >= end) {
        return static_cast<std::int32_t>(
            std::max<std::int64_t>(first, std::int64_t{end} - OnScreenMargin));
    }
    return value;
}

}  // namespace

SettingsLocations DefaultSettingsLocations() {
    return {WithSlash(platform::CurrentFolder()), platform::UserDataFolder(),
            platform::DataFolder()};
}

std::string SettingsFileToRead(const SettingsLocations& locations) {
    for (const std::string* folder :
         {&locations.currentFolder, &locations.userFolder, &locations.programFolder}) {
        if (folder->empty()) continue;
        const std::string path = InFolder(*folder, SettingsFileName);
        if (platform::FileExists(path)) return path;
    }
    return {};
}

std::string SettingsFileToWrite(const CQsConfig& config, const SettingsLocations& locations) {
    return InFolder(config.SaveActDir() != 0 ? locations.currentFolder : locations.userFolder,
                    SettingsFileName);
}

void ReadSettings(CQsConfig& config, const Rect& desktop, const ReportMessage& report) {
    ReadSettings(config, DefaultSettingsLocations(), desktop, report);
}

void ReadSettings(CQsConfig& config, const SettingsLocations& locations, const Rect& desktop,
                  const ReportMessage& report) {
    const std::string path = SettingsFileToRead(locations);
    if (path.empty()) return;
    std::string contents;
    if (!platform::ReadWholeFile(path, contents, MaxSettingsFileSize)) {
        Report(report, CannotOpenMessage);
        CheckMainWndOnScreen(config, desktop);
        config.RebuildBrushes();
        return;
    }
    ReadSettingsFromText(config, contents, desktop, report);
}

void ReadSettingsFromText(CQsConfig& config, std::string_view text, const Rect& desktop,
                          const ReportMessage& report) {
    try {
        if (ApplySettingsText(config, text) == SettingsTextResult::notSettingsFile) {
            Report(report, NotSettingsFileMessage);
        }
    } catch (const std::bad_alloc&) {
        // Reading failed part of the way; what was read stays.
        Report(report, CannotOpenMessage);
    }
    CheckMainWndOnScreen(config, desktop);
    config.RebuildBrushes();
}

bool WriteSettings(const CQsConfig& config, const ReportMessage& report) {
    return WriteSettings(config, DefaultSettingsLocations(), report);
}

bool WriteSettings(const CQsConfig& config, const SettingsLocations& locations,
                   const ReportMessage& report) {
    // The per-user folder may not exist before the first write. When it
    // cannot be made, the write below fails and reports why.
    if (config.SaveActDir() == 0) platform::MakeFolders(locations.userFolder);
    platform::FileErrorCause cause = platform::FileErrorCause::generic;
    try {
        cause = platform::ReplaceFileContents(SettingsFileToWrite(config, locations),
                                              FormatSettingsText(config));
    } catch (const std::bad_alloc&) {
        // No memory for the text: nothing was written, the old file stays.
    }
    if (cause == platform::FileErrorCause::none) return true;
    Report(report, WriteErrorMessage(cause));
    return false;
}

std::string_view WriteErrorMessage(platform::FileErrorCause cause) {
    using platform::FileErrorCause;
    switch (cause) {
        case FileErrorCause::badPath: return "Path Invalid for qs.config !";
        case FileErrorCause::generic: return "Unspecified error during writing qs.config ! ";
        case FileErrorCause::fileNotFound: return "File not found  during writing qs.config ! ";
        case FileErrorCause::tooManyOpenFiles:
            return "Too many open files during writing qs.config ! ";
        case FileErrorCause::accessDenied: return "Access denied during writing qs.config ! ";
        case FileErrorCause::invalidFile: return "Invalid File handle used !";
        case FileErrorCause::diskFull: return "Disk Full !";
        case FileErrorCause::none: break;
    }
    return "Error during writing qs.config !";
}

void CheckMainWndOnScreen(CQsConfig& config, const Rect& desktop) {
    Rect main = config.MainWnd();
    const bool onDesktop = main.left >= desktop.left && main.left < desktop.right &&
                           main.top >= desktop.top && main.top < desktop.bottom;
    if (onDesktop) return;
    main.left = OntoDesktop(main.left, desktop.left, desktop.right);
    main.top = OntoDesktop(main.top, desktop.top, desktop.bottom);
    config.SetMainWnd(main);
}

}  // namespace settings
