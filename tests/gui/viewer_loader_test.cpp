// The viewer's file loader on its own: every load ends in one signal, sent
// when the loader is idle, and a load cancelled while its text is prepared
// never reaches the record.
#include "gui/results/viewer_loader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <memory>
#include <string>

#include "core/search/file_result.h"
#include "core/viewer/file_text.h"
#include "gui/gui_tests.h"
#include "gui/results/result_status_bar.h"
#include "gui/window_fixtures.h"

namespace {

// Binary mode writes "\r\n" and "\n" exactly as given, which the later byte comparison depends on.
// The stream closes when it leaves scope, so the whole file is on disk before a load starts.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Sets only the flag and the path, leaving the line count and index to the loader. The caller
// keeps ownership and must hold the record while it is loading, because the signals carry its raw
// pointer.
std::unique_ptr<search::FileResult> FileRecord(const std::string& path) {
    auto record = std::make_unique<search::FileResult>();
    record->isFile = true;
    record->path = path;
    return record;
}

}  // namespace

class ViewerLoaderTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function, so both tests get a fresh loader. The loader
    // comes last because it is built on the other two objects.
    void init() {
        config_ = gui_tests::MakeWindowConfig();
        statusBar_ = std::make_unique<results::ResultStatusBar>();
        loader_ = std::make_unique<results::ViewerLoader>(*config_, *statusBar_);
    }

    // Releases in the reverse order of init(), so the loader goes before the config and status bar
    // it was given.
    void cleanup() {
        loader_.reset();
        statusBar_.reset();
        config_.reset();
    }

    void eachLoadEndsInOneSignalWhenTheLoaderIsIdle() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const std::string text = "one\r\ntwo\nthree";
        WriteFile(folder.filePath("text.txt").toStdString(), text);
        WriteFile(folder.filePath("empty.txt").toStdString(), "");

        int ends = 0;
        bool busyAtSignal = false;
        // Shared by all three end signals. busyAtSignal stays true once set, so a single signal
        // sent while busy is enough to fail the check at the end.
        const auto count = [&] {
            ++ends;
            busyAtSignal = busyAtSignal || loader_->busy();
        };
        connect(loader_.get(), &results::ViewerLoader::loadFailed, this, count);
        connect(loader_.get(), &results::ViewerLoader::loadedEmpty, this, count);
        connect(loader_.get(), &results::ViewerLoader::textPrepared, this, count);
        QSignalSpy failed(loader_.get(), &results::ViewerLoader::loadFailed);
        QSignalSpy empty(loader_.get(), &results::ViewerLoader::loadedEmpty);
        QSignalSpy prepared(loader_.get(), &results::ViewerLoader::textPrepared);

        // A file that cannot be opened fails at once, the panes untouched.
        statusBar_->SetPaneText(1, QStringLiteral("before"));
        const auto missing = FileRecord(folder.filePath("missing.txt").toStdString());
        loader_->start(missing.get());
        // No event loop runs between start() and this check, so the failure has to be signalled
        // from inside start() itself.
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().first().value<search::FileResult*>(), missing.get());
        QCOMPARE(statusBar_->PaneText(1), QStringLiteral("before"));
        QVERIFY(loader_->fileText() == nullptr);

        const auto nothing = FileRecord(folder.filePath("empty.txt").toStdString());
        loader_->start(nothing.get());
        // An empty file may end its load later, so this check runs the event loop until the signal
        // arrives or the wait times out.
        QTRY_COMPARE(empty.count(), 1);
        QCOMPARE(empty.first().first().value<search::FileResult*>(), nothing.get());
        QVERIFY(loader_->fileText() == nullptr);

        const auto file = FileRecord(folder.filePath("text.txt").toStdString());
        loader_->start(file.get());
        QTRY_COMPARE(prepared.count(), 1);
        QCOMPARE(prepared.first().first().value<search::FileResult*>(), file.get());
        QVERIFY(loader_->fileText() != nullptr);
        // Asks for 100 bytes of a 14-byte text: the copy must stop at the end and keep the CR LF
        // as it is in the file.
        QCOMPARE(loader_->fileText()->Copy(0, 100), text);
        QVERIFY(file->lineCountKnown);
        // Two line ends plus an unterminated last line make 3 lines.
        QCOMPARE(file->lineCount, 3);
        // One entry serves all three lines, so the index does not hold an entry per line.
        QCOMPARE(file->lineIndex.size(), std::size_t{1});

        // Gives a surplus signal time to arrive before the total is checked: three loads, three
        // ends.
        QTest::qWait(50);
        QCOMPARE(ends, 3);
        QVERIFY(!busyAtSignal);
        QVERIFY(!loader_->busy());
    }

    void aLoadCancelledWhileItsTextIsPreparedLeavesTheRecordAlone() {
        // Large enough that indexing it outlasts a turn of the event loop.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        std::string text;
        // Each line is 20 bytes, so the file comes to 40,000,000 bytes.
        for (int i = 0; i < 2'000'000; ++i) text += "a line of some text\n";
        const std::string path = folder.filePath("large.txt").toStdString();
        WriteFile(path, text);
        QSignalSpy prepared(loader_.get(), &results::ViewerLoader::textPrepared);

        const auto file = FileRecord(path);
        loader_->start(file.get());
        // The preparation's end is delivered by a turn of the event loop at the earliest.
        QVERIFY(loader_->busy());
        QCoreApplication::processEvents();
        loader_->cancel();
        QVERIFY(!loader_->busy());
        QVERIFY(loader_->fileText() == nullptr);

        // Leaves time for a late result of the cancelled load, which would show up as a signal or
        // as changes to the record.
        QTest::qWait(100);
        QCOMPARE(prepared.count(), 0);
        QVERIFY(!file->lineCountKnown);
        QVERIFY(file->lineIndex.empty());
    }

private:
    std::unique_ptr<settings::CQsConfig> config_;
    std::unique_ptr<results::ResultStatusBar> statusBar_;
    std::unique_ptr<results::ViewerLoader> loader_;
};

std::unique_ptr<QObject> gui_tests::MakeViewerLoaderTest() {
    return std::make_unique<ViewerLoaderTest>();
}

#include "viewer_loader_test.moc"
