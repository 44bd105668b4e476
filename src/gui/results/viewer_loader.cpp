// Opening a file for the viewer, and preparing its line index and block
// comments beside the window's thread.
#include "gui/results/viewer_loader.h"

#include <new>
#include <stdexcept>
#include <string>

#include "core/base/text_table.h"
#include "core/search/file_result.h"
#include "core/settings/settings_record.h"
#include "core/viewer/file_text.h"
#include "core/viewer/line_colouriser.h"
#include "core/viewer/viewer_text.h"
#include "gui/base/language_dialogs.h"
#include "gui/results/result_status_bar.h"
#include "platform/file_system.h"
#include "platform/worker_thread.h"

namespace results {

namespace {

// Loading runs in stages: start() opens the file and launches prepare() on a worker thread, which
// fills a scratch record, and a queued call to preparationDone() moves the results into the file's
// own record on the window's thread. A UTF-16 file has no text to show until the worker has
// converted it, while other encodings get theirs in start(), and the worker reads through it. The
// two threads share only the atomic counter and stop flag while the worker runs; its other results
// are read after joining it. cancel() has to join before it frees anything the worker uses.
constexpr int LoadingItem = 1242;  ///< "Loading ..."
// How often the percentage is shown while a file is prepared.
constexpr int ProgressIntervalMs = 100;
// Bytes the preparation reads at once.
constexpr std::size_t PreparationBlock = 1 << 20;

// Decides which path a load takes: two-byte code units need a conversion before anything can be
// shown, other encodings are read as they are.
bool IsUtf16(text::FileEncoding encoding) {
    return text::CodeUnitBytes(encoding) == 2;
}

}  // namespace

ViewerLoader::ViewerLoader(settings::CQsConfig& config, ResultStatusBar& statusBar, QObject* parent)
    : QObject(parent), config_(config), statusBar_(statusBar) {
    // The timer is only set up here; it runs from start() until preparationDone() or cancel()
    // stops it.
    progressTimer_.setInterval(ProgressIntervalMs);
    connect(&progressTimer_, &QTimer::timeout, this, [this] { showProgress(); });
}

// A std::thread that is still joinable ends the program when it is destroyed, so the worker is
// stopped and joined while the members it uses still exist.
ViewerLoader::~ViewerLoader() {
    cancel();
}

void ViewerLoader::start(search::FileResult* record) {
    cancel();
    std::int64_t size = 0;
    const int fd = viewer::OpenViewedFile(record->path, size);
    if (fd < 0) {
        emit loadFailed(record);
        return;
    }
    // Handled apart from the rest, so bytesToDo_ is above zero whenever a percentage is worked out
    // from it.
    if (size == 0) {
        platform::CloseFile(fd);
        emit loadedEmpty(record);
        return;
    }

    record_ = record;
    readFailed_ = false;
    const bool utf16 = IsUtf16(record->encoding);
    if (!utf16) {
        text_ = std::make_unique<viewer::FileText>(fd, size, record->encoding);
        // A record that already has its line index needs no pending mark, even while block
        // comments are still being looked for.
        text_->SetIndexPending(record->lineIndex.empty());
    }

    // A record of its own for the preparation, so that nothing the window
    // paints meanwhile changes under it.
    prepared_ = std::make_unique<search::FileResult>();
    // Only what the scanners need to know beforehand is copied. Comment ranges stay behind, since
    // ranges already stored are kept in the record as they are.
    prepared_->ruleSet = record->ruleSet;
    prepared_->lineCountKnown = record->lineCountKnown;
    prepared_->lineCount = record->lineCount;
    prepared_->commentRangesStored = record->commentRangesStored;
    // Remembered here because both prepare() and preparationDone() must take the same decision
    // about the index.
    indexWanted_ = record->lineIndex.empty();
    bytesDone_.store(0);
    bytesToDo_ = size;
    stop_.store(false);
    const bool useHilighting = config_.UseHilighting() != 0;
    // Started after every field the worker reads is set. It gets its settings by value, and a
    // descriptor only for UTF-16; the -1 tells prepare() to read through text_ instead.
    preparation_ =
        std::thread([this, fd = utf16 ? fd : -1, size, encoding = record->encoding, useHilighting] {
            platform::NameThisThread("deltrove-index");
            prepare(fd, size, encoding, useHilighting);
        });

    statusBar_.SetPaneText(1, gui::TableText(app::MessageGroup, LoadingItem));
    statusBar_.SetPaneText(2, QStringLiteral(" 0 %"));
    progressTimer_.start();
    // The signal comes last, after the panes and the timer, so a slot finds the loader busy and
    // fileText() already set.
    if (!utf16 && (record->lineCountKnown || !record->lineIndex.empty())) {
        shownText_ = text_.get();
        emit textReadable(record);
    }
}

// Runs on the worker thread and may touch only the scratch record, the prepared text, the atomics
// and the unchanging parts of text_. A descriptor of 0 or more is this method's to close or to
// hand on.
void ViewerLoader::prepare(int fd, std::int64_t size, text::FileEncoding encoding,
                           bool useHilighting) {
    search::FileResult& scratch = *prepared_;
    const bool hadRanges = scratch.commentRangesStored;
    // A read that fails before any byte of the text fails the load; a later
    // one ends the text there, at file offset failedAt, and what was read
    // before is shown.
    bool failed = false;
    std::int64_t failedAt = -1;
    std::int64_t textEnd = -1;
    const viewer::FileText* text = text_.get();
    if (fd >= 0) {
        // A UTF-16 file is converted in blocks: its text's checkpoints lead
        // the text read on demand to the file's bytes.
        char head[4] = {};
        // If this read fails the mark counts as 0, and the first read of the loop below then
        // decides whether the load fails.
        const long headBytes = platform::ReadAt(fd, head, sizeof head, 0);
        const int mark =
            headBytes > 0
                ? text::ByteOrderMarkLength(
                      encoding, std::string_view(head, static_cast<std::size_t>(headBytes)))
                : 0;
        viewer::Utf16Conversion conversion(encoding == text::FileEncoding::Utf16Be, mark,
                                           viewer::FileText::CheckpointBytes);
        std::unique_ptr<viewer::LineIndexBuilder> lines;
        if (indexWanted_) lines = std::make_unique<viewer::LineIndexBuilder>(scratch);
        viewer::BlockCommentScanner comments(scratch, useHilighting);
        std::string block(PreparationBlock, '\0');
        std::string converted;
        // Both scanners must see the same converted bytes in file order. Clearing the buffer
        // afterwards keeps a block from being fed twice.
        const auto take = [&] {
            if (lines != nullptr) lines->Feed(converted);
            comments.Feed(converted);
            converted.clear();
        };
        std::int64_t at = mark;
        // The last read is cut to what remains: with 1,500,000 bytes and a 2-byte mark, the first
        // full read takes 1,048,576 bytes and the next asks for 451,422.
        while (at < size && !stop_.load(std::memory_order_relaxed)) {
            const long n = platform::ReadAt(
                fd, block.data(),
                static_cast<std::size_t>(std::min<std::int64_t>(size - at, PreparationBlock)), at);
            if (n < 0) {
                // Only a failure at the very first text byte fails the load; after one block or
                // more, the part already converted is kept.
                failed = at == mark;
                failedAt = at;
            }
            if (n <= 0) break;  // a file shorter now ends here
            conversion.Feed(std::string_view(block.data(), static_cast<std::size_t>(n)), converted);
            take();
            at += n;
            bytesDone_.store(at, std::memory_order_relaxed);
        }
        if (failed || stop_.load()) {
            platform::CloseFile(fd);
        } else {
            // Finishing may add to the converted text, so it is fed once more before the scanners
            // are closed.
            conversion.Finish(converted);
            take();
            if (lines != nullptr) lines->Finish(scratch);
            comments.Finish(scratch);
            const std::int64_t textSize = conversion.TextSize();
            // The end is measured in converted bytes, which is why it comes from the conversion
            // and not from the file offset.
            if (failedAt >= 0) textEnd = textSize;
            preparedText_ = std::make_unique<viewer::FileText>(
                fd, size, encoding, std::move(conversion.Checkpoints()), textSize);
        }
    } else {
        // Read in blocks from the text's descriptor, past its cache.
        std::unique_ptr<viewer::LineIndexBuilder> lines;
        if (indexWanted_) lines = std::make_unique<viewer::LineIndexBuilder>(scratch);
        viewer::BlockCommentScanner comments(scratch, useHilighting);
        // With an index at hand and no comments to look for, the file is not read at all and the
        // load completes at once.
        if (lines != nullptr || comments.Active()) {
            std::string block(PreparationBlock, '\0');
            std::int64_t at = text->TextBegin();
            while (at < size && !stop_.load(std::memory_order_relaxed)) {
                const long n = text->ReadFileAt(
                    block.data(),
                    static_cast<std::size_t>(std::min<std::int64_t>(size - at, PreparationBlock)),
                    at);
                if (n < 0) {
                    failed = at == text->TextBegin();
                    failedAt = at;
                    // The text starts after any mark: with TextBegin() at 3 and one full block
                    // read, a failure at offset 1,048,579 gives a text of 1,048,576 bytes.
                    textEnd = at - text->TextBegin();
                }
                if (n <= 0) break;  // a file shorter now ends here
                const std::string_view part(block.data(), static_cast<std::size_t>(n));
                if (lines != nullptr) lines->Feed(part);
                comments.Feed(part);
                at += n;
                bytesDone_.store(at, std::memory_order_relaxed);
            }
            if (lines != nullptr) lines->Finish(scratch);
            comments.Finish(scratch);
        }
    }
    // Ranges found now are stored in file offsets, as hits are. The text
    // read on demand is the window's: only what never changes is used here.
    if (!failed && !hadRanges) {
        if (preparedText_ != nullptr) {
            viewer::RangesToFileOffsets(*preparedText_, scratch.commentRanges);
        } else if (text != nullptr) {
            // Scanning counted from the first text byte, so a mark of 3 bytes turns a range 10 to
            // 20 into 13 to 23.
            for (viewer::CommentRange& range : scratch.commentRanges) {
                range.start += text->TextBegin();
                range.end += text->TextBegin();
            }
        }
    }
    // Posted as the worker's last act, since the record and the signals belong to the window's
    // thread.
    QMetaObject::invokeMethod(
        this, [this, failed, failedAt, textEnd] { preparationDone(failed, failedAt, textEnd); },
        Qt::QueuedConnection);
}

void ViewerLoader::showProgress() {
    statusBar_.SetPaneText(1, gui::TableText(app::MessageGroup, LoadingItem));
    statusBar_.SetPaneText(2, QString::fromStdString(viewer::LoadPercentText(
                                  bytesDone_.load(std::memory_order_relaxed), bytesToDo_)));
}

void ViewerLoader::cancel() {
    progressTimer_.stop();
    // Set before the join, so that the worker leaves its loop after the current block instead of
    // reading the whole file.
    stop_.store(true);
    waitForPreparation();
    record_ = nullptr;
    shownText_ = nullptr;
    // Freed only after the join, because the worker may have been reading through this text.
    text_.reset();
}

void ViewerLoader::waitForPreparation() {
    if (preparation_.joinable()) preparation_.join();
    prepared_.reset();
    preparedText_.reset();
}

void ViewerLoader::preparationDone(bool failed, std::int64_t failedAt, std::int64_t textEnd) {
    if (prepared_ == nullptr) return;  // a later file took its place
    // Joining makes sure the worker is done with prepared_ before its contents are moved out.
    if (preparation_.joinable()) preparation_.join();
    progressTimer_.stop();
    search::FileResult* record = record_;
    record_ = nullptr;
    if (failed) {
        prepared_.reset();
        preparedText_.reset();
        // Cleared before the signal, so a slot that asks for fileText() gets nullptr.
        shownText_ = nullptr;
        // A viewer showing the text already lets go of it on the signal.
        const std::unique_ptr<viewer::FileText> dropped = std::move(text_);
        emit loadFailed(record);
        return;
    }
    const search::FileResult& scratch = *prepared_;
    if (indexWanted_) {
        record->lineCountKnown = scratch.lineCountKnown;
        record->lineCount = scratch.lineCount;
        record->lineIndex = std::move(prepared_->lineIndex);
        record->longLines = std::move(prepared_->longLines);
    }
    // Ranges the record already had are left alone, and new ones are taken only when the scan
    // marked them as stored.
    if (!record->commentRangesStored && scratch.commentRangesStored) {
        record->commentRanges = std::move(prepared_->commentRanges);
        record->commentRangeCount = scratch.commentRangeCount;
        record->commentRangesStored = true;
    }
    // Ends busy() before any signal below; `scratch` refers to this object and must not be used
    // from here on.
    prepared_.reset();
    if (preparedText_ != nullptr) text_ = std::move(preparedText_);
    if (text_ == nullptr) {  // nothing could be read
        emit loadFailed(record);
        return;
    }
    if (failedAt >= 0) {
        text_->ReadFailedAt(failedAt, textEnd);
        readFailed_ = true;
    }
    // Lifted only once the record holds its index, and before the text is announced as prepared.
    text_->SetIndexPending(false);
    shownText_ = text_.get();
    emit textPrepared(record);
}

}  // namespace results
