// The kept texts of hits as UTF-8 for the outputs: single bytes as their
// Windows-1252 or DOS characters, UTF-8 text made valid.
#pragma once

#include <string>
#include <string_view>

#include "core/base/text_encoding.h"

namespace results {

/// What the bytes of a record's kept texts are.
enum class KeptText {
    windows1252,  ///< one Windows-1252 character per byte; also every error message
    dos,          ///< one code page 850 character per byte
    utf8,         ///< UTF-8, an invalid byte standing for its Windows-1252 character
};

/// The kind of the kept texts of a file read as `encoding`. With `dosSearch`
/// (the search reads DOS text) a single-byte file is DOS text whatever its
/// record says.
constexpr KeptText KeptTextOf(text::FileEncoding encoding, bool dosSearch = false) {
    if (text::KeepsUtf8Text(encoding)) return KeptText::utf8;
    if (dosSearch || encoding == text::FileEncoding::Dos) return KeptText::dos;
    return KeptText::windows1252;
}

/// Appends `text` of kind `kind` as valid UTF-8: a character for each byte of
/// single-byte text (DOS text as its Windows-1252 look-alikes, as the windows
/// show it), UTF-8 text by platform::LenientUtf8's rule, which keeps the
/// number of characters.
void AppendKeptTextAsUtf8(std::string& out, std::string_view text, KeptText kind);

}  // namespace results
