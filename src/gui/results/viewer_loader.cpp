// Reading a file for the viewer in parts, and preparing its text beside the
// window's thread.
#include "gui/results/viewer_loader.h"

#include "core/base/text_table.h"
#include "core/search/file_result.h"
#include "core/settings/settings_record.h"
#include "core/viewer/file_text.h"
#include "core/viewer/line_colouriser.h"
#include "core/viewer/viewer_text.h"
#include "gui/base/language_dialogs.h"
#include "gui/results/result_status_bar.h"

namespace results {

namespace {

constexpr int LoadingItem = 1242;  ///< "Loading ..."

}  // namespace

ViewerLoader::ViewerLoader(settings::CQsConfig& config, ResultStatusBar& statusBar, QObject* parent)
    : QObject(parent), config_(config), statusBar_(statusBar) {
    partTimer_.setSingleShot(false);
    connect(&partTimer_, &QTimer::timeout, this, [this] { readNextPart(); });
}

ViewerLoader::~ViewerLoader() {
    cancel();
}

const std::string* ViewerLoader::text() const {
    return text_ != nullptr ? &text_->Bytes() : nullptr;
}

void ViewerLoader::start(search::FileResult* record) {
    cancel();
    record_ = record;
    reader_ = std::make_unique<viewer::FileTextLoader>();
    if (!reader_->Open(record->path)) {
        fail();
        return;
    }
    statusBar_.SetPaneText(1, gui::TableText(app::MessageGroup, LoadingItem));
    statusBar_.SetPaneText(2, QStringLiteral(" 0 %"));
    statusBar_.repaint();
    // One part per turn of the event loop, so that the window answers while
    // a large file is read.
    partTimer_.start(0);
}

void ViewerLoader::cancel() {
    partTimer_.stop();
    reader_.reset();
    waitForPreparation();
    record_ = nullptr;
    text_.reset();
}

void ViewerLoader::readNextPart() {
    if (reader_ == nullptr) {
        partTimer_.stop();
        return;
    }
    if (reader_->Done()) {
        finishReading();
        return;
    }
    statusBar_.SetPaneText(
        2, QString::fromStdString(viewer::LoadPercentText(reader_->BytesRead(), reader_->Size())));
    statusBar_.repaint();
    if (!reader_->ReadNextPart()) {
        fail();
        return;
    }
    if (reader_->Done()) finishReading();
}

void ViewerLoader::fail() {
    partTimer_.stop();
    reader_.reset();
    search::FileResult* record = record_;
    record_ = nullptr;
    text_.reset();
    emit loadFailed(record);
}

void ViewerLoader::finishReading() {
    partTimer_.stop();
    std::string text = reader_->TakeText();
    reader_.reset();
    search::FileResult* record = record_;
    record_ = nullptr;
    if (text.empty()) {
        emit loadedEmpty(record);
        return;
    }
    record_ = record;
    if (text::CodeUnitBytes(record->encoding) == 2) {
        startPreparation(*record, std::move(text));
        return;
    }
    text_ = std::make_unique<viewer::FileText>(std::move(text), record->encoding);
    startPreparation(*record, {});
}

void ViewerLoader::startPreparation(search::FileResult& record, std::string utf16Bytes) {
    // The index and the comment pass read the whole text: for a large file
    // they run beside the window's thread, on a record of their own, so
    // that nothing the window paints meanwhile changes under it.
    prepared_ = std::make_unique<search::FileResult>();
    prepared_->ruleSet = record.ruleSet;
    prepared_->lineCountKnown = record.lineCountKnown;
    prepared_->lineCount = record.lineCount;
    prepared_->lineIndex = record.lineIndex;
    prepared_->commentRanges = record.commentRanges;
    prepared_->commentRangeCount = record.commentRangeCount;
    prepared_->commentRangesStored = record.commentRangesStored;
    const bool useHilighting = config_.UseHilighting() != 0;
    search::FileResult* scratch = prepared_.get();
    const bool convert = text_ == nullptr;
    const text::FileEncoding encoding = record.encoding;
    const viewer::FileText* readText = text_.get();
    preparation_ = std::thread([this, scratch, readText, convert, encoding, useHilighting,
                                bytes = std::move(utf16Bytes)]() mutable {
        if (convert) {
            preparedText_ = std::make_unique<viewer::FileText>(std::move(bytes), encoding);
            readText = preparedText_.get();
        }
        const std::string_view shown = readText->Text();
        viewer::BuildLineIndex(*scratch, shown);
        // Ranges the record keeps already count file offsets; new ones are
        // found in the text and stored in file offsets, as hits are.
        const bool hadRanges = scratch->commentRangesStored;
        viewer::ScanBlockComments(*scratch, shown, useHilighting);
        if (!hadRanges) viewer::RangesToFileOffsets(*readText, scratch->commentRanges);
        QMetaObject::invokeMethod(
            this, [this] { preparationDone(); }, Qt::QueuedConnection);
    });
}

void ViewerLoader::waitForPreparation() {
    if (preparation_.joinable()) preparation_.join();
    prepared_.reset();
    preparedText_.reset();
}

void ViewerLoader::preparationDone() {
    if (prepared_ == nullptr) return;  // a later file took its place
    if (preparation_.joinable()) preparation_.join();
    search::FileResult* record = record_;
    record_ = nullptr;
    record->lineCountKnown = prepared_->lineCountKnown;
    record->lineCount = prepared_->lineCount;
    record->lineIndex = std::move(prepared_->lineIndex);
    record->commentRanges = std::move(prepared_->commentRanges);
    record->commentRangeCount = prepared_->commentRangeCount;
    record->commentRangesStored = prepared_->commentRangesStored;
    prepared_.reset();
    if (preparedText_ != nullptr) text_ = std::move(preparedText_);
    emit textPrepared(record);
}

}  // namespace results
