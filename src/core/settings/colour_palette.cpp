// CColorPalette: fixed and free colours, lookup and palette-relative drawing.
#include "core/settings/colour_palette.h"

#include <algorithm>

namespace settings {

namespace {

constexpr std::array<ColorRef, CColorPalette::FixedCount> FixedColors = {
    Rgb(0, 0, 0),       Rgb(128, 0, 0),   Rgb(0, 128, 0),   Rgb(128, 128, 0),
    Rgb(0, 0, 128),     Rgb(128, 0, 128), Rgb(0, 128, 128), Rgb(192, 192, 192),
    Rgb(128, 128, 128), Rgb(255, 0, 0),   Rgb(0, 255, 0),   Rgb(255, 255, 0),
    Rgb(0, 0, 255),     Rgb(255, 0, 255), Rgb(0, 255, 255), Rgb(255, 255, 255),
};

constexpr ColorRef RgbMask = 0x00FFFFFF;

// An entry counts as empty when its colour is black; there is no separate flag, so a free colour
// set to black looks empty too.
bool IsEmptyFreeColor(ColorRef color) {
    return (color & RgbMask) == 0;
}

}  // namespace

SystemColors ClassicSystemColors() {
    constexpr ColorRef black = Rgb(0, 0, 0);
    constexpr ColorRef white = Rgb(255, 255, 255);
    constexpr ColorRef lightGrey = Rgb(192, 192, 192);
    constexpr ColorRef darkGrey = Rgb(128, 128, 128);
    constexpr ColorRef darkBlue = Rgb(0, 0, 128);
    // The position in this list is the system colour number, so the order must match
    // SystemColorNumber.
    return {
        lightGrey,         // scroll bar
        Rgb(0, 128, 128),  // desktop
        darkBlue,          // active caption
        darkGrey,          // inactive caption
        lightGrey,         // menu
        white,             // window
        black,             // window frame
        black,             // menu text
        black,             // window text
        white,             // caption text
        lightGrey,         // active border
        lightGrey,         // inactive border
        darkGrey,          // application work space
        darkBlue,          // highlight
        white,             // highlight text
        lightGrey,         // button face
        darkGrey,          // button shadow
        darkGrey,          // grey text
        black,             // button text
        lightGrey,         // inactive caption text
    };
}

CColorPalette::CColorPalette() {
    std::copy(FixedColors.begin(), FixedColors.end(), colors_.begin());
}

// Delegating first puts the fixed colours in place, so FindColor can skip system colours that
// already exist there. It also finds free entries filled earlier in the loop, so a repeated colour
// takes one entry. Once no entry is empty, further new colours are dropped.
CColorPalette::CColorPalette(const SystemColors& systemColors) : CColorPalette() {
    for (ColorRef system : systemColors) {
        if (FindColor(system) != -1) continue;
        for (int i = FirstFree; i < Size; ++i) {
            if (IsEmptyFreeColor(entry(i))) {
                entry(i) = system & RgbMask;
                break;
            }
        }
    }
}

ColorRef CColorPalette::GetColor(int index) const {
    if (!IsValidIndex(index)) index = 0;
    return entry(index);
}

DrawColor CColorPalette::GetDrawColor(int index) const {
    if (!IsValidIndex(index)) index = 0;
    // Free entries are numbered from 0 in a DrawColor: index 20 becomes palette entry 4, and
    // Resolve adds FirstFree to get back to 20.
    if (index >= FirstFree) return DrawColor::PaletteEntry(index - FirstFree);
    return DrawColor::Direct(entry(index));
}

ColorRef CColorPalette::Resolve(DrawColor color) const {
    if (!color.isPaletteRelative()) return color.color();
    // Needs no range check, because DrawColor::PaletteEntry masks its number to 0..15.
    return entry(FirstFree + color.paletteEntry());
}

// Fixed entries are compared with all 32 bits, free ones with the low 24 only. Because the fixed
// ones are searched first, plain black gives 0 and not an empty free entry.
int CColorPalette::FindColor(ColorRef color) const {
    for (int i = 0; i < FixedCount; ++i) {
        if (entry(i) == color) return i;
    }
    for (int i = FirstFree; i < Size; ++i) {
        if ((entry(i) & RgbMask) == (color & RgbMask)) return i;
    }
    return -1;
}

int CColorPalette::NearestColor(ColorRef color) const {
    int best = 0;
    // -1 marks that no candidate has been measured yet; real distances are never negative.
    long bestDistance = -1;
    for (int i = 0; i < Size; ++i) {
        const ColorRef candidate = entry(i);
        const long dr = static_cast<long>(RedOf(candidate)) - RedOf(color);
        const long dg = static_cast<long>(GreenOf(candidate)) - GreenOf(color);
        const long db = static_cast<long>(BlueOf(candidate)) - BlueOf(color);
        const long distance = dr * dr + dg * dg + db * db;
        // The strict comparison keeps the lowest index on a tie, so black gives entry 0 even
        // though empty free entries are just as near. Rgb(200, 200, 200) lies 3 * 8 * 8 = 192 from
        // entry 7, which wins unless a free colour is nearer.
        if (bestDistance < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

void CColorPalette::SetFreeColor(int index, ColorRef color) {
    // This check keeps the fixed colours constant, which lets CopyFreeColors transfer a palette by
    // its free entries alone.
    if (index < FirstFree || index >= Size) return;
    entry(index) = color & RgbMask;
}

void CColorPalette::CopyFreeColors(const CColorPalette& other) {
    for (int i = FirstFree; i < Size; ++i) SetFreeColor(i, other.GetColor(i));
}

}  // namespace settings
