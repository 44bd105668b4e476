// Dialog units to pixels: the rounding of the scaled values and the font's base units.
#include "gui/base/dialog_units.h"

#include <QFontMetrics>
#include <QTest>

#include "gui/gui_tests.h"

// Exercises the conversion with a fixed 6 by 13 pixel base, where a horizontal unit is 6/4 pixel
// and a vertical one 13/8, so expected values can be worked out by hand. The later tests build the
// base from a real QFont and compare it with QFontMetrics, since those sizes depend on the
// installed fonts.
class DialogUnitsTest : public QObject {
    Q_OBJECT

private slots:
    void unitsScaleByAQuarterAndAnEighth() {
        const gui::DialogUnits units(6, 13);
        QCOMPARE(units.X(0), 0);
        QCOMPARE(units.X(4), 6);
        QCOMPARE(units.X(100), 150);
        QCOMPARE(units.Y(8), 13);
        QCOMPARE(units.Y(80), 130);
    }

    void fractionsRoundToTheNearestPixel() {
        const gui::DialogUnits units(6, 13);
        QCOMPARE(units.X(1), 2);  // 1.5
        QCOMPARE(units.X(3), 5);  // 4.5
        QCOMPARE(units.Y(1), 2);  // 1.625
        QCOMPARE(units.Y(3), 5);  // 4.875
        QCOMPARE(units.Y(4), 7);  // 6.5
        QCOMPARE(units.Y(5), 8);  // 8.125
        // Halves round away from zero on both sides: -1.5 gives -2, and Y(-4), which is -6.5,
        // gives -7.
        QCOMPARE(units.X(-1), -2);
        QCOMPARE(units.Y(-4), -7);
    }

    void rectanglesKeepTheirEdges() {
        const gui::DialogUnits units(6, 13);
        // The last two arguments are the right and bottom edges, not a size: 60 scales to 90 and
        // 24 to 39, which leaves a width of 75.
        const QRect rect = units.Rect(10, 10, 60, 24);
        QCOMPARE(rect.left(), 15);
        QCOMPARE(rect.top(), 16);  // 16.25
        // Left plus width is used because QRect::right() is one less.
        QCOMPARE(rect.left() + rect.width(), 90);
        QCOMPARE(rect.top() + rect.height(), 39);
    }

    void baseUnitsAreMeasuredFromTheFont() {
        QFont font;
        font.setPixelSize(15);
        const gui::DialogUnits units(font);
        const QFontMetrics metrics(font);
        QCOMPARE(units.CharHeight(), metrics.height());
        QCOMPARE(units.Y(8), metrics.height());
        // The average of the letters' own advances, to a pixel.
        int sum = 0;
        for (char c = 'A'; c <= 'Z'; ++c) sum += metrics.horizontalAdvance(QLatin1Char(c));
        for (char c = 'a'; c <= 'z'; ++c) sum += metrics.horizontalAdvance(QLatin1Char(c));
        const double average = sum / 52.0;
        QVERIFY2(qAbs(units.AverageCharWidth() - average) <= 1.0,
                 qPrintable(QStringLiteral("%1 vs %2").arg(units.AverageCharWidth()).arg(average)));
        // Four horizontal units are one average character, so nothing is rounded here.
        QCOMPARE(units.X(4), units.AverageCharWidth());
    }

    void largerFontsGiveLargerDialogs() {
        QFont small;
        small.setPixelSize(10);
        QFont large;
        large.setPixelSize(20);
        QVERIFY(gui::DialogUnits(large).X(200) > gui::DialogUnits(small).X(200));
        QVERIFY(gui::DialogUnits(large).Y(200) > gui::DialogUnits(small).Y(200));
    }
};

std::unique_ptr<QObject> gui_tests::MakeDialogUnitsTest() {
    return std::make_unique<DialogUnitsTest>();
}

#include "dialog_units_test.moc"
