// ProgressLine: carriage return, the text cut to the terminal width, erase to end of line.
#include "cli/progress_line.h"

#include "cli/terminal_text.h"
#include "core/base/unicode_text.h"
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
    // Control characters in names (a newline, an escape, a bidirectional
    // override) must not reach the terminal.
    const std::string text = platform::LenientUtf8(status);
    const char* end = text.data() + text.size();
    std::string line = "\r";
    int shownColumns = 0;
    for (std::size_t i = 0; i < text.size() && shownColumns < columns_ - 1;) {
        std::size_t length = 1;
        if (IsTerminalControl(text::DecodeUtf8(text.data() + i, end, length))) {
            line += '?';
        } else {
            line.append(text, i, length);
        }
        i += length;
        ++shownColumns;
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
