// The built-in bilingual text table: every caption, label and message the
// program shows, named by (group, item).
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace app {

/// Groups of the table.
inline constexpr int MessageGroup = 1136;    ///< messages and single texts
inline constexpr int ColorSlotGroup = 1139;  ///< names of the colour slots 0..14
inline constexpr int CaptionItem = 20;       ///< item of a dialog's caption

/// Languages.
inline constexpr int German = 0;
inline constexpr int English = 1;
inline constexpr int HighestLanguage = 1;

/// One entry; texts are UTF-8.
struct TextEntry {
    int group;
    int item;
    std::string_view german;
    std::string_view english;
};

/// The constant table in its fixed order (groups 139, 115, 1136, 1139, 125, 225, 1162, 3022).
const TextEntry* TextEntries();
std::size_t TextEntryCount();

/// Current language of the table: 0 German, 1 English. English until set.
int Language();

/// Sets the language, clamped to 0..HighestLanguage. Called once at start-up.
void SetLanguage(int language);

/// The entry's text in the current language; an empty view when (group, item)
/// is not in the table. Callers that show it then show an empty text.
std::string_view Text(int group, int item);

/// Whether (group, item) is in the table.
bool HasText(int group, int item);

/// A text of a group found by NextTextOfGroup.
struct GroupText {
    int item;
    std::string_view text;
};

/// The next entry of `group` at or after entry index `cursor` (from 0); moves
/// `cursor` past it. std::nullopt when the group has no further entry.
std::optional<GroupText> NextTextOfGroup(int group, std::size_t& cursor);

/// The program's string resources: single texts named by a number alone,
/// each in one language, which a caller picks by number. The tab captions of
/// the options' General page (1212 "General", 1213 "Allgemein") and Colours
/// page (1214 "Colors", 1215 "Farben") are chosen by the stored language, not
/// by the table's. An empty view for a number that is not a resource.
std::string_view ResourceString(int number);

/// The number of a tab caption pair's text for `language`: `english` for
/// English, `english` + 1 (the German text) for German.
constexpr int CaptionResourceFor(int english, int language) {
    return language == German ? english + 1 : english;
}

}  // namespace app
