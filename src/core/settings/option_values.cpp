// Numbers of the option pages as their edits show and read them.
#include "core/settings/option_values.h"

#include <cstdint>
#include <limits>

namespace settings {

std::string RightAlignedNumber(std::int64_t value, int width) {
    std::string digits = std::to_string(value);
    // The signed comparison comes first because the subtraction below is unsigned and would wrap
    // for a number wider than the field. 7 in width 3 gets two blanks.
    if (static_cast<int>(digits.size()) < width)
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), ' ');
    return digits;
}

std::int32_t ReadDecimal(std::string_view text, std::size_t maxChars) {
    text = text.substr(0, maxChars);
    std::size_t at = 0;
    while (at < text.size() && text[at] == ' ') ++at;
    constexpr std::int64_t Largest = std::numeric_limits<std::int32_t>::max();
    std::int64_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        value = value * 10 + (text[at] - '0');
        // Checked after every digit, so value is at most Largest before the next multiplication by
        // ten, which therefore cannot overflow 64 bits.
        if (value > Largest) return static_cast<std::int32_t>(Largest);
    }
    return static_cast<std::int32_t>(value);
}

}  // namespace settings
