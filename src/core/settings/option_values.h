// The text forms of the numbers the option pages edit: a number shown
// right-aligned in a field of fixed width, and a number read back from an
// edit as a dialog reads it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace settings {

/// `value` in decimal, blanks in front up to `width` characters; a wider
/// number keeps all its digits.
std::string RightAlignedNumber(std::int64_t value, int width);

/// The number at the start of `text`, read as an unsigned decimal: leading
/// blanks are skipped and the digits after them count, up to the first other
/// character; only the first `maxChars` characters are looked at. No digits
/// give 0, a number beyond the int32 range gives its largest value, so the
/// result is never negative.
std::int32_t ReadDecimal(std::string_view text, std::size_t maxChars);

/// How many characters of the SaveCount edit count when it is read back.
inline constexpr std::size_t SaveCountReadChars = 8;
/// The width of the SaveCount field, which is also the most it accepts.
inline constexpr int SaveCountWidth = 5;
/// The width of a colour component's field, which is also the most it accepts.
inline constexpr int ComponentWidth = 3;

}  // namespace settings
