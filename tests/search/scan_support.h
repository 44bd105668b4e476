// One file's bytes scanned by the real FileScanner, as a test sees the result.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "core/search/content_scanner.h"
#include "search/hit_support.h"
#include "search/test_tree.h"

namespace testing_support {

struct ScannedFile {
    bool listed = false;
    text::FileEncoding encoding = text::FileEncoding::Windows1252;
    std::vector<Hit> hits;
    std::vector<std::int64_t> columns;  ///< each hit's column in its line (SearchHit::column)
    bool lineCountKnown = false;
    std::int64_t lineCount = 0;
};

/// Writes `bytes` to a file of a fresh tree and scans it with the search of
/// `request` (its patterns and folders do not matter).
inline ScannedFile ScanFileBytes(const std::string& bytes, const search::JobRequest& request) {
    TestTree tree;
    tree.file("f", bytes);
    const search::SearchJob job(request);
    const search::CompiledSearch compiled(job);
    search::FileScanner scanner(compiled);
    std::unique_ptr<search::FileResult> file(search::FileResult::NewFile(tree.root(), "f"));
    search::ScanContext context;
    context.folderFd = open(tree.root().c_str(), O_RDONLY | O_DIRECTORY);
    context.name = "f";
    std::atomic<int> cancel{0};
    ScannedFile scan;
    scan.listed = scanner.scan(*file, cancel, context);
    close(context.folderFd);
    scan.encoding = file->encoding;
    scan.hits = HitsOf(*file);
    for (const search::SearchHit* hit : file->hits) scan.columns.push_back(hit->column());
    scan.lineCountKnown = file->lineCountKnown;
    scan.lineCount = file->lineCount;
    return scan;
}

}  // namespace testing_support
