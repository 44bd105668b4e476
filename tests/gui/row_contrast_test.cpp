// Every row of the file list and the hit list is painted readably: the text
// of each cell stands out from the background it is drawn on, in every state.
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <map>
#include <memory>
#include <string>

#include "core/base/colour_slots.h"
#include "core/search/file_result.h"
#include "core/viewer/hilight_rules.h"
#include "gui/base/colour_glue.h"
#include "gui/gui_tests.h"
#include "gui/results/file_list_delegate.h"
#include "gui/results/file_list_model.h"
#include "gui/results/hit_list_delegate.h"
#include "gui/window_fixtures.h"
#include "settings/settings_test_support.h"

using search::FileResult;

namespace {

constexpr int RowWidth = 400;      // pixels
constexpr int NumberWidth = 40;    // pixels, the hit list's Row column
constexpr int ColumnWidth = 30;    // pixels, the hit list's Column column
// Antialiased glyph edges blend towards the background and may fall below this ratio, so a count
// covers mainly the solid parts of the strokes. The minimum counts in the tests are therefore well
// under the full size of the text.
constexpr double TextRatio = 2.5;  // a pixel this far from its background is text

// A size in pixels keeps the glyphs from scaling with the screen's DPI, which the fixed column
// widths and pixel counts rely on. The style hint steers Qt to another typewriter font where no
// family has this name.
QFont TestFont() {
    QFont font(QStringLiteral("Monospace"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(14);
    return font;
}

// How many pixels of `area` contrast with its background by TextRatio or more.
int TextPixels(const QImage& image, const QRect& area) {
    // The background is read from the painted pixels, not from the configured colours, so `area`
    // must lie on a single background that covers more pixels than any text colour. An area
    // spanning two backgrounds would count the rarer one as text.
    const settings::ColorRef back = gui::FromQColor(gui_tests::MostCommonColour(image, area));
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (gui::ContrastRatio(gui::FromQColor(image.pixelColor(x, y)), back) >= TextRatio)
                ++count;
    return count;
}

// A new QImage holds uninitialised pixels, so it is filled before use. Magenta makes any part the
// delegate leaves unpainted stand out in the image.
QImage Blank(int height) {
    QImage image(RowWidth, height, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 255));
    return image;
}

// The system colours of a desktop whose selection is white on light grey
// and whose grey text is nearly white.
settings::SystemColors WeakSystemColors() {
    settings::SystemColors colors = settings::ClassicSystemColors();
    colors[settings::COLOR_HIGHLIGHT] = settings::Rgb(210, 210, 210);
    colors[settings::COLOR_HIGHLIGHTTEXT] = settings::Rgb(255, 255, 255);
    colors[settings::COLOR_GRAYTEXT] = settings::Rgb(225, 225, 225);
    colors[settings::COLOR_MENUTEXT] = settings::Rgb(200, 200, 200);
    return colors;
}

}  // namespace

// Each test paints one row into an image through the real delegate, then counts contrasting pixels
// in separate areas of it. Qt Test runs the private slots and calls a test once per row of the
// slot with the same name plus "_data". The column names there must match the QFETCH names, and
// the streamed values must follow the column order.
class RowContrastTest : public QObject {
    Q_OBJECT

private slots:
    void hitRowsAreReadable_data() {
        QTest::addColumn<bool>("withRules");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("useFocus");
        QTest::addColumn<bool>("weakDesktop");
        for (bool withRules : {false, true})
            for (bool selected : {false, true})
                for (bool useFocus : {false, true})
                    for (bool weak : {false, true}) {
                        // The four flags give 16 rows, with names such as "C file selected focused
                        // weak desktop", so a failure tells which state was painted.
                        const QString name = QStringLiteral("%1 %2 %3 %4")
                                                 .arg(withRules ? "C file" : "text file")
                                                 .arg(selected ? "selected" : "unselected")
                                                 .arg(useFocus ? "focused" : "unfocused")
                                                 .arg(weak ? "weak desktop" : "classic");
                        QTest::newRow(qPrintable(name))
                            << withRules << selected << useFocus << weak;
                    }
    }

    void hitRowsAreReadable() {
        QFETCH(bool, withRules);
        QFETCH(bool, selected);
        QFETCH(bool, useFocus);
        QFETCH(bool, weakDesktop);
        // Both palettes pass through ReadableSystemColors first, so the weak desktop rows test
        // that adjustment together with the delegate's own choice of colours.
        auto config = testing_support::MakeConfig(gui::ReadableSystemColors(
            weakDesktop ? WeakSystemColors() : settings::ClassicSystemColors()));
        config->SetUseHilighting(1);
        viewer::HilightRuleSets sets;
        viewer::ParseHilightText(sets, "{\nmuster=*.c\nwoerter=int return\noperator=;=\n}\n");
        std::unique_ptr<FileResult> file(
            FileResult::NewFile("/d", withRules ? "main.c" : "licence.txt"));
        // The rule set is assigned by hand, so the file name alone does not turn colouring on
        // here. `sets` is declared before `file` and so outlives it.
        file->ruleSet = withRules ? sets.sets.first() : nullptr;
        // The text before the hit contains both listed words and both operators, so the rules have
        // something to colour there. "HIT" starts at 26, and the end passed to addHit is 29, one
        // past its last character.
        const std::string line = "int value = count; return HIT tail";
        const int hitStart = static_cast<int>(line.find("HIT"));
        const search::SearchHit* hit = file->addHit(line, 1000, hitStart, hitStart + 3, 12);

        const QFont font = TestFont();
        const QFontMetrics metrics(font);
        results::HitListDelegate delegate(*config);
        results::HitRowGeometry geometry;
        geometry.rect = QRect(0, 0, RowWidth, metrics.height() + 1);
        geometry.rowWidth = NumberWidth;
        geometry.columnWidth = ColumnWidth;
        results::RowPaintState state;
        state.selected = selected;
        state.focused = useFocus;
        QImage image = Blank(geometry.rect.height());
        QPainter painter(&image);
        painter.setFont(font);
        delegate.paintRow(painter, metrics, geometry, *file, *hit, state, nullptr);
        // Painting has to be finished before the pixels are read.
        painter.end();

        const int lineLeft = NumberWidth + ColumnWidth;
        // Fractional advances are used because rounding each character would add up over the 26
        // characters before the hit.
        const QFontMetricsF exact(font);
        const QString text = QString::fromStdString(line);
        // The mark is rounded outwards and the areas are then inset, so no area includes its
        // neighbour's edge. With an advance of 8.4 pixels the mark runs from 288 to 314; `before`
        // covers x 71 to 286, `mark` 289 to 312 and `after` 315 to 398.
        const int markLeft = qFloor(lineLeft + exact.horizontalAdvance(text.left(hitStart)));
        const int markRight = qCeil(lineLeft + exact.horizontalAdvance(text.left(hitStart + 3)));
        const int height = geometry.rect.height();
        const QRect numbers(0, 0, lineLeft, height);
        const QRect before(lineLeft + 1, 0, markLeft - lineLeft - 2, height);
        const QRect mark(markLeft + 1, 0, markRight - markLeft - 2, height);
        const QRect after(markRight + 1, 0, RowWidth - markRight - 2, height);
        QVERIFY2(TextPixels(image, numbers) >= 10, "the Row and Column numbers");
        QVERIFY2(TextPixels(image, before) >= 40, "the line before the hit");
        QVERIFY2(TextPixels(image, mark) >= 10, "the marked hit");
        QVERIFY2(TextPixels(image, after) >= 20, "the line after the hit");
    }

    void fileRowsAreReadableAndStayInTheirColumns_data() {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("useFocus");
        QTest::addColumn<bool>("weakDesktop");
        for (bool selected : {false, true})
            for (bool useFocus : {false, true})
                for (bool weak : {false, true}) {
                    const QString name = QStringLiteral("%1 %2 %3")
                                             .arg(selected ? "selected" : "unselected")
                                             .arg(useFocus ? "focused" : "unfocused")
                                             .arg(weak ? "weak desktop" : "classic");
                    QTest::newRow(qPrintable(name)) << selected << useFocus << weak;
                }
    }

    void fileRowsAreReadableAndStayInTheirColumns() {
        QFETCH(bool, selected);
        QFETCH(bool, useFocus);
        QFETCH(bool, weakDesktop);
        auto config = testing_support::MakeConfig(gui::ReadableSystemColors(
            weakDesktop ? WeakSystemColors() : settings::ClassicSystemColors()));
        // At 8 pixels a character this 61-character name would need 488 pixels, more than the
        // whole row, so it must be cut to stay within its 120.
        std::unique_ptr<FileResult> file(FileResult::NewFile(
            "/d", "a_rather_long_file_name_that_does_not_fit_into_its_column.txt"));
        file->addHit("x", 0, 0, 1, 1);
        file->makeHitCountText();

        const QFont font = TestFont();
        const QFontMetrics metrics(font);
        results::FileListDelegate delegate(*config);
        results::FileRowGeometry geometry;
        geometry.rect = QRect(0, 0, RowWidth, metrics.height() + 1);
        // The widths add up to 390 of the 400 pixels; column 1 spans x 120 to 189.
        geometry.columnWidths = {120, 70, 60, 70, 70};
        results::RowPaintState state;
        state.selected = selected;
        state.focused = useFocus;
        QImage image = Blank(geometry.rect.height());
        QPainter painter(&image);
        painter.setFont(font);
        delegate.paintRow(painter, metrics, geometry, *file, state, nullptr);
        painter.end();

        const int height = geometry.rect.height();
        QVERIFY2(TextPixels(image, QRect(0, 0, 120, height)) >= 40, "the name");
        // Column 1 holds only its right-aligned count; the name stops before it.
        const QString count = results::FileListModel::ColumnText(*file, 1);
        // The 3 pixels allow for a margin right of the count. For a count 8 pixels wide this gives
        // 179: x 120 to 176 must be free of text, and the count is looked for in 178 to 188.
        const int countLeft = 120 + 70 - metrics.horizontalAdvance(count) - 3;
        // The area starts at the first pixel of column 1, so a name running over by even one
        // contrasting pixel fails here.
        QCOMPARE(TextPixels(image, QRect(120, 0, countLeft - 120 - 2, height)), 0);
        QVERIFY2(TextPixels(image, QRect(countLeft - 1, 0, 190 - countLeft, height)) >= 3,
                 "the hit count");
    }
};

// Lets the test runner create the test without seeing its class, which exists only in this source
// file. The caller owns the result.
std::unique_ptr<QObject> gui_tests::MakeRowContrastTest() {
    return std::make_unique<RowContrastTest>();
}

#include "row_contrast_test.moc"
