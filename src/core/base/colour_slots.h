// The fifteen colour slots of the settings record: what each entry of the
// colour table paints. Every list, the viewer and the colouriser name their
// slots from here.
#pragma once

namespace settings {

inline constexpr int FileRowSlot = 0;            ///< file list: files
inline constexpr int FolderRowSlot = 1;          ///< file list: folders
inline constexpr int FileCursorSlot = 2;         ///< file list: the selected row
inline constexpr int HitTextSlot = 3;            ///< hit list: the line texts
inline constexpr int HitCursorSlot = 4;          ///< hit list: the selected row
inline constexpr int FileViewTextSlot = 5;       ///< viewer: the text
inline constexpr int HitMarkSlot = 6;            ///< viewer and hit list: a hit
inline constexpr int CurrentHitMarkSlot = 7;     ///< viewer and hit list: the current hit
inline constexpr int KeywordSlot = 8;            ///< colouriser: keywords
inline constexpr int OperatorSlot = 9;           ///< colouriser: operators
inline constexpr int NumberSlot = 10;            ///< colouriser: numbers
inline constexpr int StringSlot = 11;            ///< colouriser: strings
inline constexpr int CommentSlot = 12;           ///< colouriser: comments
inline constexpr int ActiveBackgroundSlot = 13;  ///< the background of the focused list
inline constexpr int TextMarkingSlot = 14;       ///< viewer: the selection
inline constexpr int ColorSlotCount = 15;        ///< slots 0 to 14

}  // namespace settings
