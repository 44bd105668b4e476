// FndWriter: the result text file as rows arrive.
#include <cerrno>
#include <cstring>
#include <memory>

#include "app/text_table.h"
#include "cli/record_writer.h"

namespace cli {

namespace {
constexpr int NoFilesFoundText = 1241;
}

FndWriter::~FndWriter() {
    if (spill_) std::fclose(spill_);
}

void FndWriter::begin(const search::SearchJob& job) {
    if (options_.withHead) results::AppendHead(sink_.buffer(), job);
    sink_.maybeFlush();
}

void FndWriter::spillHits(const search::FileResult& part) {
    spilledHits_ += part.hits.count();
    if (options_.namesOnly) return;
    if (!spill_ && spilledHits_ == part.hits.count()) spill_ = std::tmpfile();
    spillText_.clear();
    for (const search::SearchHit* hit : part.hits) results::AppendHitLine(spillText_, *hit, options_);
    if (!spill_ || std::fwrite(spillText_.data(), 1, spillText_.size(), spill_) != spillText_.size()) {
        // Without room for the hit lines the file line still comes out right.
        if (spill_) std::fclose(spill_);
        spill_ = nullptr;
    }
}

void FndWriter::finishSpilledFile(const search::FileResult& last) {
    std::string& out = sink_.buffer();
    results::AppendFileLine(out, last, spilledHits_ + last.hits.count(), options_);
    if (!options_.namesOnly && spill_) {
        std::rewind(spill_);
        char chunk[64 * 1024];
        std::size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, spill_)) > 0) {
            out.append(chunk, n);
            sink_.maybeFlush();
        }
    }
    if (spill_) std::fclose(spill_);
    spill_ = nullptr;
    spilledHits_ = 0;
    if (!options_.namesOnly) {
        for (const search::SearchHit* hit : last.hits) results::AppendHitLine(out, *hit, options_);
    }
}

void FndWriter::record(const search::FileResult& result) {
    anyRow_ = true;
    if (result.moreHitsFollow) {
        spillHits(result);
        return;
    }
    if (result.isFile && (spill_ || spilledHits_ != 0)) {
        finishSpilledFile(result);
    } else {
        results::AppendRow(sink_.buffer(), result, options_);
    }
    sink_.maybeFlush();
}

void FndWriter::end(const std::string&, std::int64_t, std::int64_t) {
    if (!anyRow_) {
        // A search that found nothing shows its placeholder row.
        std::unique_ptr<search::FileResult> placeholder(
            search::FileResult::NewHeading(std::string(app::Text(app::MessageGroup, NoFilesFoundText))));
        results::AppendRow(sink_.buffer(), *placeholder, options_);
    }
    sink_.flush();
}

}  // namespace cli
