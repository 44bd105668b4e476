// FndWriter: the result text file as rows arrive.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "cli/record_writer.h"
#include "core/base/text_table.h"
#include "platform/file_output.h"
#include "platform/file_system.h"

namespace cli {

namespace {
constexpr int NoFilesFoundText = 1241;
constexpr std::size_t CopyChunk = 256 * 1024;  // bytes read back from the scratch file at once
}  // namespace

// A search that ends between two parts of a file never reaches finishParts, so the scratch file is
// closed here too.
FndWriter::~FndWriter() {
    closeSpill();
}

void FndWriter::begin(const search::SearchJob& job) {
    // Every later row is written with these adjusted options, so begin has to come before the
    // first record.
    options_ = results::ForResultTextOf(job, options_);
    if (options_.withHead) results::AppendHead(sink_.buffer(), job, options_);
    // Written at once, so that an output that cannot take it is known before the search.
    sink_.flush();
}

void FndWriter::appendHitLines(std::string& out, const search::FileResult& part) const {
    if (options_.namesOnly) return;
    for (const search::SearchHit* hit : part.hits)
        results::AppendHitLine(out, *hit, options_, part.encoding);
}

// Picks how to write a file whose hits arrive in parts. Its line stands above its hits, but the
// total is known only with the last part. Without a count the line goes out now; on a rewritable
// output it goes out with a 0 that is replaced later; otherwise the hits are held back until the
// total is known.
void FndWriter::beginParts(const search::FileResult& first) {
    partHits_ = 0;
    if (options_.namesOnly) {
        partsMode_ = PartsMode::countOnly;
    } else if (!options_.showHitCount) {
        partsMode_ = PartsMode::direct;
        results::AppendFileLine(sink_.buffer(), first, 0, options_);
    } else if (sink_.rewritable()) {
        partsMode_ = PartsMode::rewrite;
        std::string& out = sink_.buffer();
        // Both values are taken before the line is appended, to turn an index in the buffer into a
        // position in the output. At position 1000 with 40 bytes in the buffer, a count at index
        // 65 lands at 1025.
        const std::int64_t lineAt = sink_.position();
        const std::size_t bufferAt = out.size();
        std::size_t countIndex = 0;
        results::AppendFileLine(out, first, 0, options_, &countIndex);
        hitCountAt_ = lineAt + static_cast<std::int64_t>(countIndex - bufferAt);
    } else {
        partsMode_ = PartsMode::held;
        // Whatever came before is out, so a reader that leaves is seen.
        sink_.flush();
    }
}

void FndWriter::hold(const search::FileResult& part) {
    // The spare eighth lets the part that crosses the limit usually fit without a reallocation.
    if (held_.capacity() < HeldLimit) held_.reserve(HeldLimit + HeldLimit / 8);
    appendHitLines(held_, part);
    if (held_.size() >= HeldLimit) spillHeld();
}

void FndWriter::spillHeld() {
    // Once the output has failed, the lines are dropped, so memory stays bounded while parts keep
    // coming.
    if (sink_.failed()) {
        held_.clear();
        return;
    }
    // Created at the first spill and kept for the later ones of the same file, so small files
    // never need it.
    if (spillFd_ < 0) spillFd_ = platform::CreateScratchFile();
    if (spillFd_ < 0 || !platform::WriteAll(spillFd_, held_)) {
        const int error = errno != 0 ? errno : EIO;
        sink_.fail("cannot keep the hit lines of a file in " + platform::ScratchFolder() + ": " +
                   std::strerror(error));
    } else {
        spilledBytes_ += static_cast<std::int64_t>(held_.size());
    }
    held_.clear();
}

// Goes on from wherever a short read stopped. For 600 KiB, full reads take 256, 256 and 88 KiB.
// With nothing spilled the loop does not run, and the unset descriptor is not read.
void FndWriter::copySpillToOutput() {
    std::string& out = sink_.buffer();
    for (std::int64_t at = 0; at < spilledBytes_ && !sink_.failed();) {
        const auto want =
            static_cast<std::size_t>(std::min<std::int64_t>(CopyChunk, spilledBytes_ - at));
        const std::size_t old = out.size();
        out.resize(old + want);
        const long got = platform::ReadAt(spillFd_, out.data() + old, want, at);
        if (got <= 0) {
            // A read of 0 bytes before spilledBytes_ is reached means the scratch file is shorter
            // than what was written; errno says nothing then, so EIO stands in.
            const int error = got < 0 ? errno : EIO;
            out.resize(old);
            sink_.fail("cannot read back the hit lines kept in " + platform::ScratchFolder() +
                       ": " + std::strerror(error));
            break;
        }
        out.resize(old + static_cast<std::size_t>(got));
        at += got;
        sink_.maybeFlush();
    }
}

void FndWriter::closeSpill() {
    platform::CloseFile(spillFd_);
    spillFd_ = -1;
    spilledBytes_ = 0;
}

void FndWriter::finishParts(const search::FileResult& last) {
    // The last part is not yet in partHits_, because record adds only parts that have more to
    // follow.
    const std::int64_t hitCount = partHits_ + last.hits.count();
    std::string& out = sink_.buffer();
    switch (partsMode_) {
        case PartsMode::countOnly: results::AppendFileLine(out, last, hitCount, options_); break;
        case PartsMode::direct: appendHitLines(out, last); break;
        case PartsMode::rewrite: {
            appendHitLines(out, last);
            std::string field;
            results::AppendHitCountField(field, hitCount);
            // The total must fill as many bytes as the 0 written by beginParts, as the text after
            // it is already in place.
            sink_.overwrite(hitCountAt_, field);
            break;
        }
        // Oldest lines first: the spilled ones, then those still in memory, then the last part.
        case PartsMode::held:
            results::AppendFileLine(out, last, hitCount, options_);
            copySpillToOutput();
            out += held_;
            appendHitLines(out, last);
            break;
        case PartsMode::none: break;
    }
    held_.clear();
    held_.shrink_to_fit();
    closeSpill();
    // Back to none, so that the next file with parts starts afresh in beginParts.
    partsMode_ = PartsMode::none;
}

// A file with many hits comes as several results, all but the last with moreHitsFollow set. Parts
// of 100, 100 and 7 hits leave partHits_ at 200, and finishParts makes it 207. A file that comes
// whole finds no mode open and becomes a plain row.
void FndWriter::record(const search::FileResult& result) {
    anyRow_ = true;
    if (result.moreHitsFollow) {
        if (partsMode_ == PartsMode::none) beginParts(result);
        partHits_ += result.hits.count();
        if (partsMode_ == PartsMode::held) {
            hold(result);
        } else {
            appendHitLines(sink_.buffer(), result);
            sink_.maybeFlush();
        }
        return;
    }
    if (result.isFile && partsMode_ != PartsMode::none) {
        finishParts(result);
    } else {
        results::AppendRow(sink_.buffer(), result, options_);
    }
    sink_.maybeFlush();
}

void FndWriter::end(const std::string&, const SearchCounts&) {
    if (!anyRow_) {
        // A search that found nothing shows its placeholder row.
        std::unique_ptr<search::FileResult> placeholder(search::FileResult::NewHeading(
            std::string(app::Text(app::MessageGroup, NoFilesFoundText))));
        results::AppendRow(sink_.buffer(), *placeholder, options_);
    }
    sink_.flush();
}

}  // namespace cli
