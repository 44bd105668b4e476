// A one-line progress display on a terminal's standard error.
#pragma once

#include <cstdint>
#include <string>

namespace cli {

class ProgressLine {
public:
    /// Active only when standard error is a terminal.
    ProgressLine();

    bool active() const { return active_; }

    /// Shows `status` (file-name bytes), at most every few hundredths of a second.
    void show(const std::string& status);
    /// Removes the line.
    void clear();

private:
    bool active_ = false;
    bool shown_ = false;
    std::int64_t lastShownMs_ = 0;
    int columns_ = 80;
};

}  // namespace cli
