// UTF-8 and UTF-16 files on screen: the hit list paints a kept UTF-8 line
// with the mark on the hit's characters, and the viewer shows each file
// decoded, moves and selects by character, copies the real text and marks
// the hit where its characters are.
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "core/base/colour_slots.h"
#include "core/search/content_scanner.h"
#include "core/search/file_result.h"
#include "core/search/search_job.h"
#include "core/viewer/file_text.h"
#include "core/viewer/hilight_rules.h"
#include "gui/base/list_paint.h"
#include "gui/gui_tests.h"
#include "gui/results/hit_list_delegate.h"
#include "gui/results/hit_list_model.h"
#include "gui/results/result_printer.h"
#include "gui/results/result_status_bar.h"
#include "gui/results/viewer_loader.h"
#include "gui/viewer/show_text.h"
#include "gui/window_fixtures.h"

using text::FileEncoding;

namespace {

// UTF-16 of `text`, little or big endian.
std::string Utf16(const QString& text, bool bigEndian) {
    std::string bytes;
    for (const QChar c : text) {
        const char low = static_cast<char>(c.unicode() & 0xFF);
        const char high = static_cast<char>(c.unicode() >> 8);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

int Advance(const QFont& font, const QString& text) {
    return qRound(QFontMetricsF(font).horizontalAdvance(text));
}

// Searches the file `name` in `folder` for "needle" as the engine does with
// every file taken as UTF-8 (a UTF-16 byte-order mark still deciding).
void FindNeedle(search::FileResult& record, const QString& folder, const char* name) {
    search::JobRequest request;
    request.searchText = "needle";
    request.caseSensitive = true;
    request.encoding = text::EncodingChoice::Utf8;
    const search::SearchJob job(request);
    const search::CompiledSearch compiled(job);
    search::FileScanner scanner(compiled);
    search::ScanContext context;
    context.folderFd = open(folder.toStdString().c_str(), O_RDONLY | O_DIRECTORY);
    context.name = name;
    std::atomic<int> cancel{0};
    scanner.scan(record, cancel, context);
    close(context.folderFd);
}

// Both lines of every viewer file, as they are shown.
const QString FirstLine = QStringLiteral("Die Gr\u00F6\u00DFe");
const QString SecondLine = QStringLiteral("z\U0001F600\u00E9 needle ok");
const QString BeforeHit = QStringLiteral("z\U0001F600\u00E9 ");  // 4 characters
const QString Hit = QStringLiteral("needle");

// A viewer of its own showing the file of a record as the result window
// does: read by a loader, then shown with hit `hit` current (-1 for none).
// The viewer, declared last, goes before the loader and its text.
struct ShownFile {
    explicit ShownFile(settings::CQsConfig& config) : loader(config, statusBar), viewer(config) {
        viewer.resize(500, 200);
        viewer.show();
    }
    bool show(search::FileResult& record, int hit) {
        if (!QTest::qWaitForWindowExposed(&viewer)) return false;
        QSignalSpy prepared(&loader, &results::ViewerLoader::textPrepared);
        loader.start(&record);
        if (!prepared.wait(10000)) return false;
        viewer.SetFileText(loader.fileText());
        viewer.ViewerShow(&record, hit);
        return true;
    }

    results::ResultStatusBar statusBar;
    results::ViewerLoader loader;
    viewer::CShowText viewer;
};

}  // namespace

class EncodedTextTest : public QObject {
    Q_OBJECT

private slots:
    void init() { config_ = gui_tests::MakeWindowConfig(); }
    void cleanup() { config_.reset(); }

    void aHitListRowShowsUtf8WithTheMarkOnTheHitsCharacters_data() {
        QTest::addColumn<int>("encoding");
        QTest::newRow("UTF-8") << static_cast<int>(FileEncoding::Utf8);
        QTest::newRow("UTF-16LE") << static_cast<int>(FileEncoding::Utf16Le);
    }
    void aHitListRowShowsUtf8WithTheMarkOnTheHitsCharacters() {
        QFETCH(int, encoding);
        // An invalid byte before the hit is one character, its Windows-1252 one.
        const std::string kept =
            "die \x80Gr\xC3\xB6\xC3\x9F"
            "e der Datei";
        std::unique_ptr<search::FileResult> file(search::FileResult::NewFile("/d", "f.txt"));
        file->encoding = static_cast<FileEncoding>(encoding);
        const search::SearchHit* hit = file->addHit(kept, 105, 5, 10, 3);
        const QString shown = QStringLiteral("die \u20ACGr\u00F6\u00DFe der Datei");

        results::HitListModel model(*config_);
        model.ShowHits(file.get());
        QCOMPARE(model.Text(0, 2), shown);
        QCOMPARE(model.Text(0, 1), QStringLiteral("6"));
        // The printed line counts the same characters.
        QCOMPARE(results::PrintedHitLine(*hit, file->encoding).Mid(5, 10),
                 QStringLiteral("Gr\u00F6\u00DFe"));

        QFont font(QStringLiteral("Monospace"));
        font.setPixelSize(14);
        const QFontMetrics metrics(font);
        results::HitListDelegate delegate(*config_);
        results::HitRowGeometry geometry;
        geometry.rect = QRect(0, 0, 500, metrics.height() + 1);
        geometry.rowWidth = 40;
        geometry.columnWidth = 30;
        QImage image(500, geometry.rect.height(), QImage::Format_RGB32);
        image.fill(Qt::magenta);
        QPainter painter(&image);
        painter.setFont(font);
        delegate.paintRow(painter, metrics, geometry, *file, *hit, results::RowPaintState{},
                          nullptr);
        painter.end();

        const int lineLeft = 70;
        const int markLeft = lineLeft + Advance(font, shown.left(5));
        const int markRight = lineLeft + Advance(font, shown.left(10));
        const QColor mark = results::SlotBrush(*config_, settings::HitMarkSlot, false).color();
        const int height = geometry.rect.height();
        QCOMPARE(gui_tests::MostCommonColour(
                     image, QRect(markLeft + 1, 0, markRight - markLeft - 2, height)),
                 mark);
        QVERIFY(gui_tests::MostCommonColour(image, QRect(markLeft - 4, 0, 3, height)) != mark);
        QVERIFY(gui_tests::MostCommonColour(image, QRect(markRight + 1, 0, 3, height)) != mark);
    }

    void theViewerShowsMovesCopiesAndMarksByCharacter_data() {
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("hitBytes");  // "needle" as the file holds it
        const QString lines =
            FirstLine + QStringLiteral("\r\n") + SecondLine + QStringLiteral("\n");
        const QByteArray utf8 = lines.toUtf8();
        QTest::newRow("UTF-8") << static_cast<int>(FileEncoding::Utf8) << utf8 << Hit.toUtf8();
        QTest::newRow("UTF-8 with a mark") << static_cast<int>(FileEncoding::Utf8)
                                           << QByteArray("\xEF\xBB\xBF") + utf8 << Hit.toUtf8();
        // ö and ß as single bytes: not UTF-8, so their Windows-1252 characters.
        QTest::newRow("UTF-8 with invalid bytes") << static_cast<int>(FileEncoding::Utf8)
                                                  << QByteArray(
                                                         "Die Gr\xF6\xDF"
                                                         "e\r\n") +
                                                         SecondLine.toUtf8() + "\n"
                                                  << Hit.toUtf8();
        for (const bool big : {false, true}) {
            const std::string file = Utf16(QStringLiteral("\uFEFF") + lines, big);
            QTest::newRow(big ? "UTF-16BE" : "UTF-16LE")
                << static_cast<int>(big ? FileEncoding::Utf16Be : FileEncoding::Utf16Le)
                << QByteArray::fromStdString(file) << QByteArray::fromStdString(Utf16(Hit, big));
        }
    }
    void theViewerShowsMovesCopiesAndMarksByCharacter() {
        QFETCH(int, encoding);
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, hitBytes);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const std::string path = folder.filePath("f.txt").toStdString();
        {
            std::ofstream out(path, std::ios::binary);
            out.write(bytes.constData(), bytes.size());
        }
        std::unique_ptr<search::FileResult> record(
            search::FileResult::NewFile(folder.path().toStdString(), "f.txt"));
        // The engine's record: the encoding, and the hit's byte offset and
        // character columns.
        FindNeedle(*record, folder.path(), "f.txt");
        QCOMPARE(static_cast<int>(record->encoding), encoding);
        QCOMPARE(record->hits.count(), 1LL);
        QCOMPARE(record->hits.at(1)->offset, static_cast<std::int64_t>(bytes.indexOf(hitBytes)));
        QCOMPARE(record->hits.at(1)->startColumn, 4);
        QCOMPARE(record->hits.at(1)->endColumn, 10);

        ShownFile shown(*config_);
        viewer::CShowText& viewer = shown.viewer;
        QString panes[3];
        viewer.SetStatusWriter([&panes](int pane, const QString& text) { panes[pane] = text; });
        QVERIFY(shown.show(*record, 1));

        // The caret on the hit, its column in characters.
        QCOMPARE(viewer.LineCount(), 2);
        QCOMPARE(viewer.Caret(), (viewer::TextPosition{1, 4}));
        QCOMPARE(panes[2], QStringLiteral("Column          5"));

        // The first line as shown: the decoded text, no mark character, painted as
        // the text would be by itself.
        const QFont font = viewer.font();
        const QImage screen =
            viewer.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QImage expected(screen.size(), QImage::Format_RGB32);
        {
            QPainter painter(&expected);
            painter.fillRect(expected.rect(),
                             results::SlotBrush(*config_, settings::FileViewTextSlot, false));
            painter.setFont(font);
            painter.setPen(results::SlotForeground(*config_, settings::FileViewTextSlot));
            painter.drawText(QPointF(0, QFontMetrics(font).ascent()), FirstLine);
        }
        const QRect firstLine(0, 0, screen.width(), viewer.LineHeight());
        QCOMPARE(screen.copy(firstLine), expected.copy(firstLine));

        // The current hit's mark covers "needle" on line 2, nothing around it.
        const QColor mark =
            results::SlotBrush(*config_, settings::CurrentHitMarkSlot, false).color();
        const int top = viewer.LineHeight();
        const int markLeft = Advance(font, BeforeHit);
        const int markRight = Advance(font, BeforeHit + Hit);
        QCOMPARE(
            gui_tests::MostCommonColour(
                screen, QRect(markLeft + 2, top, markRight - markLeft - 4, viewer.LineHeight())),
            mark);
        QVERIFY(gui_tests::MostCommonColour(
                    screen, QRect(markLeft - 4, top, 3, viewer.LineHeight())) != mark);
        QVERIFY(gui_tests::MostCommonColour(
                    screen, QRect(markRight + 1, top, 3, viewer.LineHeight())) != mark);

        // Right and Left step over the four-byte character as one.
        viewer.setFocus();
        QTest::keyClick(&viewer, Qt::Key_Home);
        QTest::keyClick(&viewer, Qt::Key_Right);
        QTest::keyClick(&viewer, Qt::Key_Right);
        QCOMPARE(viewer.Caret(), (viewer::TextPosition{1, 2}));
        QCOMPARE(viewer.CaretPoint().x(), Advance(font, SecondLine.left(3)));
        QCOMPARE(panes[2], QStringLiteral("Column          3"));
        QTest::keyClick(&viewer, Qt::Key_Left);
        QCOMPARE(viewer.CaretPoint().x(), Advance(font, SecondLine.left(1)));
        QTest::keyClick(&viewer, Qt::Key_End);
        QCOMPARE(viewer.Caret(), (viewer::TextPosition{1, 13}));

        // A click inside the character puts the caret before it.
        const QPoint inside(Advance(font, QStringLiteral("z")) + 2, top + top / 2);
        QTest::mouseClick(viewer.viewport(), Qt::LeftButton, Qt::NoModifier, inside);
        QCOMPARE(viewer.Caret(), (viewer::TextPosition{1, 1}));

        // Shift+Right over three characters copies their text.
        QTest::keyClick(&viewer, Qt::Key_Home);
        QTest::keyPress(&viewer, Qt::Key_Shift);
        for (int i = 0; i < 3; ++i) QTest::keyClick(&viewer, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyRelease(&viewer, Qt::Key_Shift);
        viewer.CopySelection();
        QCOMPARE(QApplication::clipboard()->text(), SecondLine.left(4));

        // A double-click selects the word of letters of two bytes each.
        const QPoint word(Advance(font, QStringLiteral("Die Gr")) + 1, top / 2);
        QTest::mouseDClick(viewer.viewport(), Qt::LeftButton, Qt::NoModifier, word);
        viewer.CopySelection();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Gr\u00F6\u00DFe"));

        // Mark all copies the whole text without the byte-order mark.
        viewer.MarkAll();
        viewer.CopySelection();
        QCOMPARE(QApplication::clipboard()->text(),
                 FirstLine + QStringLiteral("\r\n") + SecondLine + QStringLiteral("\n"));
    }

    void aBlockCommentIsColouredOnItsCharacters_data() {
        QTest::addColumn<int>("encoding");
        QTest::newRow("UTF-8") << static_cast<int>(FileEncoding::Utf8);
        QTest::newRow("UTF-16LE") << static_cast<int>(FileEncoding::Utf16Le);
        QTest::newRow("UTF-16BE") << static_cast<int>(FileEncoding::Utf16Be);
    }
    void aBlockCommentIsColouredOnItsCharacters() {
        QFETCH(int, encoding);
        const auto fileEncoding = static_cast<FileEncoding>(encoding);
        // The comment opens after characters of two to four bytes and closes
        // on the next line.
        const QString before = QStringLiteral("\U0001F600\u00E9\u20AC ");
        const QString lines = before + QStringLiteral("/* \u00F6\nx */ y\n");
        const std::string bytes =
            fileEncoding == FileEncoding::Utf8
                ? lines.toStdString()
                : Utf16(QStringLiteral("\uFEFF") + lines, fileEncoding == FileEncoding::Utf16Be);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        std::ofstream(folder.filePath("f.c").toStdString(), std::ios::binary) << bytes;

        viewer::HilightRuleSets sets;
        viewer::ParseHilightText(sets, "{\ncasesensitive=1\nstartkom=/*\nendekom=*/\n");
        config_->SetUseHilighting(1);
        config_->ColorTable()[settings::CommentSlot].background = 11;
        config_->RebuildBrushes();
        const QColor comment = results::SlotBrush(*config_, settings::CommentSlot, false).color();
        QVERIFY(comment != results::SlotBrush(*config_, settings::FileViewTextSlot, false).color());
        std::unique_ptr<search::FileResult> record(
            search::FileResult::NewFile(folder.path().toStdString(), "f.c"));
        record->encoding = fileEncoding;
        record->ruleSet = sets.sets.first();

        ShownFile shown(*config_);
        viewer::CShowText& viewer = shown.viewer;
        QVERIFY(shown.show(*record, -1));

        const QImage screen =
            viewer.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QFont font = viewer.font();
        const int height = viewer.LineHeight();
        const int start = Advance(font, before);
        const int end = Advance(font, before + QStringLiteral("/* \u00F6"));
        QCOMPARE(gui_tests::MostCommonColour(screen, QRect(start + 1, 0, end - start - 2, height)),
                 comment);
        QVERIFY(gui_tests::MostCommonColour(screen, QRect(start - 4, 0, 3, height)) != comment);
        // The second line: "x */" in the comment, " y" not.
        const int second = Advance(font, QStringLiteral("x */"));
        QCOMPARE(gui_tests::MostCommonColour(screen, QRect(1, height, second - 2, height)),
                 comment);
        QVERIFY(gui_tests::MostCommonColour(screen, QRect(second + 1, height, 3, height)) !=
                comment);
    }

private:
    std::unique_ptr<settings::CQsConfig> config_;
};

namespace gui_tests {
std::unique_ptr<QObject> MakeEncodedTextTest() {
    return std::make_unique<EncodedTextTest>();
}
}  // namespace gui_tests

#include "encoded_text_test.moc"
