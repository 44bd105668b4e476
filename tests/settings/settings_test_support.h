// Settings records for tests: chosen system colours, no highlight file, and
// the messages the record and the settings file report.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/settings/settings_record.h"

namespace testing_support {

/// A hilight.txt that never exists, so that no test depends on the user's own.
inline constexpr const char* MissingHilightPath = "/nonexistent-deltrove-test/hilight.txt";

/// Collects reported messages in order.
struct Reports {
    std::vector<std::string> messages;
    settings::ReportMessage callback() {
        return [this](const std::string& message) { messages.push_back(message); };
    }
};

inline std::unique_ptr<settings::CQsConfig> MakeConfig(
    const settings::SystemColors& colors = settings::ClassicSystemColors()) {
    return std::make_unique<settings::CQsConfig>(colors, settings::ReportMessage(),
                                                 MissingHilightPath);
}

}  // namespace testing_support
