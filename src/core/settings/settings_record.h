// CQsConfig: the one settings record, with window places, colours, fonts,
// histories and search options, and the highlight rule sets it loads.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/base/colour_slots.h"
#include "core/base/text_encoding.h"
#include "core/settings/colour_palette.h"
#include "core/settings/log_font.h"
#include "core/viewer/hilight_rules.h"

namespace settings {

/// Sent to the main window when the viewer font changes (WM_USER + 104).
inline constexpr int WM_VIEWER_FONT = 1024 + 104;

/// A screen rectangle in pixels; right and bottom lie outside it.
struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    bool operator==(const Rect&) const = default;
};

/// The palette indices of one colour slot. Values read from a settings file
/// are kept as read, even outside 0..31; such an index paints as index 0.
struct SlotColors {
    std::int32_t foreground = 0;
    std::int32_t background = 0;

    bool operator==(const SlotColors&) const = default;
};

enum class SlotPart { foreground = 0, background = 1 };

/// A solid brush as the models know it: a draw colour that the windows turn
/// into a QBrush, resolving palette-relative colours through the palette.
struct SolidBrush {
    DrawColor color;

    bool operator==(const SolidBrush&) const = default;
};

enum class HistoryKind { FileName = 0, SearchText = 1, Dirs = 2 };
inline constexpr int HistoryKindCount = 3;

inline constexpr int ColumnCount = 8;

/// The application's main window as the record reaches it.
class MainWindowTarget {
public:
    virtual ~MainWindowTarget() = default;
    /// Handles `message` at once. For WM_VIEWER_FONT `font` is the new viewer
    /// font; while this runs the record still holds the old one.
    virtual void send(int message, const LogFont& font) = 0;
};

/// Receives a message for the user (UTF-8), shown as a message box by the application.
using ReportMessage = std::function<void(const std::string& message)>;

class CQsConfig {
public:
    /// Builds every default; the rule sets come from viewer::HilightFilePath(),
    /// and a problem reading them goes to `report`. `systemColors` are the
    /// current colours of COLOR_ numbers 0..19.
    CQsConfig(const SystemColors& systemColors, const ReportMessage& report);
    /// The same with the rule sets read from `hilightPath`.
    CQsConfig(const SystemColors& systemColors, const ReportMessage& report,
              const std::string& hilightPath);

    CQsConfig(const CQsConfig&) = delete;
    CQsConfig& operator=(const CQsConfig&) = delete;

    // Scalars, stored as given (flags: 0 off, any other value on).
    std::int32_t Language() const { return language_; }
    void SetLanguage(std::int32_t value) { language_ = value; }
    std::int32_t Vertical() const { return vertical_; }
    void SetVertical(std::int32_t value) { vertical_ = value; }
    std::int32_t Horizontal() const { return horizontal_; }
    void SetHorizontal(std::int32_t value) { horizontal_ = value; }
    std::int32_t SettingsLoaded() const { return settingsLoaded_; }
    void SetSettingsLoaded(std::int32_t value) { settingsLoaded_ = value; }
    std::int32_t SaveActDir() const { return saveActDir_; }
    void SetSaveActDir(std::int32_t value) { saveActDir_ = value; }
    /// The most entries each history keeps between runs; 0 or less keeps none.
    std::int32_t SaveCount() const { return saveCount_; }
    void SetSaveCount(std::int32_t value) { saveCount_ = value; }
    /// The priority step of search threads, 0 (lowest) .. 4 (highest).
    std::int32_t Priority() const { return priority_; }
    void SetPriority(std::int32_t value) { priority_ = value; }
    std::int32_t CaseSensitive() const { return caseSensitive_; }
    void SetCaseSensitive(std::int32_t value) { caseSensitive_ = value; }
    std::int32_t SearchASCII() const { return searchAscii_; }
    void SetSearchASCII(std::int32_t value) { searchAscii_ = value; }
    std::int32_t UseFocus() const { return useFocus_; }
    void SetUseFocus(std::int32_t value) { useFocus_ = value; }
    std::int32_t ShowASCII() const { return showAscii_; }
    void SetShowASCII(std::int32_t value) { showAscii_ = value; }
    /// Scanner threads of a search; 0 or less: one per core (at most eight).
    std::int32_t SearchThreads() const { return searchThreads_; }
    void SetSearchThreads(std::int32_t value) { searchThreads_ = value; }
    /// How file contents are read. The DOS choice is the OEM flag: Dos
    /// exactly when SearchASCII is on, whatever the stored value says; with
    /// the flag off a stored Dos counts as Windows-1252.
    text::EncodingChoice TextEncoding() const;
    /// The options' choice: Dos turns SearchASCII and ShowASCII on, every
    /// other choice turns them off, as the ANSI/DOS choice does.
    void SetTextEncoding(text::EncodingChoice choice);
    /// The value as a settings file holds it, without touching the OEM flags;
    /// a number that is no choice reads as Automatic.
    void SetStoredTextEncoding(std::int32_t value);
    std::int32_t UseHilighting() const { return useHilighting_; }
    void SetUseHilighting(std::int32_t value) { useHilighting_ = value; }
    /// The settings-file format this program writes: always 2.
    std::int32_t Version() const { return version_; }

    Rect MainWnd() const { return mainWnd_; }
    void SetMainWnd(const Rect& rect) { mainWnd_ = rect; }
    /// The outer rectangle (frame included) of the next result window.
    Rect Result() const { return result_; }
    void SetResult(const Rect& rect) {
        result_ = rect;
        resultPlaced_ = true;
    }
    /// Whether a result place was read from the settings or set since; until
    /// then Result() is only the record's default.
    bool ResultPlaced() const { return resultPlaced_; }

    /// List column widths: file list 0..4, hit list 5..7. The lists keep this
    /// reference and write their widths back into it.
    std::array<std::int32_t, ColumnCount>& ColumnSettings() { return columnSettings_; }
    const std::array<std::int32_t, ColumnCount>& ColumnSettings() const { return columnSettings_; }
    /// Whether the column widths were read from a settings file; until then
    /// they are the record's defaults, which the lists measure anew.
    bool ColumnsStored() const { return columnsStored_; }
    void SetColumnsStored(bool stored) { columnsStored_ = stored; }

    /// Win32 thread priority of the current step: -2 .. +2; a step outside
    /// 0..4 counts as the nearest step.
    int ThreadPriority() const;
    /// The nice value search threads run with for the current step.
    int ThreadNiceValue() const;

    // Fonts. A font handed out stays valid until the next call of its setter.
    const LogFont& Font() const { return font_; }
    const LogFont& DateiFont() const { return dateiFont_; }
    const LogFont& FoundFont() const { return foundFont_; }
    /// Each setter keeps `font` when a font can be made from it and returns
    /// true; otherwise the old font stays and it returns false. SetFont first
    /// sends WM_VIEWER_FONT with the new font to the main window, if one is set.
    bool SetFont(const LogFont& font);
    bool SetDateiFont(const LogFont& font);
    bool SetFoundFont(const LogFont& font);

    /// The window SetFont announces to; not owned; nullptr for none.
    void SetMainWindow(MainWindowTarget* target) { mainWindow_ = target; }

    // Histories (UTF-8 entries, positions from 1).
    void ClearList(HistoryKind kind);
    /// Appends a copy of `text` up to its first line feed: an entry is one
    /// line of the settings file.
    void AddToList(HistoryKind kind, const std::string& text);
    /// Entry n (1 = first); nullptr outside 1..count.
    const std::string* GetListItem(HistoryKind kind, long long n) const;
    long long GetListCount(HistoryKind kind) const;
    const std::vector<std::string>& List(HistoryKind kind) const;
    /// The search form's history rule: removes every entry equal to `text`
    /// ignoring case, puts `text` first, and drops entries beyond SaveCount.
    void RememberInList(HistoryKind kind, const std::string& text);

    // Colours.
    CColorPalette& Palette() { return palette_; }
    const CColorPalette& Palette() const { return palette_; }
    /// The slots' palette indices; after a change call RebuildBrushes.
    std::array<SlotColors, ColorSlotCount>& ColorTable() { return colorTable_; }
    const std::array<SlotColors, ColorSlotCount>& ColorTable() const { return colorTable_; }
    /// Whether slot `slot`'s background draws with the same value as slot 0's,
    /// as of the last RebuildBrushes.
    bool SameBackground(int slot) const;
    /// Makes every slot's brush and SameBackground flag anew from ColorTable.
    void RebuildBrushes();
    /// The draw colour of a slot's foreground or background. A slot outside
    /// 0..14 counts as slot 0.
    DrawColor SlotColor(int slot, SlotPart part) const;
    /// The slot's brush; with `focused` (UseFocus on and the control has the
    /// focus) a slot whose background is slot 0's paints with slot 13's brush.
    SolidBrush SlotBrush(int slot, bool focused) const;

    viewer::HilightRuleSets& RuleSets() { return ruleSets_; }
    const viewer::HilightRuleSets& RuleSets() const { return ruleSets_; }

private:
    std::vector<std::string>& list(HistoryKind kind);
    const std::vector<std::string>& list(HistoryKind kind) const;

    CColorPalette palette_;
    std::array<SlotColors, ColorSlotCount> colorTable_{};
    std::array<bool, ColorSlotCount> sameBackground_{};
    std::array<SolidBrush, ColorSlotCount> backgroundBrush_{};
    std::int32_t language_ = -1;
    Rect mainWnd_{20, 20, 586, 221};
    Rect result_{5, 0, 860, 700};
    bool resultPlaced_ = false;
    bool columnsStored_ = false;
    std::int32_t vertical_ = 283;
    std::int32_t horizontal_ = 233;
    std::int32_t settingsLoaded_ = 0;
    std::int32_t saveActDir_ = 0;
    std::int32_t saveCount_ = 25;
    std::int32_t searchThreads_ = 0;
    std::int32_t priority_ = 2;
    std::int32_t version_ = 2;
    std::int32_t caseSensitive_ = 0;
    std::int32_t searchAscii_ = 0;
    std::int32_t useFocus_ = 0;
    std::int32_t showAscii_ = 0;
    text::EncodingChoice textEncoding_ = text::EncodingChoice::Automatic;
    LogFont dateiFont_;
    LogFont foundFont_;
    LogFont font_;
    std::int32_t useHilighting_ = 1;
    std::array<std::vector<std::string>, HistoryKindCount> lists_;
    viewer::HilightRuleSets ruleSets_;
    std::array<std::int32_t, ColumnCount> columnSettings_{100, 20, 60, 90, 90, 50, 50, 200};
    MainWindowTarget* mainWindow_ = nullptr;
};

}  // namespace settings
