// CQsConfig: defaults, fonts, histories and colour slots.
#include "core/settings/settings_record.h"

#include <algorithm>

#include "platform/text_codec.h"
#include "platform/worker_thread.h"

namespace settings {

namespace {

// Where a slot's default index comes from: a system colour looked up in the
// palette, a colour looked up in the palette, or a palette index as it is.
struct DefaultSource {
    enum Kind { systemColor, color, index } kind;
    int value;  // system colour number, ColorRef or palette index
};

struct DefaultSlot {
    DefaultSource foreground;
    DefaultSource background;
};

constexpr DefaultSource System(int number) {
    return {DefaultSource::systemColor, number};
}
constexpr DefaultSource Index(int index) {
    return {DefaultSource::index, index};
}
constexpr DefaultSource Color(ColorRef color) {
    // The colour travels through value as an int, and DefaultIndex casts it back to ColorRef
    // before looking it up.
    return {DefaultSource::color, static_cast<int>(color)};
}

// A row's position is its slot number, so rows cannot be reordered without changing which part of
// the windows they colour. Too many rows fail to compile, but a missing last row would compile and
// be filled with zeros, which reads as system colour 0 for both parts.
constexpr DefaultSlot DefaultSlots[ColorSlotCount] = {
    {System(COLOR_MENUTEXT), System(COLOR_WINDOW)},          // file list: files
    {Index(1), System(COLOR_WINDOW)},                        // file list: folders
    {System(COLOR_HIGHLIGHTTEXT), System(COLOR_HIGHLIGHT)},  // file list: selected row
    {System(COLOR_MENUTEXT), System(COLOR_WINDOW)},          // hit list: rows
    {System(COLOR_HIGHLIGHTTEXT), System(COLOR_HIGHLIGHT)},  // hit list: selected row
    {System(COLOR_MENUTEXT), System(COLOR_WINDOW)},          // viewer: text
    {System(COLOR_HIGHLIGHTTEXT), System(COLOR_GRAYTEXT)},   // viewer: hit
    {Index(0), Color(Rgb(255, 0, 0))},                       // viewer: current hit
    {Index(1), System(COLOR_WINDOW)},                        // keywords
    {Color(Rgb(0, 0, 128)), System(COLOR_WINDOW)},           // operators
    {Index(3), System(COLOR_WINDOW)},                        // numbers
    {Index(3), System(COLOR_WINDOW)},                        // strings
    {Index(2), System(COLOR_WINDOW)},                        // comments
    {System(COLOR_MENUTEXT), Index(15)},                     // active background
    {System(COLOR_HIGHLIGHTTEXT), Index(5)},                 // marked text
};

// A system colour that found no entry (all sixteen free entries taken by
// earlier system colours) takes the nearest colour of the palette rather than
// the invalid index -1.
std::int32_t PaletteIndexOf(const CColorPalette& palette, ColorRef color) {
    const int found = palette.FindColor(color);
    return found >= 0 ? found : palette.NearestColor(color);
}

std::int32_t DefaultIndex(const CColorPalette& palette, const SystemColors& systemColors,
                          DefaultSource source) {
    switch (source.kind) {
        case DefaultSource::systemColor:
            // The value is used directly as the subscript, so the table above may name only COLOR_
            // numbers that systemColors covers, 0..19.
            return PaletteIndexOf(palette, systemColors[static_cast<std::size_t>(source.value)]);
        case DefaultSource::color:
            return PaletteIndexOf(palette, static_cast<ColorRef>(source.value));
        // No lookup here: the number already is a palette index, so Index(15) ends as 15 in the
        // return below.
        case DefaultSource::index: break;
    }
    return source.value;
}

int ValidSlot(int slot) {
    return slot >= 0 && slot < ColorSlotCount ? slot : 0;
}

}  // namespace

CQsConfig::CQsConfig(const SystemColors& systemColors, const ReportMessage& report)
    : CQsConfig(systemColors, report, viewer::HilightFilePath()) {}

// palette_ must be built before the body runs, because the loop turns every default into an index
// by searching that palette.
CQsConfig::CQsConfig(const SystemColors& systemColors, const ReportMessage& report,
                     const std::string& hilightPath)
    : palette_(systemColors),
      dateiFont_(DefaultListFont()),
      foundFont_(DefaultListFont()),
      font_(DefaultViewerFont()) {
    for (int slot = 0; slot < ColorSlotCount; ++slot) {
        const DefaultSlot& source = DefaultSlots[slot];
        colorTable_[static_cast<std::size_t>(slot)] = {
            DefaultIndex(palette_, systemColors, source.foreground),
            DefaultIndex(palette_, systemColors, source.background)};
    }
    // An empty std::function throws when called, so the wrapper tests report first and a caller
    // may pass none.
    viewer::LoadHilightFile(ruleSets_, hilightPath, [&report](const std::string& message) {
        if (report) report(message);
    });
    // Must follow the loop: the brushes and the SameBackground flags are derived from colorTable_,
    // which holds only zeros until then.
    RebuildBrushes();
}

// priority_ is kept as it was given, even from a settings file, so the range is enforced here.
// Step 0 gives -2, step 2 gives 0, and a stored 9 is clamped to 4 and gives +2.
int CQsConfig::ThreadPriority() const {
    return std::clamp(priority_, 0, 4) - 2;
}

int CQsConfig::ThreadNiceValue() const {
    return platform::NiceValueOfPriorityStep(priority_);
}

// The flag and the choice arrive through separate settings keys in whatever order the file has
// them. Reconciling them on reading, not on storing, makes that order irrelevant.
text::EncodingChoice CQsConfig::TextEncoding() const {
    if (searchAscii_ != 0) return text::EncodingChoice::Dos;
    if (textEncoding_ == text::EncodingChoice::Dos) return text::EncodingChoice::Windows1252;
    return textEncoding_;
}

// All three fields change together. If searchAscii_ stayed 1 after a choice of Automatic,
// TextEncoding would still answer Dos.
void CQsConfig::SetTextEncoding(text::EncodingChoice choice) {
    textEncoding_ = choice;
    const std::int32_t oem = choice == text::EncodingChoice::Dos ? 1 : 0;
    searchAscii_ = oem;
    showAscii_ = oem;
}

void CQsConfig::SetStoredTextEncoding(std::int32_t value) {
    // The range is tested on the plain number before the cast. This relies on Automatic being the
    // lowest enumerator and Dos the highest, with no gaps between them.
    const bool known = value >= static_cast<std::int32_t>(text::EncodingChoice::Automatic) &&
                       value <= static_cast<std::int32_t>(text::EncodingChoice::Dos);
    textEncoding_ =
        known ? static_cast<text::EncodingChoice>(value) : text::EncodingChoice::Automatic;
}

bool CQsConfig::SetFont(const LogFont& font) {
    // Tested before the message goes out, so the viewers are not sent a font that the record then
    // refuses.
    if (!CanMakeFont(font)) return false;
    // The viewers take the new font before the record lets go of the old one.
    if (mainWindow_ != nullptr) mainWindow_->send(WM_VIEWER_FONT, font);
    font_ = font;
    return true;
}

// Unlike SetFont, this and SetFoundFont send nothing to the main window; whoever changes these
// fonts must update the lists.
bool CQsConfig::SetDateiFont(const LogFont& font) {
    if (!CanMakeFont(font)) return false;
    dateiFont_ = font;
    return true;
}

bool CQsConfig::SetFoundFont(const LogFont& font) {
    if (!CanMakeFont(font)) return false;
    foundFont_ = font;
    return true;
}

// The enum value is the subscript, so a new kind must continue the numbering and raise
// HistoryKindCount.
std::vector<std::string>& CQsConfig::list(HistoryKind kind) {
    return lists_[static_cast<std::size_t>(kind)];
}

const std::vector<std::string>& CQsConfig::list(HistoryKind kind) const {
    return lists_[static_cast<std::size_t>(kind)];
}

void CQsConfig::ClearList(HistoryKind kind) {
    list(kind).clear();
}

// Without a line feed find returns npos and the whole text is kept; "ab\ncd" is stored as "ab".
// Appending keeps the file's order when a settings file is read, whereas RememberInList puts the
// newest first.
void CQsConfig::AddToList(HistoryKind kind, const std::string& text) {
    list(kind).push_back(text.substr(0, text.find('\n')));
}

const std::string* CQsConfig::GetListItem(HistoryKind kind, long long n) const {
    const auto& entries = list(kind);
    // Compared as signed numbers, so 0 and negative positions are refused before the cast. The
    // returned pointer refers into the vector and holds only until that history next changes.
    if (n < 1 || n > static_cast<long long>(entries.size())) return nullptr;
    return &entries[static_cast<std::size_t>(n - 1)];
}

long long CQsConfig::GetListCount(HistoryKind kind) const {
    return static_cast<long long>(list(kind).size());
}

const std::vector<std::string>& CQsConfig::List(HistoryKind kind) const {
    return list(kind);
}

void CQsConfig::RememberInList(HistoryKind kind, const std::string& text) {
    auto& entries = list(kind);
    // Both copies are made before anything is erased, because text may itself be an entry of this
    // list and would be destroyed by the erase.
    const std::string entry = text.substr(0, text.find('\n'));
    const std::string lowered = platform::LowerFileName(entry);
    std::erase_if(entries, [&lowered](const std::string& old) {
        return platform::LowerFileName(old) == lowered;
    });
    entries.insert(entries.begin(), entry);
    // Without the lower bound of 0 a negative SaveCount would turn into a huge size and keep
    // everything. With 25 full entries and a new text, the insert makes 26 and the resize drops
    // the last; with 0 even the new entry goes.
    const std::size_t keep = static_cast<std::size_t>(std::max<std::int32_t>(saveCount_, 0));
    if (entries.size() > keep) entries.resize(keep);
}

bool CQsConfig::SameBackground(int slot) const {
    return sameBackground_[static_cast<std::size_t>(ValidSlot(slot))];
}

void CQsConfig::RebuildBrushes() {
    const DrawColor first = palette_.GetDrawColor(colorTable_[0].background);
    for (std::size_t i = 0; i < colorTable_.size(); ++i) {
        const DrawColor background = palette_.GetDrawColor(colorTable_[i].background);
        backgroundBrush_[i] = SolidBrush{background};
        // Draw colours are compared, not indices, so two different indices that draw alike count
        // as the same background.
        sameBackground_[i] = background == first;
    }
}

// Reads the colour table directly, so a changed index shows here at once, while SlotBrush keeps
// the old brush until RebuildBrushes runs.
DrawColor CQsConfig::SlotColor(int slot, SlotPart part) const {
    const SlotColors& colors = colorTable_[static_cast<std::size_t>(ValidSlot(slot))];
    return palette_.GetDrawColor(part == SlotPart::foreground ? colors.foreground
                                                              : colors.background);
}

SolidBrush CQsConfig::SlotBrush(int slot, bool focused) const {
    slot = ValidSlot(slot);
    // Slot 0 matches itself and so also switches to the active background. A slot with a
    // background of its own, such as a selected row in the highlight colour, keeps its brush with
    // the focus.
    if (focused && sameBackground_[static_cast<std::size_t>(slot)]) {
        return backgroundBrush_[ActiveBackgroundSlot];
    }
    return backgroundBrush_[static_cast<std::size_t>(slot)];
}

}  // namespace settings
