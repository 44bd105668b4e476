// Building the description of a result window.
#include "core/app/window_description.h"

#include "core/search/search_job.h"
#include "platform/text_codec.h"

namespace app {

namespace {

constexpr std::size_t MoreWhileAtMost = 79;

bool ContinuesCharacter(unsigned char byte) {
    return (byte & 0xC0u) == 0x80u;
}

std::size_t CharacterCount(const std::string& text) {
    std::size_t count = 0;
    for (const char byte : text)
        if (!ContinuesCharacter(static_cast<unsigned char>(byte))) ++count;
    return count;
}

// The first `limit` characters of `text`.
std::string CutToCharacters(const std::string& text, std::size_t limit) {
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (ContinuesCharacter(static_cast<unsigned char>(text[at]))) continue;
        if (characters == limit) return text.substr(0, at);
        ++characters;
    }
    return text;
}

}  // namespace

std::string ResultWindowDescription(const search::SearchJob& job) {
    // The prepared search text holds Windows-1252 bytes; names are UTF-8 already.
    std::string text(1, ' ');
    text += platform::AnsiToUtf8(job.searchText);
    text += " | ";
    if (CharacterCount(text) <= MoreWhileAtMost)
        text += platform::LenientUtf8(job.folderText) + " | ";
    if (CharacterCount(text) <= MoreWhileAtMost) text += platform::LenientUtf8(job.patternText);
    return CutToCharacters(text, DescriptionLength);
}

}  // namespace app
