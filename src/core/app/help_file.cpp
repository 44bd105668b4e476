// The help files and their context anchors.
#include "core/app/help_file.h"

#include <cstdint>

#include "core/base/text_table.h"
#include "platform/paths.h"

namespace app {

std::string HelpFilePath(int language) {
    const std::string folder = platform::DataFolder();
    if (folder.empty()) return {};
    // The name is appended with no separator, so the folder string has to end in one already.
    return folder + (language == app::German ? "deltro.hlp" : "english.hlp");
}

std::string HelpAnchorFor(int context) {
    return "ctx-" + std::to_string(context);
}

// The dash keeps number pairs apart: window 1 with control 27 gives "w1-27" and window 12 with
// control 7 gives "w12-7"; without it both would be "w127".
std::string HelpControlAnchor(int window, int control) {
    std::string anchor = "w";
    anchor += std::to_string(window);
    anchor += '-';
    anchor += std::to_string(control);
    return anchor;
}

bool HelpHasAnchor(std::string_view html, std::string_view anchor) {
    for (const char quote : {'"', '\''}) {
        std::string attribute = "id=";
        attribute += quote;
        // With both quotes in the search string, "ctx-1" does not match inside "ctx-12".
        attribute += anchor;
        attribute += quote;
        std::size_t at = html.find(attribute);
        while (at != std::string_view::npos) {
            // The attribute must stand on its own, not end a longer name such as data-id.
            const char before = at == 0 ? ' ' : html[at - 1];
            if (before == ' ' || before == '\t' || before == '\n' || before == '\r') return true;
            // A rejected match may precede a real one, so the search resumes one byte further on.
            at = html.find(attribute, at + 1);
        }
    }
    return false;
}

bool HelpHasContext(std::string_view html, int context) {
    return HelpHasAnchor(html, HelpAnchorFor(context));
}

std::string HelpAnchorIn(std::string_view html, int window, int context) {
    if (context == 0) return "contents";
    // When both numbers are equal the window itself is meant, so the lookup goes straight to its
    // "ctx-" anchor.
    if (window != 0 && window != context) {
        std::string own = HelpControlAnchor(window, context);
        if (HelpHasAnchor(html, own)) return own;
    }
    if (HelpHasContext(html, context)) return HelpAnchorFor(context);
    if (window != 0 && HelpHasContext(html, window)) return HelpAnchorFor(window);
    return "contents";
}

int HelpContextOf(int helpId, int controlNumber) {
    // For example, 0x20005 gives 5, while 0x30000 gives 0 and falls back to the control number.
    const int low = static_cast<int>(static_cast<std::uint32_t>(helpId) & 0xFFFFu);
    return low != 0 ? low : controlNumber;
}

}  // namespace app
