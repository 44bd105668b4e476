// SearchJob construction: the prepared search text and the description.
#include "core/search/search_job.h"

#include <array>

#include "core/base/text_table.h"
#include "core/base/unicode_text.h"
#include "platform/text_codec.h"

namespace search {

namespace {
constexpr int LookText = 1246;
constexpr int ForFilesText = 1247;
constexpr int ThatContainText = 1248;
constexpr int EndText = 1249;

// The search text as Windows-1252 bytes, one for each character, for the
// comparison with single-byte files, which compares the file's bytes as the
// Windows-1252 characters they are read as (a DOS byte through its table),
// lower-cased unless case matters. `fits` tells whether every character can
// be matched there. A character matches where the file holds one of its
// forms: itself, and when case is ignored every character of its simple
// case folding (so ẞ, which Windows-1252 lacks, is ß there, and the Kelvin
// sign k). A character of which no form is a character such a file is read
// as can never match: it becomes '?', and `fits` is false. A typed '*' or
// '?' stays a wildcard.
std::string SingleByteText(std::string_view utf8, bool oemText, bool caseSensitive, bool& fits) {
    // The characters a single-byte file is read as, compared as the scanner
    // compares them.
    std::array<bool, 256> shown{};
    for (int b = 0; b < 256; ++b) {
        auto value = static_cast<unsigned char>(b);
        if (oemText) value = platform::OemToAnsi(value);
        if (!caseSensitive) value = platform::LowerAnsi(value);
        shown[value] = true;
    }
    auto held = [&](char32_t c, unsigned char& byte) {
        return platform::AnsiByteOf(c, byte) &&
               shown[caseSensitive ? byte : platform::LowerAnsi(byte)];
    };
    std::string out;
    out.reserve(utf8.size());
    fits = true;
    const char* p = utf8.data();
    const char* end = p + utf8.size();
    while (p < end) {
        // An invalid byte is its Windows-1252 character, as everywhere.
        std::size_t length = 1;
        const char32_t c = text::DecodeUtf8(p, end, length);
        p += length;
        unsigned char byte = 0;
        bool found = held(c, byte);
        if (!found && !caseSensitive) {
            char32_t variants[text::MaxFoldVariants];
            const int count = text::FoldVariants(c, variants);
            for (int i = 0; i < count && !found; ++i) found = held(variants[i], byte);
        }
        if (!found) {
            fits = false;
            byte = '?';
        }
        out += static_cast<char>(byte);
    }
    return out;
}

}  // namespace

SearchJob::SearchJob(const JobRequest& request)
    : patternText(request.patternText),
      enteredText(request.searchText),
      folderText(request.folderText),
      includeSubfolders(request.includeSubfolders),
      wholeComputer(request.wholeComputer),
      filesAmongFolders(request.filesAmongFolders),
      caseSensitive(request.caseSensitive),
      oemText(request.oemText || request.encoding == text::EncodingChoice::Dos),
      encoding(oemText ? text::EncodingChoice::Dos : request.encoding) {
    searchText = SingleByteText(request.searchText, oemText, caseSensitive, textFitsCodePage);
    // The wildcards are those typed, never a '?' that stands for a character.
    hasWildcards = enteredText.find_first_of("*?") != std::string::npos;
    // The appended '*' turns the comparison into a prefix match that ends
    // where the entered pattern ends.
    if (hasWildcards) searchText += '*';
    searchLength = searchText.size();
    if (!caseSensitive) searchText = platform::LowerAnsi(searchText);

    using app::MessageGroup;
    using app::Text;
    description = std::string(Text(MessageGroup, LookText)) + folderText +
                  std::string(Text(MessageGroup, ForFilesText)) + patternText;
    if (!enteredText.empty()) {
        description += Text(MessageGroup, ThatContainText);
        description += enteredText;
        description += Text(MessageGroup, EndText);
    } else {
        // Without a search text the sentence ends in "'." in both languages.
        description += "'.";
    }
}

SearchJob::~SearchJob() {
    app::DeleteEntries(patterns);
    app::DeleteEntries(folders);
}

bool SearchJob::listsFilesOnly() const {
    return searchText.find_first_not_of('*') == std::string::npos;
}

}  // namespace search
