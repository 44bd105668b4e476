// Default font descriptions and the check that a description makes a font.
#include "core/settings/log_font.h"

namespace settings {

bool CanMakeFont(const LogFont& font) {
    for (char c : font.faceName) {
        if (c == ',' || c == '\r' || c == '\n' || c == '\0') return false;
    }
    return true;
}

LogFont DefaultViewerFont() {
    LogFont font;
    font.faceName = "Courier New";
    font.height = -12;
    font.weight = 400;
    return font;
}

LogFont DefaultListFont() {
    LogFont font;
    font.faceName = "MS Sans Serif";
    font.height = 14;
    return font;
}

}  // namespace settings
