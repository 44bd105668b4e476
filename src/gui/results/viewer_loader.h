// Opens the file of one record for the result window's viewer, which reads
// it on demand, and builds its line index and block comments beside the
// window's thread, the progress in the status bar.
#pragma once

#include <QObject>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "core/base/text_encoding.h"

namespace search {
class FileResult;
}

namespace settings {
class CQsConfig;
}

namespace viewer {
class FileText;
}  // namespace viewer

namespace results {

class ResultStatusBar;

/// Loads one file at a time. Everything but the preparation runs on the
/// thread that owns the loader (the window's); the preparation thread reads
/// the file through descriptors of its own and writes a record of its own,
/// never the file's record, which takes the results only on the window's
/// thread. Each load ends in exactly one of loadFailed(), loadedEmpty() and
/// textPrepared(), unless cancel() or another start() comes first; when one
/// arrives the loader is no longer busy().
class ViewerLoader : public QObject {
    Q_OBJECT

public:
    /// Writes the progress into panes 1 and 2 of `statusBar`; the preparation
    /// takes the `UseHilighting` setting of `config` as it is then.
    ViewerLoader(settings::CQsConfig& config, ResultStatusBar& statusBar,
                 QObject* parent = nullptr);
    /// Cancels a load in progress.
    ~ViewerLoader() override;

    /// Cancels any load in progress, then opens the file of `record` (a file
    /// record, which must outlive the load or its cancel()). A file that
    /// cannot be opened signals loadFailed(), and an empty one loadedEmpty(),
    /// before this returns, without touching the panes. Else panes 1 and 2
    /// show "Loading ..." and the percentage of the file indexed, and a
    /// file that is not UTF-16 and whose line count the search knows
    /// signals textReadable() before this returns.
    void start(search::FileResult* record);

    /// Stops a preparation in progress, waits for it and drops its result,
    /// and frees the text; no signal of the load follows. The viewer must no
    /// longer point at fileText(). Nothing happens when nothing is loaded.
    void cancel();

    /// A file's index and comments are being prepared.
    bool busy() const { return prepared_ != nullptr; }

    /// The file opened last could not be read to its end: from
    /// textPrepared() on, its text ends where the read failed, and its index
    /// and comments are those of the bytes before.
    bool readFailed() const { return readFailed_; }

    /// The viewer's text of the file opened last, from textReadable() or
    /// textPrepared() on, until the next start() or cancel(); nullptr before,
    /// after a failure and for an empty file. While busy(), its lines are
    /// found from the anchor the viewer sets (FileText::SetAnchor).
    viewer::FileText* fileText() const { return shownText_; }

signals:
    /// The file of `record` could not be opened or its first bytes could not
    /// be read; no text is kept.
    void loadFailed(search::FileResult* record);
    /// The file of `record` holds no bytes; no text is kept.
    void loadedEmpty(search::FileResult* record);
    /// fileText() can be shown, around lines whose place the viewer knows,
    /// while its index is built.
    void textReadable(search::FileResult* record);
    /// `record` has its line index and block comments for fileText(), which
    /// is ready to be shown.
    void textPrepared(search::FileResult* record);

private:
    void showProgress();
    /// Reads the file and fills prepared_ (and preparedText_ for UTF-16).
    void prepare(int fd, std::int64_t size, text::FileEncoding encoding, bool useHilighting);
    /// `failed`: nothing could be read; else a read failed at file offset
    /// `failedAt` (-1 for none), where the text of `textEnd` bytes ends.
    void preparationDone(bool failed, std::int64_t failedAt, std::int64_t textEnd);
    void waitForPreparation();

    settings::CQsConfig& config_;
    ResultStatusBar& statusBar_;
    // The record being prepared.
    search::FileResult* record_ = nullptr;
    // The text read on demand; a UTF-16 file's converted text from the end
    // of its preparation. shownText_ is the one of the two that is shown.
    std::unique_ptr<viewer::FileText> text_;
    viewer::FileText* shownText_ = nullptr;
    // Indexes the lines and finds the block comments (and converts a UTF-16
    // file), into a record and a text of its own that preparationDone()
    // hands over.
    std::thread preparation_;
    std::unique_ptr<search::FileResult> prepared_;
    std::unique_ptr<viewer::FileText> preparedText_;
    bool indexWanted_ = false;  ///< the record has no line index yet
    bool readFailed_ = false;
    std::atomic<std::int64_t> bytesDone_{0};
    std::int64_t bytesToDo_ = 0;
    std::atomic<bool> stop_{false};
    QTimer progressTimer_;
};

}  // namespace results
