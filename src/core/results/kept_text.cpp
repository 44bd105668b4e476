// Kept texts as UTF-8.
#include "core/results/kept_text.h"

#include "platform/text_codec.h"

namespace results {

// Converts a kept text to UTF-8 at the end of `out`, handing UTF-8 input on whole and other input
// over in ASCII runs and single converted bytes.
void AppendKeptTextAsUtf8(std::string& out, std::string_view text, KeptText kind) {
    if (kind == KeptText::utf8) {
        platform::AppendLenientUtf8(out, text);
        return;
    }
    // Null means the bytes need no mapping before the Windows-1252 conversion.
    const unsigned char* oem = kind == KeptText::dos ? platform::OemToAnsiTable() : nullptr;
    for (std::size_t i = 0; i < text.size();) {
        // Runs of ASCII go out in one piece.
        std::size_t run = i;
        while (run < text.size() && static_cast<unsigned char>(text[run]) < 0x80) ++run;
        out.append(text.data() + i, run - i);
        if (run == text.size()) break;
        auto byte = static_cast<unsigned char>(text[run]);
        // DOS bytes become Windows-1252 bytes first, so one conversion serves both kinds.
        if (oem != nullptr) byte = oem[byte];
        platform::AppendAnsiCharAsUtf8(out, byte);
        i = run + 1;
    }
}

}  // namespace results
