// ProgressLine: carriage return, the text cut to the terminal width, erase to end of line.
#include "cli/progress_line.h"

#include "platform/clock.h"
#include "platform/file_output.h"
#include "platform/text_codec.h"

namespace cli {

namespace {
constexpr std::int64_t MinIntervalMs = 40;

}  // namespace

ProgressLine::ProgressLine() : active_(platform::IsTerminal(platform::StandardError)) {
    const int columns = active_ ? platform::TerminalColumns(platform::StandardError) : 0;
    if (columns > 10) columns_ = columns;
}

void ProgressLine::show(const std::string& status) {
    if (!active_) return;
    const std::int64_t now = platform::TickCountMs();
    if (shown_ && now - lastShownMs_ < MinIntervalMs) return;
    lastShownMs_ = now;
    // Control characters in names (a newline, an escape) must not reach the terminal.
    std::string text = platform::LenientUtf8(status);
    std::string line = "\r";
    int shownColumns = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Stop at a character's first byte, never inside it.
        if ((c & 0xC0) != 0x80 && shownColumns >= columns_ - 1) break;
        if (c < 0x20 || c == 0x7f) {
            line += '?';
        } else {
            line += static_cast<char>(c);
        }
        if ((c & 0xC0) != 0x80) ++shownColumns;
    }
    line += "\x1b[K";
    platform::WriteAll(platform::StandardError, line);
    shown_ = true;
}

void ProgressLine::clear() {
    if (!active_ || !shown_) return;
    platform::WriteAll(platform::StandardError, "\r\x1b[K");
    shown_ = false;
}

}  // namespace cli
