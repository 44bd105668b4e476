// Lookups in the built-in text table and the current language they answer in.
#include "core/base/text_table.h"

#include <algorithm>
#include <atomic>

namespace app {

namespace {

// Set once at start-up, but read by search workers when they build status texts, so it is
// atomic to keep those reads well-defined.
std::atomic<int> g_language{English};

std::string_view InLanguage(const TextEntry& entry, int language) {
    return language == German ? entry.german : entry.english;
}

// The first entry of (group, item), or nullptr. A linear scan: the table is small and is
// consulted only when windows are built and messages shown.
const TextEntry* Find(int group, int item) {
    const TextEntry* const begin = TextEntries();
    const TextEntry* const end = begin + TextEntryCount();
    const TextEntry* found = std::find_if(
        begin, end, [&](const TextEntry& e) { return e.group == group && e.item == item; });
    return found == end ? nullptr : found;
}

}  // namespace

int Language() {
    return g_language.load(std::memory_order_relaxed);
}

void SetLanguage(int language) {
    g_language.store(std::clamp(language, 0, HighestLanguage), std::memory_order_relaxed);
}

std::string_view Text(int group, int item) {
    const TextEntry* entry = Find(group, item);
    return entry == nullptr ? std::string_view{} : InLanguage(*entry, Language());
}

bool HasText(int group, int item) {
    return Find(group, item) != nullptr;
}

std::optional<GroupText> NextTextOfGroup(int group, std::size_t& cursor) {
    const TextEntry* const entries = TextEntries();
    const std::size_t count = TextEntryCount();
    for (std::size_t i = cursor; i < count; ++i) {
        if (entries[i].group == group) {
            cursor = i + 1;
            return GroupText{entries[i].item, InLanguage(entries[i], Language())};
        }
    }
    return std::nullopt;
}

}  // namespace app
