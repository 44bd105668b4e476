// SearchJob construction: the prepared search text and the description.
#include "core/search/search_job.h"

#include "core/base/text_table.h"
#include "platform/text_codec.h"

namespace search {

namespace {
constexpr int LookText = 1246;
constexpr int ForFilesText = 1247;
constexpr int ThatContainText = 1248;
constexpr int EndText = 1249;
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
    searchText = platform::Utf8ToAnsi(request.searchText);
    hasWildcards = searchText.find_first_of("*?") != std::string::npos;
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
