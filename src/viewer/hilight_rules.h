// Highlight rule sets read from hilight.txt, and the choice of a set for a file.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "app/ptr_list.h"

namespace viewer {

/// One language's keywords, operators, string delimiters and comment markers.
struct HilightRuleSet;

/// The ordered list of rule sets; owns them.
class HilightRuleSets {
public:
    HilightRuleSets() = default;
    HilightRuleSets(const HilightRuleSets&) = delete;
    HilightRuleSets& operator=(const HilightRuleSets&) = delete;
    HilightRuleSets(HilightRuleSets&& other) noexcept;
    HilightRuleSets& operator=(HilightRuleSets&& other) noexcept;
    ~HilightRuleSets();

    app::PtrList<HilightRuleSet> sets;
};

/// Receives a message for the user (UTF-8), shown as a message box by the application.
using ReportMessage = std::function<void(const std::string& message)>;

/// The hilight.txt to read: the per-user folder's when there is one, else the
/// program folder's.
std::string HilightFilePath();

/// Reads the rule sets of the file at `path` into the empty `sets` and
/// prepares every set. A missing or unreadable file reports "Deltrove
/// couldn't open file hilight.txt !" (in the current language) once and
/// leaves `sets` empty.
void LoadHilightFile(HilightRuleSets& sets, const std::string& path, const ReportMessage& report);

/// The first rule set one of whose patterns matches `name`, or nullptr.
const HilightRuleSet* FindRuleSet(const HilightRuleSets& sets, std::string_view name);

}  // namespace viewer
