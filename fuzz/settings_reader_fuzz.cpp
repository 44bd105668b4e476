// Fuzz target: reading any bytes as Deltro.cfg never crashes, hangs or reads
// out of bounds, and what the writer makes of the result reads back to the
// same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/settings/settings_file.h"
#include "core/settings/settings_text.h"

namespace {

constexpr const char* NoHilightFile = "/nonexistent-deltrove-fuzz/hilight.txt";
constexpr settings::Rect Desktop{0, 0, 1920, 1080};

std::string ReadAndWrite(std::string_view text) {
    settings::CQsConfig config(settings::ClassicSystemColors(), settings::ReportMessage(),
                               NoHilightFile);
    settings::ReadSettingsFromText(config, text, Desktop, settings::ReportMessage());
    // Paint every slot once, as the windows would.
    for (int slot = 0; slot < settings::ColorSlotCount; ++slot) {
        config.Palette().Resolve(config.SlotColor(slot, settings::SlotPart::foreground));
        config.Palette().Resolve(config.SlotBrush(slot, true).color);
    }
    return settings::FormatSettingsText(config);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string written = ReadAndWrite(text);
    if (ReadAndWrite(written) != written) std::abort();
    return 0;
}
