// Fuzz target: MatchWildcard on any text and pattern never crashes, never
// reads out of bounds, and a reported length never exceeds the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "search/wildcard.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte splits the input into pattern and text.
    if (size == 0) return 0;
    const std::size_t split = data[0] % size;
    const std::string_view all(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string_view pattern = all.substr(0, std::min(split, all.size()));
    const std::string_view text = all.substr(pattern.size());
    std::size_t length = 0;
    if (search::MatchWildcard(text, pattern, &length) && length > text.size()) std::abort();
    return 0;
}
