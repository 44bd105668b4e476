// Deltro.cfg on disk: where it is read from and written to, reading it into
// the record at start-up and writing the record at exit without ever
// leaving a half-written file.
#pragma once

#include <string>
#include <string_view>

#include "core/settings/settings_record.h"
#include "platform/file_system.h"

namespace settings {

inline constexpr std::string_view SettingsFileName = "Deltro.cfg";

inline constexpr std::string_view CannotOpenMessage = "Couldn't open Deltro.cfg!";
inline constexpr std::string_view NotSettingsFileMessage = "Deltro.cfgis no Deltrove-Config-File !";

/// The folders the settings file is looked for in, each ending in '/'.
struct SettingsLocations {
    std::string currentFolder;
    std::string userFolder;     ///< the per-user folder; created when first written
    std::string programFolder;  ///< the data folder that ships with the program
};

/// The process's current folder, the per-user folder and the program's data
/// folder (platform::DataFolder).
SettingsLocations DefaultSettingsLocations();

/// The file to read: Deltro.cfg in the current folder, else in the per-user
/// folder, else in the program folder; empty when there is none.
std::string SettingsFileToRead(const SettingsLocations& locations);

/// The file to write: in the current folder when SaveActDir is on, else in
/// the per-user folder.
std::string SettingsFileToWrite(const CQsConfig& config, const SettingsLocations& locations);

/// Fills the freshly built record from the settings file, if there is one.
/// Problems go to `report` with their message; the record keeps what it had.
/// `desktop` is the desktop rectangle the main form must start on.
void ReadSettings(CQsConfig& config, const Rect& desktop, const ReportMessage& report);
void ReadSettings(CQsConfig& config, const SettingsLocations& locations, const Rect& desktop,
                  const ReportMessage& report);

/// What ReadSettings does with the contents of a settings file once read:
/// applies them (a wrong first line reports NotSettingsFileMessage), then
/// CheckMainWndOnScreen and RebuildBrushes.
void ReadSettingsFromText(CQsConfig& config, std::string_view text, const Rect& desktop,
                          const ReportMessage& report);

/// Writes the record to its settings file. The new contents go to a fresh
/// file beside the old one, which replaces the old one only when written and
/// synced in full; on any failure the old file stays as it was, the message
/// of the failure's cause goes to `report`, and the result is false.
bool WriteSettings(const CQsConfig& config, const ReportMessage& report);
bool WriteSettings(const CQsConfig& config, const SettingsLocations& locations,
                   const ReportMessage& report);

/// The message shown when writing fails for `cause`.
std::string_view WriteErrorMessage(platform::FileErrorCause cause);

/// Keeps the main form's saved top-left corner on the desktop: when it lies
/// outside `desktop` (right and bottom edges outside), a coordinate before the
/// desktop moves to its first pixel and one at or beyond its far edge moves
/// 300 pixels in from that edge (not before the first pixel). Right and bottom
/// stay as they are.
void CheckMainWndOnScreen(CQsConfig& config, const Rect& desktop);

}  // namespace settings
