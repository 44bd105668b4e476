// Reading and writing the lines of Deltro.cfg.
#include "core/settings/settings_text.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace settings {

namespace {

// Used for writing only; LineReader also accepts lines that end in a bare LF.
constexpr std::string_view LineEnd = "\r\n";

constexpr long long MaxHistoryEntries = 99999;  // five digits, as the options dialog allows

// Hands out the lines of a text: a line ends at LF, and a CR right before its
// end belongs to the line end. A last line without LF runs to the end.
class LineReader {
public:
    LineReader(std::string_view text, std::size_t start) : text_(text), pos_(start) {}

    // The line is a view into the text, not a copy, so it is valid only as long as the text is. An
    // empty line still returns true, which lets a blank history entry count as one. After a final
    // LF the position equals the size, so no extra empty line follows.
    bool next(std::string_view& line) {
        if (pos_ >= text_.size()) return false;
        const std::size_t lineFeed = text_.find('\n', pos_);
        const std::size_t end = lineFeed == std::string_view::npos ? text_.size() : lineFeed;
        line = text_.substr(pos_, end - pos_);
        pos_ = lineFeed == std::string_view::npos ? text_.size() : lineFeed + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return true;
    }

private:
    std::string_view text_;
    std::size_t pos_;
};

// Calls `store(i, number)` for the first `count` comma-separated fields of
// `value`. An empty value is one empty field, which reads as 0; fields the
// value lacks are not stored, so their old values stay.
template <typename Store>
void ReadNumberFields(std::string_view value, std::size_t count, Store store) {
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t comma = value.find(',');
        store(i, ParseSettingsNumber(value.substr(0, comma)));
        if (comma == std::string_view::npos) return;
        value.remove_prefix(comma + 1);
    }
}

void ReadRect(std::string_view value, Rect& rect) {
    std::int32_t* const fields[] = {&rect.left, &rect.top, &rect.right, &rect.bottom};
    ReadNumberFields(value, 4, [&fields](std::size_t i, std::int32_t n) { *fields[i] = n; });
}

// The face name up to the first ',', then the thirteen numbers; the byte
// fields keep the low eight bits.
LogFont ReadFont(std::string_view value, LogFont font) {
    const std::size_t comma = value.find(',');
    font.faceName = std::string(value.substr(0, comma));
    if (comma == std::string_view::npos) return font;
    std::int32_t* const numbers[] = {&font.height, &font.width, &font.escapement, &font.orientation,
                                     &font.weight};
    std::uint8_t* const bytes[] = {&font.italic,  &font.underline,     &font.strikeOut,
                                   &font.charSet, &font.outPrecision,  &font.clipPrecision,
                                   &font.quality, &font.pitchAndFamily};
    // The 13 is the five entries of numbers plus the eight of bytes: fields 0..4 go to the first
    // array, 5..12 to the second. Their order must match AppendFont. A byte field of 300 is stored
    // as 44.
    ReadNumberFields(value.substr(comma + 1), 13, [&](std::size_t i, std::int32_t n) {
        if (i < 5) {
            *numbers[i] = n;
        } else {
            *bytes[i - 5] = static_cast<std::uint8_t>(n & 0xFF);
        }
    });
    return font;
}

// The count's lines all belong to the list, but no more entries are kept
// than the largest SaveCount the options accept, so that a broken file of
// millions of empty lines cannot take the memory of millions of entries.
void ReadList(CQsConfig& config, HistoryKind kind, std::int32_t count, LineReader& lines) {
    config.ClearList(kind);
    std::string_view entry;
    // The count is tested before the next line is fetched; the other way round, one line too many
    // would be consumed and the key after the list lost.
    for (std::int32_t i = 0; i < count && lines.next(entry); ++i) {
        if (config.GetListCount(kind) < MaxHistoryEntries) {
            config.AddToList(kind, std::string(entry));
        }
    }
}

using ScalarSetter = void (CQsConfig::*)(std::int32_t);

// The key includes its '=', because ApplyLine is handed the key with it. The comparison is exact,
// upper and lower case included.
struct ScalarKey {
    std::string_view key;
    ScalarSetter set;
};

// These setters store the number without checking its range, except SetStoredTextEncoding. A key
// added here also needs its line in FormatSettingsText, or the value is read but not written
// again.
constexpr ScalarKey ScalarKeys[] = {
    {"Language=", &CQsConfig::SetLanguage},
    {"Horizontal=", &CQsConfig::SetHorizontal},
    {"Vertical=", &CQsConfig::SetVertical},
    {"SaveActDir=", &CQsConfig::SetSaveActDir},
    {"CaseSensitive=", &CQsConfig::SetCaseSensitive},
    {"SearchASCII=", &CQsConfig::SetSearchASCII},
    {"ShowASCII=", &CQsConfig::SetShowASCII},
    {"SaveCount=", &CQsConfig::SetSaveCount},
    {"Priority=", &CQsConfig::SetPriority},
    {"UseHilighting=", &CQsConfig::SetUseHilighting},
    {"UseFocus=", &CQsConfig::SetUseFocus},
    {"SearchThreads=", &CQsConfig::SetSearchThreads},
    {"TextEncoding=", &CQsConfig::SetStoredTextEncoding},
};

struct ListKey {
    std::string_view key;
    HistoryKind kind;
};

constexpr ListKey ListKeys[] = {
    {"FileName=", HistoryKind::FileName},
    {"SearchText=", HistoryKind::SearchText},
    {"Dirs=", HistoryKind::Dirs},
};

// Handles one key=value line; false when reading must stop.
bool ApplyLine(CQsConfig& config, std::string_view key, std::string_view value, LineReader& lines) {
    for (const ScalarKey& scalar : ScalarKeys) {
        if (key == scalar.key) {
            (config.*scalar.set)(ParseSettingsNumber(value));
            return true;
        }
    }
    for (const ListKey& list : ListKeys) {
        if (key == list.key) {
            ReadList(config, list.kind, ParseSettingsNumber(value), lines);
            return true;
        }
    }
    if (key == "Version=") {
        // A value that is no number parses as 0 and counts as old too. Lines before this one have
        // already been applied and stay so; in the order FormatSettingsText writes, that is the
        // language. A file without a Version line is read to its end.
        if (ParseSettingsNumber(value) >= 2) return true;
        config.SetSettingsLoaded(0);
        return false;
    }
    if (key == "MainWnd=" || key == "Result=") {
        const bool main = key == "MainWnd=";
        // Starting from the present rectangle keeps the old value of each edge the line leaves
        // out.
        Rect rect = main ? config.MainWnd() : config.Result();
        ReadRect(value, rect);
        if (main) {
            config.SetMainWnd(rect);
        } else {
            // Also marks the result window as placed, even if the line gave only some of the
            // edges.
            config.SetResult(rect);
        }
    } else if (key == "ColumnSettings=") {
        // Set for any such line, however few widths it holds; widths it lacks keep the record's
        // defaults.
        config.SetColumnsStored(true);
        auto& columns = config.ColumnSettings();
        ReadNumberFields(value, columns.size(),
                         [&columns](std::size_t i, std::int32_t n) { columns[i] = n; });
    } else if (key == "Font=") {
        // The result is ignored on purpose here: when no font can be made from the line, the
        // setter keeps the old one and reading goes on.
        config.SetFont(ReadFont(value, config.Font()));
    } else if (key == "DateiFont=") {
        config.SetDateiFont(ReadFont(value, config.DateiFont()));
    } else if (key == "FoundFont=") {
        config.SetFoundFont(ReadFont(value, config.FoundFont()));
    } else if (key == "ColorTable=") {
        auto& table = config.ColorTable();
        // Fields come in pairs, foreground first: field 4 is slot 2's foreground, field 5 its
        // background. The brushes are not updated by this; RebuildBrushes has to run after the
        // text is applied.
        ReadNumberFields(value, 2 * table.size(), [&table](std::size_t i, std::int32_t n) {
            SlotColors& slot = table[i / 2];
            (i % 2 == 0 ? slot.foreground : slot.background) = n;
        });
    } else if (key == "NewColor=") {
        CColorPalette& palette = config.Palette();
        ReadNumberFields(value, CColorPalette::FreeCount,
                         [&palette](std::size_t i, std::int32_t n) {
                             // Field 0 goes to the first free entry, so the line cannot change the
                             // entries before it.
                             palette.SetFreeColor(CColorPalette::FirstFree + static_cast<int>(i),
                                                  static_cast<ColorRef>(n));
                         });
    }
    // A key that matched nothing also ends here, so unknown lines are skipped without stopping the
    // reading.
    return true;
}

void AppendNumber(std::string& out, std::int64_t number) {
    // The longest 64-bit number takes 20 characters with its sign, so the conversion cannot run
    // out of room. to_chars writes no terminating zero, hence the append up to result.ptr.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    out.append(buffer, result.ptr);
}

void AppendLine(std::string& out, std::string_view key, std::int64_t number) {
    out += key;
    AppendNumber(out, number);
    out += LineEnd;
}

void AppendNumberList(std::string& out, std::string_view key,
                      std::initializer_list<std::int64_t> numbers) {
    out += key;
    bool first = true;
    for (std::int64_t n : numbers) {
        if (!first) out += ',';
        first = false;
        AppendNumber(out, n);
    }
    out += LineEnd;
}

// The sequence here is the file format: ReadFont assigns the numbers by position alone. The byte
// fields are widened like the rest so that the braces form a list of one type.
void AppendFont(std::string& out, std::string_view key, const LogFont& font) {
    out += key;
    out += font.faceName;
    for (std::int64_t n :
         {std::int64_t{font.height}, std::int64_t{font.width}, std::int64_t{font.escapement},
          std::int64_t{font.orientation}, std::int64_t{font.weight}, std::int64_t{font.italic},
          std::int64_t{font.underline}, std::int64_t{font.strikeOut}, std::int64_t{font.charSet},
          std::int64_t{font.outPrecision}, std::int64_t{font.clipPrecision},
          std::int64_t{font.quality}, std::int64_t{font.pitchAndFamily}}) {
        out += ',';
        AppendNumber(out, n);
    }
    out += LineEnd;
}

// The count on the key line must equal the number of lines after it, since ReadList consumes
// exactly that many. With 40 entries and a SaveCount of 25 it writes 25 and the first 25 entries.
void AppendList(std::string& out, std::string_view key, const CQsConfig& config, HistoryKind kind) {
    const long long keep = std::max<std::int32_t>(config.SaveCount(), 0);
    const long long count = std::min(config.GetListCount(kind), keep);
    AppendLine(out, key, count);
    for (long long n = 1; n <= count; ++n) {
        out += *config.GetListItem(kind, n);
        out += LineEnd;
    }
}

}  // namespace

// Reads leading white space, one optional sign and then digits, and stops at the first other
// character: " -12px" gives -12, while "abc" and an empty text give 0.
std::int32_t ParseSettingsNumber(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || (text[pos] >= '\t' && text[pos] <= '\r'))) {
        ++pos;
    }
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
        negative = text[pos] == '-';
        ++pos;
    }
    // One more than the largest 32-bit value, so that -2147483648 can still be reached. Capping
    // after each digit keeps the 64-bit product from overflowing, however many digits follow.
    constexpr std::int64_t Limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t magnitude = 0;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
        magnitude = std::min(magnitude * 10 + (text[pos] - '0'), Limit);
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    // Brings the one magnitude that fits only as a negative back into range: 2147483648 without a
    // minus becomes 2147483647.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

SettingsTextResult ApplySettingsText(CQsConfig& config, std::string_view text) {
    // Checked before anything is stored, so a foreign file leaves the record untouched.
    if (text.substr(0, SettingsMagic.size()) != SettingsMagic) {
        return SettingsTextResult::notSettingsFile;
    }
    // Must come before the lines are read, because an old Version line sets it back to 0.
    config.SetSettingsLoaded(1);
    // The first line is the magic text, whatever may follow it on that line.
    const std::size_t firstEnd = text.find('\n');
    // A text with no line feed starts the reader at its end, so the loop below gets no lines.
    LineReader lines(text, firstEnd == std::string_view::npos ? text.size() : firstEnd + 1);
    std::string_view line;
    while (lines.next(line)) {
        // Splits at the first '=', so a value may contain more of them. Lines without one are
        // passed over.
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        if (!ApplyLine(config, line.substr(0, equals + 1), line.substr(equals + 1), lines)) {
            return SettingsTextResult::oldVersion;
        }
    }
    return SettingsTextResult::read;
}

std::string FormatSettingsText(const CQsConfig& config) {
    std::string out;
    out += SettingsMagic;
    out += LineEnd;
    AppendLine(out, "Language=", config.Language());
    // Placed near the top so that a reader that rejects the version stops before most values are
    // applied.
    AppendLine(out, "Version=", config.Version());
    const Rect main = config.MainWnd();
    AppendNumberList(out, "MainWnd=", {main.left, main.top, main.right, main.bottom});
    const Rect result = config.Result();
    AppendNumberList(out, "Result=", {result.left, result.top, result.right, result.bottom});
    AppendLine(out, "Horizontal=", config.Horizontal());
    AppendLine(out, "Vertical=", config.Vertical());
    AppendLine(out, "SaveActDir=", config.SaveActDir());
    AppendLine(out, "CaseSensitive=", config.CaseSensitive());
    AppendLine(out, "SearchASCII=", config.SearchASCII());
    AppendLine(out, "ShowASCII=", config.ShowASCII());
    AppendLine(out, "SaveCount=", config.SaveCount());
    AppendLine(out, "Priority=", config.Priority());
    AppendLine(out, "UseHilighting=", config.UseHilighting());
    AppendLine(out, "UseFocus=", config.UseFocus());
    // Newer than the other keys; a reader that does not know them skips them.
    AppendLine(out, "SearchThreads=", config.SearchThreads());
    // Writes the effective choice, not the stored one: with SearchASCII on this is Dos, in
    // agreement with the flag written above.
    AppendLine(out, "TextEncoding=", static_cast<std::int32_t>(config.TextEncoding()));
    const auto& columns = config.ColumnSettings();
    AppendNumberList(out, "ColumnSettings=",
                     {columns[0], columns[1], columns[2], columns[3], columns[4], columns[5],
                      columns[6], columns[7]});
    AppendFont(out, "Font=", config.Font());
    AppendFont(out, "DateiFont=", config.DateiFont());
    AppendFont(out, "FoundFont=", config.FoundFont());
    out += "NewColor=";
    // Ascending from the first free entry, the order in which ApplyLine hands the fields back to
    // SetFreeColor.
    for (int i = CColorPalette::FirstFree; i < CColorPalette::Size; ++i) {
        AppendNumber(out, config.Palette().GetColor(i));
        out += ',';
    }
    out += LineEnd;
    out += "ColorTable=";
    // Slot order with foreground before background, which ApplyLine undoes with i / 2 and i % 2.
    for (const SlotColors& slot : config.ColorTable()) {
        AppendNumber(out, slot.foreground);
        out += ',';
        AppendNumber(out, slot.background);
        out += ',';
    }
    out += LineEnd;
    AppendList(out, "FileName=", config, HistoryKind::FileName);
    AppendList(out, "SearchText=", config, HistoryKind::SearchText);
    AppendList(out, "Dirs=", config, HistoryKind::Dirs);
    return out;
}

}  // namespace settings
