// Reads the file of one record for the result window's viewer: in parts, the
// progress in the status bar, then its line index and block comments beside
// the window's thread.
#pragma once

#include <QObject>
#include <QTimer>
#include <memory>
#include <string>
#include <thread>

namespace search {
class FileResult;
}

namespace settings {
class CQsConfig;
}

namespace viewer {
class FileText;
class FileTextLoader;
}  // namespace viewer

namespace results {

class ResultStatusBar;

/// Loads one file at a time. Everything but the preparation runs on the
/// thread that owns the loader (the window's); the preparation thread reads
/// the text and writes a record of its own, never the file's record, which
/// takes the results only on the window's thread. Each load ends in exactly
/// one of the three signals, unless cancel() or another start() comes first;
/// when a signal arrives the loader is no longer busy().
class ViewerLoader : public QObject {
    Q_OBJECT

public:
    /// Writes the progress into panes 1 and 2 of `statusBar`; the preparation
    /// takes the `UseHilighting` setting of `config` as it is then.
    ViewerLoader(settings::CQsConfig& config, ResultStatusBar& statusBar,
                 QObject* parent = nullptr);
    /// Cancels a load in progress.
    ~ViewerLoader() override;

    /// Cancels any load in progress, then starts reading the file of `record`
    /// (a file record, which must outlive the load or its cancel()): panes 1
    /// and 2 show "Loading ..." and " 0 %", and one part is read per turn of
    /// the event loop. A file that cannot be opened signals loadFailed()
    /// before this returns, without touching the panes.
    void start(search::FileResult* record);

    /// Stops reading, waits for a preparation in progress and drops its
    /// result, and frees the text; no signal of the load follows. The viewer
    /// must no longer point at text(). Nothing happens when nothing is loaded.
    void cancel();

    /// A file is being read or prepared.
    bool busy() const { return reader_ != nullptr || prepared_ != nullptr; }

    /// The viewer's text of the file read last, from the end of its reading
    /// (while it is prepared, too; a UTF-16 file from the end of its
    /// preparation, which converts it) until the next start() or cancel();
    /// nullptr before, after a failure and for an empty file.
    const viewer::FileText* fileText() const { return text_.get(); }
    /// The bytes of fileText() (its Bytes()), or nullptr when there is none.
    const std::string* text() const;

signals:
    /// The file of `record` could not be opened or read; no text is kept.
    void loadFailed(search::FileResult* record);
    /// The file of `record` has been read and holds no bytes; no text is kept.
    void loadedEmpty(search::FileResult* record);
    /// `record` has its line index and block comments for text(), which is
    /// ready to be shown.
    void textPrepared(search::FileResult* record);

private:
    void readNextPart();
    void fail();
    void finishReading();
    /// `utf16Bytes`: the file's bytes when it is UTF-16, to be converted
    /// there; else text_ holds the text already.
    void startPreparation(search::FileResult& record, std::string utf16Bytes);
    void preparationDone();
    void waitForPreparation();

    settings::CQsConfig& config_;
    ResultStatusBar& statusBar_;
    // While a file is read: its reader, and the timer that reads one part a turn.
    std::unique_ptr<viewer::FileTextLoader> reader_;
    QTimer partTimer_;
    // The record being read or prepared.
    search::FileResult* record_ = nullptr;
    std::unique_ptr<viewer::FileText> text_;
    // Converts a UTF-16 text, indexes the lines and finds the block comments
    // of the text just read, into a record (and a converted text) of its
    // own that preparationDone() hands to the file's record.
    std::thread preparation_;
    std::unique_ptr<search::FileResult> prepared_;
    std::unique_ptr<viewer::FileText> preparedText_;
};

}  // namespace results
