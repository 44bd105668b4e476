// Fuzz target: MatchWildcard on any text and pattern never crashes, never
// reads out of bounds, and gives the same answer and matched length as the
// plain recursive comparison.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/search/wildcard.h"
#include "search/wildcard_reference.h"

namespace {

// The reference is cubic in the worst case: inputs are kept to a size a
// little beyond the scanner's (a window and a search text of 256 bytes each).
constexpr std::size_t MaxPart = 320;  // bytes

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte splits the input into pattern and text.
    if (size == 0) return 0;
    const std::size_t split = data[0] % size;
    const std::string_view all(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string_view pattern = all.substr(0, std::min(split, all.size()));
    std::string_view text = all.substr(pattern.size());
    pattern = pattern.substr(0, MaxPart);
    text = text.substr(0, MaxPart);

    constexpr std::size_t Unset = ~std::size_t{0};
    std::size_t length = Unset;
    std::size_t expectedLength = Unset;
    const bool matches = search::MatchWildcard(text, pattern, &length);
    const bool expected = testing_support::ReferenceMatchWildcard(text, pattern, &expectedLength);
    if (matches != expected || length != expectedLength) std::abort();
    if (matches && length != Unset && length > text.size()) std::abort();
    return 0;
}
