// ShortText: a column text of a few characters kept inside the record.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace search {

/// Up to `Capacity` bytes of text held in place, with no heap block: a window
/// keeps four column texts for each of 100 000 records, and a std::string of
/// 16 characters or more costs a heap block besides its own 32 bytes.
/// Longer text is cut at `Capacity` bytes.
template <std::size_t Capacity>
class ShortText {
    static_assert(Capacity < 256, "the size is kept in one byte");

public:
    ShortText() = default;
    explicit ShortText(std::string_view text) { assign(text); }

    ShortText& operator=(std::string_view text) {
        assign(text);
        return *this;
    }

    std::string_view view() const { return {bytes_, size_}; }
    operator std::string_view() const { return view(); }
    std::string str() const { return std::string(view()); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    friend bool operator==(const ShortText& a, std::string_view b) { return a.view() == b; }

private:
    void assign(std::string_view text) {
        size_ = static_cast<std::uint8_t>(std::min(text.size(), Capacity));
        if (size_ > 0) std::memcpy(bytes_, text.data(), size_);
    }

    char bytes_[Capacity] = {};
    std::uint8_t size_ = 0;
};

}  // namespace search
