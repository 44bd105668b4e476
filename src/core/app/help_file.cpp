// The help files and their context anchors.
#include "core/app/help_file.h"

#include <cstdint>

#include "core/base/text_table.h"
#include "platform/paths.h"

namespace app {

std::string HelpFilePath(int language) {
    const std::string folder = platform::DataFolder();
    if (folder.empty()) return {};
    return folder + (language == app::German ? "deltro.hlp" : "english.hlp");
}

std::string HelpAnchorFor(int context) {
    return "ctx-" + std::to_string(context);
}

bool HelpHasContext(std::string_view html, int context) {
    const std::string anchor = HelpAnchorFor(context);
    for (const char quote : {'"', '\''}) {
        const std::string attribute = std::string("id=") + quote + anchor + quote;
        std::size_t at = html.find(attribute);
        while (at != std::string_view::npos) {
            // The attribute must stand on its own, not end a longer name such as data-id.
            const char before = at == 0 ? ' ' : html[at - 1];
            if (before == ' ' || before == '\t' || before == '\n' || before == '\r') return true;
            at = html.find(attribute, at + 1);
        }
    }
    return false;
}

int HelpContextOf(int helpId, int controlNumber) {
    const int low = static_cast<int>(static_cast<std::uint32_t>(helpId) & 0xFFFFu);
    return low != 0 ? low : controlNumber;
}

}  // namespace app
