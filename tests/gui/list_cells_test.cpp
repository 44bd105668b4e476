// Cells of the result lists that are too long for their room: a hit far
// right in its line stays in view, a long name or folder ends in "…" with a
// tooltip of its whole text, and a first start's name column holds a usual name.
#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QToolTip>
#include <memory>
#include <string>

#include "core/base/colour_slots.h"
#include "core/base/text_table.h"
#include "core/search/file_result.h"
#include "core/viewer/hilight_rules.h"
#include "gui/app/qs_dialog.h"
#include "gui/base/list_paint.h"
#include "gui/gui_tests.h"
#include "gui/results/file_list_delegate.h"
#include "gui/results/file_list_model.h"
#include "gui/results/file_list_view.h"
#include "gui/results/hit_list_model.h"
#include "gui/results/hit_list_view.h"
#include "gui/results/result_dialog.h"
#include "gui/window_fixtures.h"
#include "search/test_tree.h"

using search::FileResult;

namespace {

const QString Ellipsis(QChar(0x2026));

/// A line of words with "needle" at `column`.
std::string LineWithHitAt(int column) {
    std::string line;
    while (static_cast<int>(line.size()) < column) line += "stock item count price ";
    line.resize(static_cast<std::size_t>(column));
    return line + "needle and the rest of the line after the hit";
}

/// The x ranges [from, to) where the bottom of `band` has colour `color`, in order.
std::vector<std::pair<int, int>> SpansOf(const QImage& image, const QRect& band, QColor color) {
    std::vector<std::pair<int, int>> spans;
    for (int x = band.left(); x <= band.right(); ++x) {
        // The mark's background shows below its characters.
        if (gui_tests::MostCommonColour(image, QRect(x, band.bottom() - 1, 1, 2)) != color)
            continue;
        if (!spans.empty() && spans.back().second == x) {
            spans.back().second = x + 1;
        } else {
            spans.emplace_back(x, x + 1);
        }
    }
    return spans;
}

/// Sends a tooltip request for `point` of `view`'s viewport; the tooltip's
/// text, empty when none shows.
QString ToolTipAt(QAbstractItemView& view, QPoint point) {
    QToolTip::hideText();
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); })) return QStringLiteral("stays");
    QHelpEvent help(QEvent::ToolTip, point, view.viewport()->mapToGlobal(point));
    QApplication::sendEvent(view.viewport(), &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

}  // namespace

class ListCellsTest : public QObject {
    Q_OBJECT

private slots:
    void init() { app::SetLanguage(app::English); }

    void hitsBeyondTheListsEdgeAreMarkedInView_data();
    void hitsBeyondTheListsEdgeAreMarkedInView();
    void longNamesAndFoldersEndInAnEllipsisAndHaveTheirTooltip();
    void aFirstStartsNameColumnShowsAUsualName_data();
    void aFirstStartsNameColumnShowsAUsualName();
};

void ListCellsTest::hitsBeyondTheListsEdgeAreMarkedInView_data() {
    QTest::addColumn<bool>("coloured");
    QTest::addColumn<bool>("selected");
    QTest::newRow("plain") << false << false;
    QTest::newRow("syntax colours") << true << false;
    QTest::newRow("selected") << false << true;
}

void ListCellsTest::hitsBeyondTheListsEdgeAreMarkedInView() {
    QFETCH(bool, coloured);
    QFETCH(bool, selected);
    auto config = gui_tests::MakeWindowConfig();
    config->SetUseHilighting(coloured ? 1 : 0);
    viewer::HilightRuleSets sets;
    viewer::ParseHilightText(sets, "{\nmuster=*.txt\nwoerter=stock price\n}\n");
    std::unique_ptr<FileResult> file(FileResult::NewFile("/demo", "long_lines.txt"));
    file->ruleSet = coloured ? sets.sets.first() : nullptr;
    const int columns[] = {5, 212, 218, 224, 250};
    for (int column : columns)
        file->addHit(LineWithHitAt(column), 10000 + column, column, column + 6, column);
    // The kept end of a longer line, its hit 5 characters into what is kept
    // and 1005 into the line: in view, after "…".
    file->addHit(LineWithHitAt(5), 20000, 5, 11, 300, 1005);
    results::HitListModel model(*config);
    model.ShowHits(file.get());
    results::HitListView view(*config, model);
    // Without the focus rectangle, which would lie over the marks.
    view.setFocusPolicy(Qt::NoFocus);
    view.resize(520, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    if (selected) view.setCurrentIndex(model.index(3, 0));
    const QImage image = view.viewport()->grab().toImage();

    const int lineLeft = view.header()->sectionSize(0) + view.header()->sectionSize(1);
    const int width = view.viewport()->width();
    QVERIFY2(
        QFontMetrics(view.font()).horizontalAdvance(QString::fromStdString(LineWithHitAt(212))) >
            width - lineLeft,
        "the far hits lie beyond the list's edge");
    const QFontMetricsF metrics(view.font());
    const qreal hitWidth = metrics.horizontalAdvance(QStringLiteral("needle"));
    for (int row = 0; row < model.rowCount(); ++row) {
        const QRect band = view.visualRect(model.index(row, 0));
        const int slot =
            selected && row == 3 ? settings::CurrentHitMarkSlot : settings::HitMarkSlot;
        const QColor mark = results::SlotBrush(*config, slot, false).color();
        // The line column's visible part holds the whole mark, and only it.
        const QRect line(lineLeft, band.top(), width - lineLeft, band.height());
        const auto spans = SpansOf(image, line, mark);
        const bool cutLine = row == std::ssize(columns);
        const QString where = QStringLiteral("hit at column %1").arg(cutLine ? 1005 : columns[row]);
        QVERIFY2(spans.size() == 1, qPrintable(where));
        QVERIFY2(std::abs(spans[0].second - spans[0].first - hitWidth) <= 2, qPrintable(where));
        QVERIFY2(spans[0].second <= width - 4, qPrintable(where));
        if (row == 0) {
            // A hit in view stays where its line puts it.
            const qreal at =
                metrics.horizontalAdvance(QString::fromStdString(LineWithHitAt(5)).left(5));
            QVERIFY(std::abs(spans[0].first - lineLeft - at) <= 1);
            continue;
        }
        // A line shown from later on begins with "…" in the line's colour.
        QImage expected = image.copy();
        const QRect ellipsisCell(lineLeft, band.top(),
                                 QFontMetrics(view.font()).horizontalAdvance(Ellipsis),
                                 band.height());
        QPainter painter(&expected);
        painter.fillRect(ellipsisCell, results::SlotBrush(*config, settings::HitTextSlot, false));
        painter.setFont(view.font());
        painter.setPen(results::SlotForeground(*config, settings::HitTextSlot));
        painter.drawText(QPoint(lineLeft, band.top() + QFontMetrics(view.font()).ascent()),
                         Ellipsis);
        painter.end();
        QVERIFY2(expected.copy(ellipsisCell) == image.copy(ellipsisCell), qPrintable(where));
        if (cutLine) {
            // The kept text follows "…" from its start.
            const qreal at =
                metrics.horizontalAdvance(QString::fromStdString(LineWithHitAt(5)).left(5));
            QVERIFY2(
                std::abs(spans[0].first - ellipsisCell.left() - ellipsisCell.width() - at) <= 1,
                qPrintable(where));
            continue;
        }
        // Some of the text before the hit shows between "…" and the mark.
        QVERIFY2(spans[0].first - ellipsisCell.right() > 3 * hitWidth, qPrintable(where));
    }

    // A list too narrow for any of the line keeps painting its rows.
    view.resize(lineLeft / 2, 200);
    QVERIFY(QTest::qWaitFor([&] { return view.viewport()->width() < lineLeft; }));
    QVERIFY(!view.viewport()->grab().isNull());
}

void ListCellsTest::longNamesAndFoldersEndInAnEllipsisAndHaveTheirTooltip() {
    auto config = gui_tests::MakeWindowConfig();
    config->ColumnSettings() = {130, 40, 60, 90, 90, 50, 50, 200};
    const std::string folder = "/demo/src/storage/backends/abstract_interfaces/generated_sources";
    const QString longName = QStringLiteral("low_stock_notification_queue_handlers.cpp");
    std::unique_ptr<FileResult> heading(FileResult::NewHeading(folder));
    std::unique_ptr<FileResult> longFile(FileResult::NewFile(folder, longName.toStdString()));
    longFile->addHit("needle", 0, 0, 6, 1);
    std::unique_ptr<FileResult> shortFile(FileResult::NewFile(folder, "db.cpp"));
    shortFile->addHit("needle", 0, 0, 6, 1);
    results::FileListModel model;
    for (FileResult* record : {heading.get(), longFile.get(), shortFile.get()})
        model.AddResult(record);
    model.FlushPending();
    results::FileListView view(*config, model);
    view.resize(280, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(view.header()->sectionSize(0), 130);
    const QFontMetrics metrics(view.font());
    QVERIFY(metrics.horizontalAdvance(QString::fromStdString(folder)) > view.viewport()->width());

    results::FileRowGeometry geometry;
    const QRect folderBand = view.visualRect(model.index(0, 0));
    const QRect nameBand = view.visualRect(model.index(1, 0));
    geometry.rect = QRect(0, nameBand.top(), view.viewport()->width(), nameBand.height());
    geometry.columnWidths = {130, 40, 60, 90, 90};
    // A name ends in "…" within its column.
    const results::FileCell name = results::FileListDelegate::Cell(metrics, geometry, *longFile, 0);
    QVERIFY(name.cut);
    QVERIFY(name.shown.endsWith(Ellipsis));
    QVERIFY(name.shown.size() > 10);
    QVERIFY((QStringLiteral("  ") + longName).startsWith(name.shown.chopped(1)));
    QVERIFY(name.x + metrics.horizontalAdvance(name.shown) <= 130);
    QCOMPARE(name.whole, longName);
    // A folder keeps its start and its end, "…" between them, within the list's width.
    geometry.rect.moveTop(folderBand.top());
    const results::FileCell path = results::FileListDelegate::Cell(metrics, geometry, *heading, 0);
    QVERIFY(path.cut);
    const qsizetype dots = path.shown.indexOf(Ellipsis);
    QVERIFY(dots > 5 && dots < path.shown.size() - 5);
    QVERIFY(QString::fromStdString(folder).startsWith(path.shown.left(dots)));
    QVERIFY(QString::fromStdString(folder).endsWith(path.shown.mid(dots + 1)));
    QVERIFY(metrics.horizontalAdvance(path.shown) <= view.viewport()->width());

    // The list paints these texts, each in its row (the current row is another).
    view.setCurrentIndex(model.index(2, 0));
    const QImage image = view.viewport()->grab().toImage();
    QImage expected = image.copy();
    QPainter painter(&expected);
    painter.setFont(view.font());
    const auto draw = [&](const QRect& area, int slot, int x, const QString& text) {
        painter.fillRect(area, results::SlotBrush(*config, slot, false));
        painter.setPen(results::SlotForeground(*config, slot));
        painter.drawText(QPoint(x, area.top() - 1 + metrics.ascent()), text);
    };
    const QRect nameArea(0, nameBand.top(), 130, nameBand.height());
    const QRect folderArea(0, folderBand.top(), view.viewport()->width(), folderBand.height());
    draw(nameArea, settings::FileRowSlot, name.x, name.shown);
    draw(folderArea, settings::FolderRowSlot, 0, path.shown);
    painter.end();
    QVERIFY(expected.copy(nameArea) == image.copy(nameArea));
    QVERIFY(expected.copy(folderArea) == image.copy(folderArea));

    // The tooltip of a shortened cell gives its whole text; a whole one has none.
    QCOMPARE(ToolTipAt(view, QPoint(60, nameBand.center().y())), longName);
    QCOMPARE(ToolTipAt(view, folderBand.center()), QString::fromStdString(folder));
    const QRect shortBand = view.visualRect(model.index(2, 0));
    QCOMPARE(ToolTipAt(view, QPoint(40, shortBand.center().y())), QString());
    QToolTip::hideText();
}

void ListCellsTest::aFirstStartsNameColumnShowsAUsualName_data() {
    QTest::addColumn<int>("language");
    QTest::newRow("English") << app::English;
    QTest::newRow("German") << app::German;
}

void ListCellsTest::aFirstStartsNameColumnShowsAUsualName() {
    QFETCH(int, language);
    app::SetLanguage(language);
    // Names of 24 characters, as a source tree holds them.
    const QStringList names = {QStringLiteral("inventory_item_lists.cpp"),
                               QStringLiteral("print_layout_settings.hh"),
                               results::FileListView::UsualName()};
    testing_support::TestTree tree;
    for (const QString& name : names) {
        QCOMPARE(name.size(), 24);
        tree.file("src/" + name.toStdString(), "needle\n");
    }
    auto config = gui_tests::MakeWindowConfig();
    QCOMPARE(config->SettingsLoaded(), 0);
    {
        app::CQsDialog form(*config);
        gui_tests::ShowForm(form);
        gui_tests::FillForm(form, QStringLiteral("*"), QStringLiteral("needle"),
                            QString::fromStdString(tree.root()));
        results::CResultDialog* window = form.StartSearch();
        QVERIFY(window != nullptr);
        QVERIFY(gui_tests::WaitForSearchEnd(*window));
        results::FileListView& list = window->FileList();
        const results::FileListModel& model = window->FileModel();
        QCOMPARE(model.rowCount(), 1 + names.size());
        const QFontMetrics metrics(list.font());
        results::FileRowGeometry geometry;
        geometry.rect = QRect(0, 0, list.viewport()->width(), 20);
        for (int column = 0; column < results::FileListModel::ColumnCount; ++column)
            geometry.columnWidths[static_cast<std::size_t>(column)] =
                list.header()->sectionSize(column);
        for (int row = 1; row < model.rowCount(); ++row) {
            const results::FileCell cell =
                results::FileListDelegate::Cell(metrics, geometry, *model.RecordAt(row), 0);
            QVERIFY2(!cell.cut, qPrintable(cell.whole));
        }
        // The hit count stays in view beside the names.
        QVERIFY(list.header()->sectionSize(0) + list.header()->sectionSize(1) <=
                list.viewport()->width());
        QCOMPARE(config->ColumnSettings()[0], list.header()->sectionSize(0));
    }

    // A list that first shows too narrow for a usual name beside the hit
    // count gives the name column the room there is, never less than its heading's.
    auto narrow = gui_tests::MakeWindowConfig();
    results::FileListModel model;
    results::FileListView list(*narrow, model);
    const int wide = list.header()->sectionSize(0);
    list.resize(200, 150);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    const int room = list.viewport()->width() - list.header()->sectionSize(1);
    QVERIFY(room < wide);
    QCOMPARE(list.header()->sectionSize(0), std::max(room, 100));
    QCOMPARE(narrow->ColumnSettings()[0], list.header()->sectionSize(0));
    app::SetLanguage(app::English);
}

std::unique_ptr<QObject> gui_tests::MakeListCellsTest() {
    return std::make_unique<ListCellsTest>();
}

#include "list_cells_test.moc"
