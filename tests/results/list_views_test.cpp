// The file list and the hit list: their rows, texts, order and painting.
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "core/base/text_table.h"
#include "core/results/compare_rows.h"
#include "core/search/file_result.h"
#include "core/settings/settings_record.h"
#include "core/viewer/hilight_rules.h"
#include "core/viewer/line_colouriser.h"
#include "gui/results/file_list_delegate.h"
#include "gui/results/file_list_model.h"
#include "gui/results/file_list_view.h"
#include "gui/results/hit_list_delegate.h"
#include "gui/results/hit_list_model.h"
#include "gui/results/hit_list_view.h"
#include "gui/results/list_menus.h"

namespace {

using search::FileResult;

// Fixed palette entries.
constexpr int Black = 0;
constexpr int DarkRed = 1;
constexpr int DarkGreen = 2;
constexpr int Olive = 3;
constexpr int Navy = 4;
constexpr int Purple = 5;
constexpr int Teal = 6;
constexpr int Silver = 7;
constexpr int Grey = 8;
constexpr int Red = 9;
constexpr int Lime = 10;
constexpr int Yellow = 11;
constexpr int Blue = 12;
constexpr int Fuchsia = 13;
constexpr int Aqua = 14;
constexpr int White = 15;

// Looks the colour up in a default-built palette and splits the packed value into its red, green
// and blue parts. The palette is static, so it is built once, on the first call.
QColor Fixed(int index) {
    static const settings::CColorPalette palette;
    const settings::ColorRef c = palette.GetColor(index);
    return QColor(settings::RedOf(c), settings::GreenOf(c), settings::BlueOf(c));
}

/// A settings record whose slots all have backgrounds of their own.
std::unique_ptr<settings::CQsConfig> MakeConfig() {
    // The string callback does nothing and the rule file path names no real file, so a test that
    // needs highlighting rules has to bring its own, as keywordsTakeTheirSlotOnlyWhenHighlighting
    // does.
    auto config = std::make_unique<settings::CQsConfig>(
        settings::ClassicSystemColors(), [](const std::string&) {}, "/nonexistent/hilight.txt");
    // Each entry is a foreground and a background palette index. A painted pixel can therefore be
    // traced to its slot: Navy on Silver is slot 1, a folder row. No background is Black, the
    // colour Blank fills with.
    auto& table = config->ColorTable();
    table[0] = {Black, White};      // files
    table[1] = {Navy, Silver};      // folders
    table[2] = {White, Blue};       // file cursor
    table[3] = {Black, Aqua};       // hit text
    table[4] = {Yellow, Purple};    // hit cursor
    table[5] = {Black, Aqua};       // file text
    table[6] = {White, Red};        // hit
    table[7] = {Black, Lime};       // current hit
    table[8] = {White, DarkGreen};  // keyword
    table[9] = {Black, Aqua};
    table[10] = {Black, Aqua};
    table[11] = {Black, Aqua};
    table[12] = {Black, Aqua};
    // While the list paints focused, the background of this slot replaces that of slot 0, so Olive
    // in a picture means a focused list.
    table[13] = {Black, Olive};  // active background
    table[14] = {Black, Teal};
    // The table was filled through a reference, so the brushes have to be rebuilt by hand. A test
    // that edits a slot later must do the same.
    config->RebuildBrushes();
    // Highlighting starts off, so the hit list tests see plain hit-text colours unless they switch
    // it on.
    config->SetUseHilighting(0);
    return config;
}

// The pixel size is pinned because painted rows and reference drawings are compared pixel by pixel
// and must measure text with the same font.
QFont TestFont() {
    QFont font = QApplication::font();
    font.setPixelSize(13);
    return font;
}

/// Records of one search, owned here as the result window owns them.
class Records {
public:
    // Remembers the folder for the file() calls that follow, so a heading has to be made before
    // its files. The returned pointer stays valid while this object lives: growing the vector
    // moves the owning pointers, not the records.
    FileResult* heading(const std::string& folder) {
        records_.emplace_back(FileResult::NewHeading(folder));
        folder_ = folder;
        return records_.back().get();
    }
    // Makes a file of the last heading's folder. Hit i sits at offset 10 * i on row i + 1 and
    // covers characters 0 to 4; with `hits` 0 the file has none. All three directory times get the
    // same `time`, so sorting by last write and by creation gives the same order.
    FileResult* file(const std::string& name, int hits = 1, std::int64_t size = 1234,
                     std::time_t time = 1000000000) {
        records_.emplace_back(FileResult::NewFile(folder_, name));
        FileResult* file = records_.back().get();
        for (int i = 0; i < hits; ++i) file->addHit("some text", 10 * i, 0, 4, i + 1);
        file->setDirectoryData(time, time, time, size);
        return file;
    }

private:
    // The models keep plain pointers to these records. Tests therefore declare their Records
    // before the model, so that the model is destroyed first.
    std::vector<std::unique_ptr<FileResult>> records_;
    std::string folder_;
};

// Reads column 0 of every row the model currently reports, from top to bottom, so one comparison
// checks both the row count and the order.
QStringList Labels(const results::FileListModel& model) {
    QStringList labels;
    for (int row = 0; row < model.rowCount(); ++row)
        labels << model.data(model.index(row, 0)).toString();
    return labels;
}

// A new QImage has undefined pixels, so it is filled first. Black is no slot's background, which
// makes an area the delegate failed to paint differ from the expected picture.
QImage Blank(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
}

/// `text` drawn as the lists draw it: its top-left corner at (x, top).
void DrawReference(QPainter& painter, const QFont& font, QColor color, int x, int top,
                   const QString& text) {
    // drawText takes the baseline, not the top of the text, so the font's ascent is added to
    // `top`.
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QPoint(x, top + QFontMetrics(font).ascent()), text);
}

// Both pictures must have the same pixel format for the comparison to be about their contents;
// those made by Blank are all RGB32.
bool SameRegion(const QImage& a, const QImage& b, const QRect& region) {
    return a.copy(region) == b.copy(region);
}

/// Every pixel of `region` has colour `color`.
bool Uniform(const QImage& image, const QRect& region, QColor color) {
    // QRect's bottom() and right() are the last pixels inside the rectangle, hence the <= in both
    // loops. An empty region has no pixel to object to and counts as uniform.
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            if (image.pixelColor(x, y) != color) return false;
    return true;
}

}  // namespace

// Qt Test runs the private slots one after another on a single object, and a slot whose name ends
// in _data supplies the rows for the slot of the same name without that ending. The delegates are
// tested by painting one row into an image and comparing it with a reference; the views are tested
// as real shown windows.
class ListViewsTest : public QObject {
    Q_OBJECT

private slots:
    // Headings and menu entries are compared as English texts, so the language is fixed before the
    // first test. A test that switches to German has to switch back.
    void initTestCase() { app::SetLanguage(app::English); }

    // --- File list: rows and texts ---

    void rowsAreNumberedByFolderGroupAsTheyArrive();
    void fileAndFolderRowsShowTheirColumnTexts();
    void headingsComeFromTheTextTable();
    void appendedRowsReachTheViewInOneBatch();

    // --- File list: order ---

    void sortByKeepsEveryFolderAboveItsFiles_data();
    void sortByKeepsEveryFolderAboveItsFiles();
    void rowsFoundAfterSortingAreAppendedUntilTheNextSort();
    void selectionFollowsItsRecordThroughASort();
    void aClickOnAHeadingSortsByThatColumn();

    // --- File list: view ---

    void columnWidthsComeFromAndReturnToTheSettings();
    void aHundredThousandRowsPaintOnlyTheRowsInView();
    void emptyListsShowOnlyTheirBackground();
    void listsTakeTheirFontsFromTheSettings();
    void menuKeyOpensTheMenuAtTheTopLeftWithTheOrderChecked();
    void mouseMenuOpensWhereClickedAndSorts();
    void hitListMenuSpeaksTheLanguageAndHandsOnItsCommands();

    // --- File list: painting ---

    void filesWithHitsAreIndentedByTwoBlanks();
    void folderRowsPaintAtTheLeftEdgeInTheFolderSlot();
    void narrowColumnsShowDotsThenNothing();
    void selectedRowPaintsInTheCursorSlot();
    void focusedListPaintsSlotZeroBackgroundsActive();

    // --- Hit list: texts ---

    void hitTextsDecodeWindows1252OneCharacterPerByte();
    void dosTextIsShownAsWindowsTextWhenAsked();
    void errorHitShowsMinusOneZeroAndTheMessage();
    void showingAFolderHeadingEmptiesTheList();

    // --- Hit list: painting ---

    void hitIsMarkedOverTabsAtItsCharacters();
    void selectedRowMarksTheCurrentHitAndTheNumberCells();
    void keywordsTakeTheirSlotOnlyWhenHighlighting();
    void narrowRowColumnShowsDotsThenNothing();
    void lineColumnFillsTheListWidth();

private:
    // Shared by all tests that leave the settings alone. Views return their column widths to the
    // settings they were given, so a test that sets widths or changes an option makes its own
    // record with MakeConfig.
    std::unique_ptr<settings::CQsConfig> config_ = MakeConfig();
};

// --- File list: rows and texts ---

void ListViewsTest::rowsAreNumberedByFolderGroupAsTheyArrive() {
    Records records;
    results::FileListModel model;
    FileResult* first = records.heading("/a");
    FileResult* a1 = records.file("a1");
    FileResult* a2 = records.file("a2", 3);
    FileResult* second = records.heading("/b");
    FileResult* b1 = records.file("b1");
    // No flush follows, so the numbers checked below have to be assigned while results are added,
    // not when the rows appear in the view.
    for (FileResult* r : {first, a1, a2, second, b1}) model.AddResult(r);

    // Groups count from 1 and rise with each heading. Within a group the heading has sequence 0
    // and its files count from 1, starting again at the next heading: b1 is group 2, sequence 1.
    QCOMPARE(first->listGroup, 1);
    QCOMPARE(first->listSequence, 0);
    QCOMPARE(a1->listGroup, 1);
    QCOMPARE(a1->listSequence, 1);
    QCOMPARE(a2->listSequence, 2);
    QCOMPARE(second->listGroup, 2);
    QCOMPARE(b1->listGroup, 2);
    QCOMPARE(b1->listSequence, 1);
    QCOMPARE(a2->hitCountText, std::string("3"));
}

void ListViewsTest::fileAndFolderRowsShowTheirColumnTexts() {
    Records records;
    results::FileListModel model;
    model.AddResult(records.heading("/data/Src"));
    FileResult* file = records.file("M\xC3\xA4in.c", 2, 4096);
    model.AddResult(file);
    // Added rows wait in a batch, so the test flushes them instead of running the event loop.
    model.FlushPending();

    QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("/data/Src"));
    // A folder heading fills column 0 and leaves the count, size and date columns empty.
    for (int column = 1; column < 5; ++column)
        QVERIFY(model.data(model.index(0, column)).toString().isEmpty());
    QCOMPARE(model.data(model.index(1, 0)).toString(), QString::fromUtf8("M\xC3\xA4in.c"));
    QCOMPARE(model.data(model.index(1, 1)).toString(), QStringLiteral("2"));
    QCOMPARE(model.data(model.index(1, 2)).toString(), QStringLiteral("4096"));
    QCOMPARE(model.data(model.index(1, 3)).toString(),
             QString::fromStdString(file->lastWriteText.str()));
    QCOMPARE(model.data(model.index(1, 4)).toString(),
             QString::fromStdString(file->creationText.str()));
    // The record role hands out the very pointer that was added, so code holding an index can get
    // back to the record.
    QCOMPARE(model.data(model.index(1, 0), results::FileListModel::RecordRole).value<void*>(),
             static_cast<void*>(file));

    // A name that is not valid UTF-8 shows its byte as a Windows-1252 character.
    FileResult* odd = records.file("caf\xE9");
    // A lone E9 byte starts a UTF-8 sequence that never ends, so decoding falls back to
    // Windows-1252, where E9 is e-acute, U+00E9, or C3 A9 in UTF-8.
    model.AddResult(odd);
    model.FlushPending();
    QCOMPARE(model.data(model.index(2, 0)).toString(), QString::fromUtf8("caf\xC3\xA9"));
}

void ListViewsTest::headingsComeFromTheTextTable() {
    results::FileListModel english;
    QStringList headings;
    for (int c = 0; c < 5; ++c) headings << english.headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headings, (QStringList{"File", "#", "Size", "Last Change Date", "Creation Date"}));

    // German is active only while the two models are constructed, which is when they take their
    // heading texts.
    app::SetLanguage(app::German);
    results::FileListModel german;
    const settings::CQsConfig& config = *config_;
    results::HitListModel germanHits(config);
    // English is restored before the checks: a failing QCOMPARE leaves the function at once, and
    // the remaining tests would then run in German.
    app::SetLanguage(app::English);
    // The literal is split after \x9F because the letter e is a hexadecimal digit and would
    // otherwise be read as part of the escape.
    QCOMPARE(german.headerData(2, Qt::Horizontal).toString(), QString::fromUtf8("Gr\xC3\xB6\xC3\x9F"
                                                                                "e"));
    QCOMPARE(germanHits.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Zeile"));
    // Headings keep the language of their creation.
    QCOMPARE(german.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Datei"));

    results::HitListModel hits(config);
    QStringList hitHeadings;
    for (int c = 0; c < 3; ++c) hitHeadings << hits.headerData(c, Qt::Horizontal).toString();
    QCOMPARE(hitHeadings, (QStringList{"Row", "Column", "Search Hits"}));
}

void ListViewsTest::appendedRowsReachTheViewInOneBatch() {
    Records records;
    results::FileListModel model;
    // The spy records the arguments of each rowsInserted signal: the parent, the first row and the
    // last row.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.AddResult(records.heading("/x"));
    model.AddResult(records.file("one"));
    model.AddResult(records.file("two"));
    // The event loop has to deliver the waiting rows by itself here, with no call to FlushPending.
    QCoreApplication::processEvents();
    QCOMPARE(model.rowCount(), 3);
    // Three added results must cause one insertion, covering rows 0 to 2, instead of one signal
    // per row.
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(inserted.at(0).at(1).toInt(), 0);
    QCOMPARE(inserted.at(0).at(2).toInt(), 2);
    QCOMPARE(Labels(model), (QStringList{"/x", "one", "two"}));
}

// --- File list: order ---

void ListViewsTest::sortByKeepsEveryFolderAboveItsFiles_data() {
    // The column names and types must match the QFETCH calls in the test that reads them.
    QTest::addColumn<int>("command");
    QTest::addColumn<QStringList>("expected");
    // Without a sort the rows stand as they arrived, so "/z" comes before "/a" and its files are
    // in no particular order.
    QTest::newRow("none") << results::SortNone << QStringList{"/z", "m", "b", "x", "/a", "q", "c"};
    QTest::newRow("name") << results::SortByName
                          << QStringList{"/a", "c", "q", "/z", "b", "m", "x"};
    // Under every sort command the folders themselves are ordered by name; the key only orders
    // files inside their folder. Here "/a" has c with 4 hits and q with 5, and "/z" has b, x and m
    // with 1, 2 and 3.
    QTest::newRow("hit count") << results::SortByHitCount
                               << QStringList{"/a", "c", "q", "/z", "b", "x", "m"};
    // Sizes ascend as numbers: q 10 before c 20, then b 100, x 200 and m 300.
    QTest::newRow("size") << results::SortBySize
                          << QStringList{"/a", "q", "c", "/z", "b", "x", "m"};
    // The times are x 1000, m 2000 and b 3000, so the oldest file comes first.
    QTest::newRow("last write") << results::SortByLastWrite
                                << QStringList{"/a", "q", "c", "/z", "x", "m", "b"};
    // Records::file stores one time for both dates, so the expected order equals that of the last
    // write.
    QTest::newRow("creation") << results::SortByCreation
                              << QStringList{"/a", "q", "c", "/z", "x", "m", "b"};
}

void ListViewsTest::sortByKeepsEveryFolderAboveItsFiles() {
    QFETCH(int, command);
    QFETCH(QStringList, expected);
    Records records;
    results::FileListModel model;
    // The values are chosen so that files of one folder come out differently by name, by size and
    // by time. A sort that used the wrong one of these keys would be noticed.
    model.AddResult(records.heading("/z"));
    model.AddResult(records.file("m", 3, 300, 2000));
    model.AddResult(records.file("b", 1, 100, 3000));
    model.AddResult(records.file("x", 2, 200, 1000));
    model.AddResult(records.heading("/a"));
    model.AddResult(records.file("q", 5, 10, 10));
    model.AddResult(records.file("c", 4, 20, 20));
    // Sorting twice makes the "none" row meaningful: arrival order has to be restored, not merely
    // left alone. Nothing was flushed before, so SortBy also has to take in the rows still
    // waiting.
    model.SortBy(results::SortByName);  // from another order than arrival
    model.SortBy(command);
    QCOMPARE(model.SortCommand(), command);
    QCOMPARE(Labels(model), expected);
}

void ListViewsTest::rowsFoundAfterSortingAreAppendedUntilTheNextSort() {
    Records records;
    results::FileListModel model;
    model.AddResult(records.heading("/z"));
    model.AddResult(records.file("z1"));
    model.AddResult(records.heading("/a"));
    model.AddResult(records.file("a1"));
    model.SortBy(results::SortByName);
    QCOMPARE(Labels(model), (QStringList{"/a", "a1", "/z", "z1"}));

    // A late file of the last folder ("/a") lands at the bottom, below "/z".
    model.AddResult(records.file("a0"));
    model.FlushPending();
    QCOMPARE(Labels(model), (QStringList{"/a", "a1", "/z", "z1", "a0"}));
    model.SortBy(results::SortByName);
    // The next sort moves the late file under its folder and puts a0 before a1 by name.
    QCOMPARE(Labels(model), (QStringList{"/a", "a0", "a1", "/z", "z1"}));
    model.SortBy(results::SortNone);
    // Back in arrival order, a0 comes after a1 because it was found later.
    QCOMPARE(Labels(model), (QStringList{"/z", "z1", "/a", "a1", "a0"}));
}

void ListViewsTest::selectionFollowsItsRecordThroughASort() {
    Records records;
    results::FileListModel model;
    model.AddResult(records.heading("/z"));
    FileResult* chosen = records.file("z1");
    model.AddResult(chosen);
    model.AddResult(records.heading("/a"));
    model.AddResult(records.file("a1"));
    model.FlushPending();
    results::FileListView view(*config_, model);
    // Row 1 is z1 in arrival order. The view holds its current row as a persistent index, which
    // the model has to move along when it reorders its rows.
    view.setCurrentIndex(model.index(1, 0));
    model.SortBy(results::SortByName);
    QCOMPARE(model.RecordAt(view.currentIndex().row()), chosen);
    // The sorted rows are "/a", "a1", "/z", "z1", which puts the chosen record in row 3. Checking
    // the row as well proves that it really moved.
    QCOMPARE(view.currentIndex().row(), 3);
}

void ListViewsTest::aClickOnAHeadingSortsByThatColumn() {
    Records records;
    results::FileListModel model;
    model.AddResult(records.heading("/f"));
    model.AddResult(records.file("big", 1, 900));
    model.AddResult(records.file("small", 1, 5));
    model.FlushPending();
    results::FileListView view(*config_, model);
    view.resize(500, 200);
    view.show();
    // The heading needs a window that is laid out and shown before its section positions can be
    // used for a click.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QHeaderView* heading = view.header();
    // The click goes to the middle of the Size section, well away from the section borders, where
    // a press would start a resize.
    const int x = heading->sectionViewportPosition(2) + heading->sectionSize(2) / 2;
    QTest::mouseClick(heading->viewport(), Qt::LeftButton, {}, QPoint(x, heading->height() / 2));
    QCOMPARE(model.SortCommand(), results::SortBySize);
    QCOMPARE(Labels(model), (QStringList{"/f", "small", "big"}));
}

// --- File list: view ---

void ListViewsTest::columnWidthsComeFromAndReturnToTheSettings() {
    auto config = MakeConfig();
    // Entries 0 to 4 are the widths of the file list's columns, and entries 5 and 6 those of the
    // hit list's first two.
    config->ColumnSettings() = {140, 30, 70, 95, 85, 45, 55, 210};
    results::FileListModel model;
    {
        // The inner block ends the view's life before the settings are read; by then the changed
        // width has to be back in them.
        results::FileListView view(*config, model);
        QCOMPARE(view.header()->sectionSize(0), 140);
        QCOMPARE(view.header()->sectionSize(1), 30);
        QCOMPARE(view.header()->sectionSize(4), 85);
        view.header()->resizeSection(2, 111);
    }
    QCOMPARE(config->ColumnSettings()[2], 111);
    QCOMPARE(config->ColumnSettings()[0], 140);
    QCOMPARE(config->ColumnSettings()[5], 45);  // the hit list's entries stay

    results::HitListModel hits(*config);
    {
        results::HitListView view(*config, hits);
        QCOMPARE(view.header()->sectionSize(0), 45);
        QCOMPARE(view.header()->sectionSize(1), 55);
        view.header()->resizeSection(1, 66);
    }
    // The hit list's section 1 goes to entry 6, and the width the file list stored in entry 2 is
    // left as it was.
    QCOMPARE(config->ColumnSettings()[6], 66);
    QCOMPARE(config->ColumnSettings()[2], 111);
}

void ListViewsTest::aHundredThousandRowsPaintOnlyTheRowsInView() {
    Records records;
    results::FileListModel model;
    // 100 folders with 1000 files and one heading each make 100 * 1001 = 100100 rows.
    const int folders = 100;
    const int filesPerFolder = 1000;
    for (int f = 0; f < folders; ++f) {
        model.AddResult(records.heading("/tree/" + std::to_string(f)));
        for (int i = 0; i < filesPerFolder; ++i) model.AddResult(records.file(std::to_string(i)));
    }
    QCoreApplication::processEvents();
    QCOMPARE(model.rowCount(), folders * (filesPerFolder + 1));
    QCOMPARE(model.data(model.index(model.rowCount() - 1, 0)).toString(), QStringLiteral("999"));

    results::FileListView view(*config_, model);
    // Set after construction, because the view takes its font from the settings when it is made.
    view.setFont(TestFont());
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Showing the window has already painted rows, so the counter is cleared. The grab then forces
    // exactly the painting to be measured.
    view.rowPainter().resetPaintedRows();
    view.grab();
    const int rowHeight = view.sizeHintForRow(0);
    QVERIFY(rowHeight > 0);
    // The two extra rows allow for one cut off at the top and one at the bottom. With a viewport
    // 280 high and rows of 17, 280 / 17 gives 16 and the limit is 18.
    const long long inView = view.viewport()->height() / rowHeight + 2;
    QVERIFY(view.rowPainter().paintedRows() > 0);
    QVERIFY2(view.rowPainter().paintedRows() <= inView,
             qPrintable(QString::number(view.rowPainter().paintedRows())));

    // Measured again at the far end, where a painter that walked through all rows above the
    // visible ones would exceed the limit.
    view.scrollToBottom();
    view.rowPainter().resetPaintedRows();
    view.grab();
    QVERIFY(view.rowPainter().paintedRows() > 0);
    QVERIFY(view.rowPainter().paintedRows() <= inView);
}

void ListViewsTest::emptyListsShowOnlyTheirBackground() {
    results::FileListModel files;
    results::FileListView fileView(*config_, files);
    results::HitListModel hits(*config_);
    results::HitListView hitView(*config_, hits);
    // The two views have different types, so both are cast to their common base to fit in one
    // loop.
    for (QTreeView* view :
         {static_cast<QTreeView*>(&fileView), static_cast<QTreeView*>(&hitView)}) {
        view->resize(300, 200);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
    }
    // Only the viewport is grabbed, which leaves out the column headings. The file list's empty
    // area has slot 0's background, the hit list's the hit-text background.
    const QImage fileImage = fileView.viewport()->grab().toImage();
    QVERIFY(Uniform(fileImage, fileImage.rect(), Fixed(White)));
    QCOMPARE(fileView.rowPainter().paintedRows(), 0);
    const QImage hitImage = hitView.viewport()->grab().toImage();
    QVERIFY(Uniform(hitImage, hitImage.rect(), Fixed(Aqua)));
}

void ListViewsTest::listsTakeTheirFontsFromTheSettings() {
    auto config = MakeConfig();
    settings::LogFont small = settings::DefaultListFont();
    // A negative height in a Windows font record means the character height in pixels, so -11 has
    // to become a pixel size of 11.
    small.height = -11;
    QVERIFY(config->SetDateiFont(small));
    // The two lists get different sizes, so a view reading the other list's font setting would
    // fail.
    settings::LogFont large = small;
    large.height = -23;
    QVERIFY(config->SetFoundFont(large));

    Records records;
    results::FileListModel files;
    files.AddResult(records.heading("/d"));
    files.FlushPending();
    results::FileListView fileView(*config, files);
    QCOMPARE(fileView.font().pixelSize(), 11);
    // Declared before the hit model, which keeps showing this record and so must be destroyed
    // earlier.
    std::unique_ptr<FileResult> file(FileResult::NewFile("/d", "f"));
    file->addHit("x", 0, 0, 1, 1);
    results::HitListModel hits(*config);
    hits.ShowHits(file.get());
    results::HitListView hitView(*config, hits);
    QCOMPARE(hitView.font().pixelSize(), 23);
    QCOMPARE(hitView.sizeHintForRow(0), QFontMetrics(hitView.font()).height() + 1);

    // Rows are the text height plus one pixel. A changed setting shows at the
    // next ApplyFont, rows following the font.
    QVERIFY(config->SetDateiFont(large));
    // A changed setting alone does not touch an open view: the old size stays until ApplyFont is
    // called.
    QCOMPARE(fileView.font().pixelSize(), 11);
    fileView.ApplyFont();
    QCOMPARE(fileView.font().pixelSize(), 23);
    QCOMPARE(fileView.sizeHintForRow(0), QFontMetrics(fileView.font()).height() + 1);
}

namespace {

// The sort submenu is the third entry of the file list's menu. Gives null when there are fewer
// entries or when the third one opens no submenu.
QMenu* SortSubmenu(QMenu& menu) {
    const QList<QAction*> entries = menu.actions();
    return entries.size() >= 3 ? entries.at(2)->menu() : nullptr;
}

// Searches depth first, entering each submenu where it stands, and gives null when no entry
// carries the command.
QAction* ActionOf(QMenu& menu, int command) {
    for (QAction* action : menu.actions()) {
        if (action->menu() != nullptr) {
            // An entry without data, such as a separator, is passed over. Its invalid value would
            // convert to 0 and could be taken for a command of that number.
            if (QAction* inner = ActionOf(*action->menu(), command)) return inner;
        } else if (action->data().isValid() && action->data().toInt() == command) {
            return action;
        }
    }
    return nullptr;
}

}  // namespace

void ListViewsTest::menuKeyOpensTheMenuAtTheTopLeftWithTheOrderChecked() {
    Records records;
    results::FileListModel model;
    model.AddResult(records.heading("/f"));
    model.AddResult(records.file("b", 1, 900));
    model.AddResult(records.file("a", 1, 5));
    results::FileListView view(*config_, model);
    view.resize(400, 300);
    // Moving the window away from the corner makes positions in the window and on the screen
    // differ, so a missing conversion shows up.
    view.move(50, 40);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    model.SortBy(results::SortBySize);

    // A keyboard event carries a position too. It is set to (100, 100) here to show that the view
    // ignores it and uses its own top-left corner.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(100, 100),
                          view.mapToGlobal(QPoint(100, 100)));
    QApplication::sendEvent(&view, &key);
    // sendEvent has already returned, so the menu is open without blocking its caller, and the
    // test can inspect it through openMenu.
    QMenu* menu = view.openMenu();
    QVERIFY(menu != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QCOMPARE(menu->pos(), view.mapToGlobal(view.contentsRect().topLeft() + QPoint(2, 10)));
    QCOMPARE(menu->actions().at(0)->text(), QStringLiteral("Change Font"));
    QMenu* sortMenu = SortSubmenu(*menu);
    QVERIFY(sortMenu != nullptr);
    QCOMPARE(menu->actions().at(2)->text(), QStringLiteral("Sort by"));
    // Collecting every checked entry proves both that the current order is marked and that no
    // other one is.
    QStringList checked;
    for (QAction* action : sortMenu->actions())
        if (action->isChecked()) checked << action->text();
    QCOMPARE(checked, QStringList{"Filesize"});

    // Colour and font commands leave the view through the signal, in the order triggered, and do
    // not disturb the sort order.
    QSignalSpy commands(&view, &results::FileListView::menuCommand);
    ActionOf(*menu, results::ChangeFileListColors)->trigger();
    ActionOf(*menu, results::ChangeFileListFont)->trigger();
    QCOMPARE(commands.size(), 2);
    QCOMPARE(commands.at(0).at(0).toInt(), results::ChangeFileListColors);
    QCOMPARE(commands.at(1).at(0).toInt(), results::ChangeFileListFont);
    QCOMPARE(model.SortCommand(), results::SortBySize);
    menu->close();
}

void ListViewsTest::mouseMenuOpensWhereClickedAndSorts() {
    Records records;
    results::FileListModel model;
    model.AddResult(records.heading("/f"));
    model.AddResult(records.file("b", 1, 5));
    model.AddResult(records.file("a", 1, 900));
    results::FileListView view(*config_, model);
    view.resize(400, 300);
    view.move(50, 40);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    // The position is in viewport coordinates and the event is sent to the viewport, as for a real
    // right click. The menu has to open at exactly the matching screen position.
    const QPoint inViewport(120, 90);
    const QPoint global = view.viewport()->mapToGlobal(inViewport);
    QContextMenuEvent click(QContextMenuEvent::Mouse, inViewport, global);
    QApplication::sendEvent(view.viewport(), &click);
    QMenu* menu = view.openMenu();
    QVERIFY(menu != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QCOMPARE(menu->pos(), global);
    QSignalSpy commands(&view, &results::FileListView::menuCommand);
    ActionOf(*menu, results::SortByName)->trigger();
    QCOMPARE(model.SortCommand(), results::SortByName);
    // By name, a comes before b; by size, b with 5 would come before a with 900. The result
    // therefore shows that the name command was carried out.
    QCOMPARE(Labels(model), (QStringList{"/f", "a", "b"}));
    QCOMPARE(commands.size(), 0);  // the list sorts itself
    menu->close();
}

void ListViewsTest::hitListMenuSpeaksTheLanguageAndHandsOnItsCommands() {
    results::HitListModel model(*config_);
    results::HitListView view(*config_, model);
    view.resize(300, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The view was built in English, so German texts prove that the menu is worded when it opens.
    app::SetLanguage(app::German);
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(10, 10),
                          view.mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(&view, &key);
    // Switched back before any check can leave the function. The open menu keeps its German
    // entries.
    app::SetLanguage(app::English);
    QMenu* menu = view.openMenu();
    QVERIFY(menu != nullptr);
    QStringList texts;
    for (QAction* action : menu->actions()) texts << action->text();
    QCOMPARE(texts, (QStringList{QString::fromUtf8("Farbe \xC3\xA4ndern"),
                                 QString::fromUtf8("Font \xC3\xA4ndern")}));
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    // The hit list offsets its menu by 2 pixels downwards, where the file list uses 10.
    QCOMPARE(menu->pos(), view.mapToGlobal(view.contentsRect().topLeft() + QPoint(2, 2)));
    QSignalSpy commands(&view, &results::HitListView::menuCommand);
    ActionOf(*menu, results::ChangeHitListFont)->trigger();
    QCOMPARE(commands.size(), 1);
    QCOMPARE(commands.at(0).at(0).toInt(), results::ChangeHitListFont);
    menu->close();
}

// --- File list: painting ---

namespace {

// Wider than the columns of every painted test row. With widths of 100, 40, 60, 90 and 90 the
// columns end at 380, so the last 20 pixels can hold no text.
constexpr int RowWidth = 600;

// The result of painting one file list row. The height is the bare font height, without the extra
// pixel that the view adds to its rows.
struct FileRowPicture {
    QImage image;
    results::FileRowGeometry geometry;
    int height = 0;
};

// Calls the delegate directly, with no view or model involved, so the picture depends on nothing
// but the settings, the record, the widths and the state.
FileRowPicture PaintFileRow(const settings::CQsConfig& config, const FileResult& record,
                            std::array<int, 5> widths, results::RowPaintState state = {}) {
    const QFont font = TestFont();
    const QFontMetrics metrics(font);
    FileRowPicture picture;
    picture.height = metrics.height();
    picture.image = Blank(RowWidth, picture.height);
    picture.geometry.rect = QRect(0, 0, RowWidth, picture.height);
    picture.geometry.columnWidths = widths;
    results::FileListDelegate delegate(config);
    QPainter painter(&picture.image);
    painter.setFont(font);
    delegate.paintRow(painter, metrics, picture.geometry, record, state, nullptr);
    return picture;
}

}  // namespace

void ListViewsTest::filesWithHitsAreIndentedByTwoBlanks() {
    Records records;
    records.heading("/d");
    const FileResult* withHits = records.file("name.txt", 2);
    const FileResult* without = records.file("name.txt", 0);
    const std::array<int, 5> widths{300, 40, 60, 90, 90};
    const QFont font = TestFont();
    // The comparison stops at the end of column 0, since the columns after it hold the count, size
    // and dates, which the reference does not draw.
    const QRect column0(0, 0, 300, QFontMetrics(font).height());

    for (const auto& [record, text] : {std::pair{withHits, QStringLiteral("  name.txt")},
                                       std::pair{without, QStringLiteral("name.txt")}}) {
        const FileRowPicture painted = PaintFileRow(*config_, *record, widths);
        QImage expected = Blank(RowWidth, painted.height);
        QPainter painter(&expected);
        painter.fillRect(expected.rect(), Fixed(White));
        // A file name starts 4 pixels from the left and one pixel above the row's top. The blanks
        // are part of the drawn text, so the indent is as wide as two blanks of the font.
        DrawReference(painter, font, Fixed(Black), 4, -1, text);
        painter.end();
        QVERIFY2(SameRegion(painted.image, expected, column0), qPrintable(text));
    }
}

void ListViewsTest::folderRowsPaintAtTheLeftEdgeInTheFolderSlot() {
    Records records;
    const FileResult* folder = records.heading("/home/user/src");
    const std::array<int, 5> widths{300, 40, 60, 90, 90};
    const FileRowPicture painted = PaintFileRow(*config_, *folder, widths);
    const QFont font = TestFont();
    QImage expected = Blank(RowWidth, painted.height);
    QPainter painter(&expected);
    painter.fillRect(expected.rect(), Fixed(Silver));
    // A folder name starts at x = 0, without the 4 pixel margin that file names have.
    DrawReference(painter, font, Fixed(Navy), 0, -1, QStringLiteral("/home/user/src"));
    painter.end();
    QVERIFY(painted.image == expected);  // the other columns stay empty
}

void ListViewsTest::narrowColumnsShowDotsThenNothing() {
    Records records;
    records.heading("/d");
    const FileResult* file = records.file("f", 1, 1234567);
    const QFont font = TestFont();
    const QFontMetrics metrics(font);
    // Text needs its own width plus 3 pixels to be shown in full. The size column is used because
    // its text can be set exactly through the record.
    const int textWidth = metrics.horizontalAdvance(QStringLiteral("1234567"));
    const int dotsWidth = metrics.horizontalAdvance(QStringLiteral("..."));
    // The cases rely on this: only when the dots are narrower than the number can a column one
    // pixel too narrow for the number still hold them.
    QVERIFY(dotsWidth < textWidth);
    const int height = metrics.height();

    struct Case {
        int width;
        QString shown;
    };
    // Each pair of cases sits on either side of a limit. If the number were 50 pixels wide and the
    // dots 9, width 53 shows the number, 52 and 12 show the dots, and 11 shows nothing.
    const Case cases[] = {
        {textWidth + 3, QStringLiteral("1234567")},
        {textWidth + 2, QStringLiteral("...")},
        {dotsWidth + 3, QStringLiteral("...")},
        {dotsWidth + 2, QString()},
    };
    for (const Case& c : cases) {
        const std::array<int, 5> widths{100, 40, c.width, 90, 90};
        const FileRowPicture painted = PaintFileRow(*config_, *file, widths);
        // The size column begins after the first two, at 100 + 40 = 140, and its text is aligned
        // to this right edge, ending 3 pixels before it.
        const int right = 100 + 40 + c.width;
        const QRect column2(140, 0, c.width, height);
        QImage expected = Blank(RowWidth, height);
        QPainter painter(&expected);
        painter.fillRect(expected.rect(), Fixed(White));
        if (!c.shown.isEmpty())
            DrawReference(painter, font, Fixed(Black),
                          right - metrics.horizontalAdvance(c.shown) - 3, -1, c.shown);
        painter.end();
        QVERIFY2(SameRegion(painted.image, expected, column2),
                 qPrintable(QStringLiteral("width %1").arg(c.width)));
        // Checks the empty case without relying on the reference drawing.
        if (c.shown.isEmpty()) QVERIFY(Uniform(painted.image, column2, Fixed(White)));
    }
}

void ListViewsTest::selectedRowPaintsInTheCursorSlot() {
    Records records;
    records.heading("/d");
    // A file without hits, so that the cursor colours are seen to replace slot 0 on an ordinary
    // row.
    const FileResult* file = records.file("x", 0);
    const std::array<int, 5> widths{100, 40, 60, 90, 90};
    results::RowPaintState state;
    state.selected = true;
    const FileRowPicture painted = PaintFileRow(*config_, *file, widths, state);
    // The far right of the row holds no text: only the slot's background.
    QVERIFY(Uniform(painted.image, QRect(RowWidth - 20, 0, 20, painted.height), Fixed(Blue)));
    QVERIFY(painted.image.pixelColor(4, painted.height / 2) != Fixed(White));
}

void ListViewsTest::focusedListPaintsSlotZeroBackgroundsActive() {
    auto config = MakeConfig();
    // The active background is chosen by comparing colours, not slot numbers: a folder slot with
    // the same background as slot 0 turns active too.
    config->ColorTable()[1] = {Navy, White};  // folders share slot 0's background
    config->RebuildBrushes();
    Records records;
    const FileResult* folder = records.heading("/d");
    const FileResult* file = records.file("x");
    const std::array<int, 5> widths{100, 40, 60, 90, 90};
    // Lies to the right of the last column, which ends at 380, so nothing but background is found
    // there.
    const QRect far(RowWidth - 20, 0, 20, 4);

    results::RowPaintState focused;
    focused.focused = true;
    QVERIFY(Uniform(PaintFileRow(*config, *file, widths, focused).image, far, Fixed(Olive)));
    QVERIFY(Uniform(PaintFileRow(*config, *folder, widths, focused).image, far, Fixed(Olive)));
    // The same file painted without the focused state keeps slot 0's White.
    QVERIFY(Uniform(PaintFileRow(*config, *file, widths).image, far, Fixed(White)));
    // The cursor slot has a background of its own and keeps it.
    focused.selected = true;
    QVERIFY(Uniform(PaintFileRow(*config, *file, widths, focused).image, far, Fixed(Blue)));

    // The list paints focused only while UseFocus is on and it has the focus.
    results::FileListModel model;
    results::FileListView view(*config, model);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.activateWindow();
    view.setFocus();
    // The window system grants focus some time after the request, so the test waits for it.
    QVERIFY(QTest::qWaitFor([&] { return view.hasFocus(); }));
    // The view reads the setting at each call; switching it needs neither a new view nor a rebuild
    // of the brushes.
    config->SetUseFocus(0);
    QVERIFY(!view.paintsFocused());
    config->SetUseFocus(1);
    QVERIFY(view.paintsFocused());
    // The list has no rows, so the middle of the viewport shows the background of the empty area,
    // which has to turn active as well.
    const QImage grabbed = view.viewport()->grab().toImage();
    QCOMPARE(grabbed.pixelColor(grabbed.width() / 2, grabbed.height() / 2), Fixed(Olive));
}

// --- Hit list: texts ---

void ListViewsTest::hitTextsDecodeWindows1252OneCharacterPerByte() {
    FileResult* file = FileResult::NewFile("/d", "f");
    std::unique_ptr<FileResult> owner(file);
    // In Windows-1252, 80 is the euro sign, 81 is unassigned and keeps its number, E4 is a-umlaut
    // and 9F is U+0178. The tab becomes one blank. Seven bytes give seven characters, so hit
    // positions counted in bytes also fit the shown text.
    const std::string bytes = "\x80\x81\t\xE4\x9F x";
    file->addHit(bytes, 100, 3, 5, 42);
    results::HitListModel model(*config_);
    model.ShowHits(file);
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("42"));
    // The hit starts at character 3 counted from 0; the column is shown counted from 1.
    QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("4"));
    const QString text = model.data(model.index(0, 2)).toString();
    QCOMPARE(text.size(), qsizetype(bytes.size()));
    QCOMPARE(text, QString(QChar(0x20AC)) + QChar(0x81) + QChar(' ') + QChar(0xE4) + QChar(0x178) +
                       QStringLiteral(" x"));
}

void ListViewsTest::dosTextIsShownAsWindowsTextWhenAsked() {
    auto config = MakeConfig();
    std::unique_ptr<FileResult> file(FileResult::NewFile("/d", "f"));
    file->addHit("\x84\x81\tz", 0, 0, 1, 1);  // code page 850: a-umlaut, u-umlaut
    results::HitListModel model(*config);
    model.ShowHits(file.get());
    // Read as Windows-1252, byte 84 is a low double quotation mark and 81 is unassigned.
    QCOMPARE(model.data(model.index(0, 2)).toString(), QString(QChar(0x201E)) + QChar(0x81) + " z");
    // The hits are not shown again, so the second reading proves that the model consults the
    // setting each time a text is asked for. The tab is a blank in both cases.
    config->SetShowASCII(1);
    QCOMPARE(model.data(model.index(0, 2)).toString(), QString::fromUtf8("\xC3\xA4\xC3\xBC z"));
}

void ListViewsTest::errorHitShowsMinusOneZeroAndTheMessage() {
    std::unique_ptr<FileResult> file(FileResult::NewFile("/d", "f"));
    file->addErrorHit();
    results::HitListModel model(*config_);
    model.ShowHits(file.get());
    QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("-1"));
    QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("0"));
    // The line text of an error hit comes from the text table, so it is compared with the same
    // table entry instead of a fixed wording.
    QCOMPARE(model.data(model.index(0, 2)).toString(),
             QString::fromUtf8(app::Text(app::MessageGroup, 1243)));
}

void ListViewsTest::showingAFolderHeadingEmptiesTheList() {
    std::unique_ptr<FileResult> file(FileResult::NewFile("/d", "f"));
    file->addHit("a", 0, 0, 1, 1);
    file->addHit("b", 2, 0, 1, 2);
    std::unique_ptr<FileResult> heading(FileResult::NewHeading("/d"));
    results::HitListModel model(*config_);
    // A model that has been given no result yet has no rows.
    QCOMPARE(model.rowCount(), 0);
    model.ShowHits(file.get());
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.data(model.index(1, 2)).toString(), QStringLiteral("b"));
    model.ShowHits(heading.get());
    QCOMPARE(model.rowCount(), 0);
    // The heading is still remembered as the shown result, although it has no hits to list.
    QCOMPARE(model.ShownResult(), heading.get());
}

// --- Hit list: painting ---

namespace {

// The result of painting one hit list row. `lineLeft` is the x position where the line text
// begins, just after the two number columns.
struct HitRowPicture {
    QImage image;
    int lineLeft = 0;
    int height = 0;
};

// With the default widths of 60 and 50 the line text starts at x = 110, which leaves 490 of the
// 600 pixels for it.
HitRowPicture PaintHitRow(const settings::CQsConfig& config, const FileResult& record,
                          const search::SearchHit& hit, int rowWidth = 60, int columnWidth = 50,
                          results::RowPaintState state = {}) {
    const QFont font = TestFont();
    const QFontMetrics metrics(font);
    HitRowPicture picture;
    picture.height = metrics.height();
    picture.image = Blank(RowWidth, picture.height);
    picture.lineLeft = rowWidth + columnWidth;
    results::HitRowGeometry geometry;
    geometry.rect = QRect(0, 0, RowWidth, picture.height);
    geometry.rowWidth = rowWidth;
    geometry.columnWidth = columnWidth;
    results::HitListDelegate delegate(config);
    QPainter painter(&picture.image);
    painter.setFont(font);
    delegate.paintRow(painter, metrics, geometry, record, hit, state, nullptr);
    return picture;
}

/// The x range [from, to) where the bottom pixel row has colour `color`,
/// searched from `start`; (-1, -1) when none.
std::pair<int, int> SpanOf(const QImage& image, QColor color, int start = 0) {
    // The bottom row lies below the baseline, where letters such as HIT leave the background
    // unbroken. Higher up, their strokes would cut the span into pieces.
    const int y = image.height() - 1;
    int from = -1;
    for (int x = start; x < image.width(); ++x) {
        const bool inside = image.pixelColor(x, y) == color;
        if (inside && from < 0) from = x;
        // Ends at the first run of the colour; later runs are not looked at.
        if (!inside && from >= 0) return {from, x};
    }
    // A run that reaches the right edge ends at the image width, which keeps the end exclusive in
    // this case too.
    return from < 0 ? std::pair{-1, -1} : std::pair{from, image.width()};
}

}  // namespace

void ListViewsTest::hitIsMarkedOverTabsAtItsCharacters() {
    std::unique_ptr<FileResult> file(FileResult::NewFile("/d", "f"));
    // Counting each tab as one character, H is character 4 and the hit ends before character 7.
    const search::SearchHit* hit = file->addHit("\tab\tHIT rest", 1000, 4, 7, 9);
    const HitRowPicture painted = PaintHitRow(*config_, *file, *hit);
    const QFontMetrics metrics(TestFont());
    // Tabs are drawn as single blanks, so the mark's edges are measured on the text with blanks in
    // their place: four characters before the hit, seven up to its end.
    const int a = metrics.horizontalAdvance(QStringLiteral(" ab "));
    const int b = metrics.horizontalAdvance(QStringLiteral(" ab HIT"));
    QCOMPARE(SpanOf(painted.image, Fixed(Red)),
             std::pair(painted.lineLeft + a, painted.lineLeft + b));

    // The hit's characters are drawn over the mark in the hit's foreground.
    QImage expected = Blank(RowWidth, painted.height);
    QPainter painter(&expected);
    painter.fillRect(QRect(painted.lineLeft + a, 0, b - a, painted.height), Fixed(Red));
    // The characters stand where the line's fractional measure puts them.
    painter.setFont(TestFont());
    painter.setPen(Fixed(White));
    painter.drawText(
        QPointF(
            painted.lineLeft + QFontMetricsF(TestFont()).horizontalAdvance(QStringLiteral(" ab ")),
            metrics.ascent()),
        QStringLiteral("HIT"));
    painter.end();
    QVERIFY(
        SameRegion(painted.image, expected, QRect(painted.lineLeft + a, 0, b - a, painted.height)));
    // Left of the line column only the hit-text background and the numbers.
    QCOMPARE(painted.image.pixelColor(1, painted.height - 1), Fixed(Aqua));
}

void ListViewsTest::selectedRowMarksTheCurrentHitAndTheNumberCells() {
    std::unique_ptr<FileResult> file(FileResult::NewFile("/d", "f"));
    const search::SearchHit* hit = file->addHit("xx HIT", 1000, 3, 6, 9);
    results::RowPaintState state;
    state.selected = true;
    const HitRowPicture painted = PaintHitRow(*config_, *file, *hit, 60, 50, state);
    // The cursor background covers the row and column cells without a gap, from x = 0 to 110, and
    // stops where the line text begins.
    QCOMPARE(SpanOf(painted.image, Fixed(Purple)), std::pair(0, painted.lineLeft));
    // The selected row's hit changes from the hit slot to the current-hit slot, so no Red may
    // remain.
    QCOMPARE(SpanOf(painted.image, Fixed(Red)), std::pair(-1, -1));
    const QFontMetrics metrics(TestFont());
    QCOMPARE(SpanOf(painted.image, Fixed(Lime)),
             std::pair(painted.lineLeft + metrics.horizontalAdvance(QStringLiteral("xx ")),
                       painted.lineLeft + metrics.horizontalAdvance(QStringLiteral("xx HIT"))));
    // The rest of the line keeps the hit-text background.
    QCOMPARE(painted.image.pixelColor(RowWidth - 2, painted.height - 1), Fixed(Aqua));
}

void ListViewsTest::keywordsTakeTheirSlotOnlyWhenHighlighting() {
    // The file record gets a pointer to a rule set inside this object, which is therefore declared
    // first and destroyed last.
    viewer::HilightRuleSets sets;
    // A minimal rule set for *.c files with the single keyword int and the operators ; and =.
    viewer::ParseHilightText(sets, "{\nmuster=*.c\nwoerter=int\noperator=;=\n}\n");
    QVERIFY(sets.sets.first() != nullptr);
    std::unique_ptr<FileResult> file(FileResult::NewFile("/d", "f.c"));
    file->ruleSet = sets.sets.first();
    const search::SearchHit* hit = file->addHit("int HIT;", 500, 4, 7, 3);
    const QFontMetrics metrics(TestFont());
    const int keywordEnd = metrics.horizontalAdvance(QStringLiteral("int"));

    auto config = MakeConfig();
    // The setting is read each time a row is painted, so one settings record serves for all three
    // pictures.
    config->SetUseHilighting(1);
    const HitRowPicture on = PaintHitRow(*config, *file, *hit);
    // The keyword opens the line, so its background runs from the line's left edge over the width
    // of "int".
    QCOMPARE(SpanOf(on.image, Fixed(DarkGreen)), std::pair(on.lineLeft, on.lineLeft + keywordEnd));
    // The hit is still drawn last, over the runs.
    QCOMPARE(SpanOf(on.image, Fixed(Red)),
             std::pair(on.lineLeft + metrics.horizontalAdvance(QStringLiteral("int ")),
                       on.lineLeft + metrics.horizontalAdvance(QStringLiteral("int HIT"))));

    config->SetUseHilighting(0);
    const HitRowPicture off = PaintHitRow(*config, *file, *hit);
    QCOMPARE(SpanOf(off.image, Fixed(DarkGreen)), std::pair(-1, -1));
    // With highlighting off, the place under the keyword shows the ordinary hit-text background.
    QCOMPARE(off.image.pixelColor(off.lineLeft + 1, off.height - 1), Fixed(Aqua));

    // Without a rule set the line is drawn plainly even with highlighting on.
    config->SetUseHilighting(1);
    file->ruleSet = nullptr;
    const HitRowPicture plain = PaintHitRow(*config, *file, *hit);
    QCOMPARE(SpanOf(plain.image, Fixed(DarkGreen)), std::pair(-1, -1));
}

void ListViewsTest::narrowRowColumnShowsDotsThenNothing() {
    std::unique_ptr<FileResult> file(FileResult::NewFile("/d", "f"));
    const search::SearchHit* hit = file->addHit("x", 0, 0, 1, 1234567);
    const QFont font = TestFont();
    const QFontMetrics metrics(font);
    const int textWidth = metrics.horizontalAdvance(QStringLiteral("1234567"));
    const int dotsWidth = metrics.horizontalAdvance(QStringLiteral("..."));
    // Uses the same limits as the file list's size column: the text plus 3 pixels fits, one pixel
    // less gives dots, and less than the dots plus 3 gives nothing.
    for (const auto& [width, shown] :
         {std::pair{textWidth + 3, QStringLiteral("1234567")},
          std::pair{textWidth + 2, QStringLiteral("...")}, std::pair{dotsWidth + 2, QString()}}) {
        const HitRowPicture painted = PaintHitRow(*config_, *file, *hit, width, 50);
        QImage expected = Blank(RowWidth, painted.height);
        QPainter painter(&expected);
        painter.fillRect(expected.rect(), Fixed(Aqua));
        // Row numbers end 3 pixels before the right edge of their column. Their top is at 0,
        // whereas file list texts start one pixel higher.
        if (!shown.isEmpty())
            DrawReference(painter, font, Fixed(Black), width - metrics.horizontalAdvance(shown) - 3,
                          0, shown);
        painter.end();
        QVERIFY2(SameRegion(painted.image, expected, QRect(0, 0, width, painted.height)),
                 qPrintable(QStringLiteral("width %1").arg(width)));
    }
}

void ListViewsTest::lineColumnFillsTheListWidth() {
    auto config = MakeConfig();
    // Entries 5 and 6 hold the widths of the Row and Column sections. The line section takes what
    // they leave, less 4 pixels.
    config->ColumnSettings()[5] = 40;
    config->ColumnSettings()[6] = 30;
    results::HitListModel model(*config);
    results::HitListView view(*config, model);
    view.resize(400, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // For a viewport 400 wide that would be 400 - 40 - 30 - 4 = 326. The viewport is asked for its
    // real width, since a frame may take some of the window.
    QCOMPARE(view.header()->sectionSize(2), view.viewport()->width() - 40 - 30 - 4);
    view.resize(600, 200);
    // A resize may reach the viewport later, so the test waits until it is clearly past the old
    // width of at most 400.
    QVERIFY(QTest::qWaitFor([&] { return view.viewport()->width() > 500; }));
    QCOMPARE(view.header()->sectionSize(2), view.viewport()->width() - 40 - 30 - 4);
    QCOMPARE(view.header()->sectionSize(0), 40);
    QCOMPARE(view.header()->sectionSize(1), 30);
    // At about 50 pixels the rest would be negative, 50 - 74 = -24, so the section has to stop at
    // 0 while the number columns keep their widths.
    view.resize(50, 200);
    QVERIFY(QTest::qWaitFor([&] { return view.viewport()->width() < 60; }));
    QCOMPARE(view.header()->sectionSize(2), 0);
}

// Supplies main(), which creates the QApplication before the test object, so fonts and widgets can
// be used in every test. The class is declared in a source file, so the generated moc code has to
// be included after it.
QTEST_MAIN(ListViewsTest)
#include "list_views_test.moc"
