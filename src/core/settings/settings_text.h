// The text of Deltro.cfg: the record written as key=value lines and history
// lists, and such a text read back into the record. No files are touched here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/settings/settings_record.h"

namespace settings {

/// The first line of every settings file.
inline constexpr std::string_view SettingsMagic = "QSCONFIG";

enum class SettingsTextResult {
    notSettingsFile,  ///< the first eight bytes are not "QSCONFIG"; nothing was changed
    read,             ///< every line was read; SettingsLoaded is 1
    oldVersion,       ///< reading stopped at a format version below 2; SettingsLoaded is 0
};

/// Reads a whole settings text into `config`. Lines end in LF or CR LF; the
/// last may have no end. Unknown keys and lines without '=' are skipped. A
/// line with fewer fields than its key needs sets the fields it has; a history
/// whose count exceeds the lines that follow takes the lines there are, and
/// keeps at most 99 999 entries. Lines of any length are read whole. Does not
/// rebuild the brushes.
SettingsTextResult ApplySettingsText(CQsConfig& config, std::string_view text);

/// The whole settings file for `config`, every line ending in CR LF. The same
/// record always gives the same bytes. A history is written with at most
/// SaveCount entries, the first ones.
std::string FormatSettingsText(const CQsConfig& config);

/// A number as the reader takes it: leading blanks skipped, an optional sign,
/// the digits up to the first other character; 0 without digits; a value
/// beyond the 32-bit range becomes the nearest 32-bit value.
std::int32_t ParseSettingsNumber(std::string_view text);

}  // namespace settings
