// LogFont <-> QFont: sizes as measured on screen, weights, styles, round trips.
#include "gui/base/font_glue.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QTest>
#include <climits>

#include "gui/gui_tests.h"
#include "gui/window_fixtures.h"

using gui::FontUse;
using gui::FromQFont;
using gui::ToQFont;
using settings::LogFont;

// QFETCH and the data columns carry a LogFont inside a QVariant, which needs the type declared as
// a metatype, outside any namespace and ahead of the first column that uses it.
Q_DECLARE_METATYPE(settings::LogFont)

namespace {

// A weight left out is 0, which stands for the default weight. Fields not set here keep the values
// of a default constructed LogFont.
LogFont Described(const char* face, int height, int weight = 0) {
    LogFont font;
    font.faceName = face;
    font.height = height;
    font.weight = weight;
    return font;
}

}  // namespace

// Sizes are mostly read back through QFontInfo and QFontMetrics, which describe the font Qt
// matched, while QFont itself only repeats what was asked for.
class FontGlueTest : public QObject {
    Q_OBJECT

private slots:
    void negativeHeightIsTheCharacterHeight_data() {
        QTest::addColumn<int>("height");
        QTest::newRow("-12") << -12;
        QTest::newRow("-16") << -16;
        QTest::newRow("-27") << -27;
    }
    void negativeHeightIsTheCharacterHeight() {
        QFETCH(int, height);
        const QFont font = ToQFont(Described("Courier New", height), FontUse::Viewer);
        // The sign marks the kind of height, so -12 has to give a font of 12 pixels.
        QCOMPARE(QFontInfo(font).pixelSize(), -height);
    }

    void positiveHeightIsTheCellHeight_data() {
        QTest::addColumn<int>("height");
        QTest::newRow("14") << 14;
        QTest::newRow("20") << 20;
        QTest::newRow("33") << 33;
    }
    void positiveHeightIsTheCellHeight() {
        QFETCH(int, height);
        const QFont font = ToQFont(Described("MS Sans Serif", height));
        // The height is a cell to fill, so one bound is not enough: a font far too small would
        // pass it. With a cell of 20, this font may measure at most 20 and one a pixel larger must
        // measure 21 or more, which pins the result to the largest size that fits.
        const int lineHeight = QFontMetrics(font).height();
        QVERIFY2(lineHeight <= height, qPrintable(QString::number(lineHeight)));
        // The next pixel size would no longer fit the cell.
        QFont larger = font;
        // The size comes from QFontInfo because QFont::pixelSize() is -1 for a font sized in
        // points.
        larger.setPixelSize(QFontInfo(font).pixelSize() + 1);
        QVERIFY(QFontMetrics(larger).height() > height);
        // A cell holds the character plus its leading, so the same number as a
        // character height gives a font at least as large.
        const QFont character = ToQFont(Described("MS Sans Serif", -height));
        QVERIFY(QFontInfo(character).pixelSize() >= QFontInfo(font).pixelSize());
    }

    void heightZeroKeepsTheDefaultSize() {
        const QFont font = ToQFont(Described("MS Sans Serif", 0));
        // The expected size is read from a default QFont, so the test holds whatever that default
        // is on the system.
        QCOMPARE(QFontInfo(font).pixelSize(), QFontInfo(QFont()).pixelSize());
    }

    void extremeHeightsDrawLikeTheNearestSaneOne_data() {
        // A height 0 is the default size; sizes are bounded to 1..400 pixels,
        // as character height and as cell height alike.
        QTest::addColumn<int>("height");
        // This is a height too, not a pixel count, and goes through ToQFont as well. Its sign
        // therefore has to match: -401 is compared with -400, but 100000 with the cell height 400.
        QTest::addColumn<int>("drawnLike");
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("-1") << -1 << -1;
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("-400") << -400 << -400;
        QTest::newRow("-401") << -401 << -400;
        QTest::newRow("100000") << 100000 << 400;
        QTest::newRow("-100000") << -100000 << -400;
        QTest::newRow("INT_MAX") << INT_MAX << 400;
        // INT_MIN has no positive counterpart in an int, so it must be bounded before its sign is
        // turned; negating it first would overflow.
        QTest::newRow("INT_MIN") << INT_MIN << -400;
    }
    void extremeHeightsDrawLikeTheNearestSaneOne() {
        QFETCH(int, height);
        QFETCH(int, drawnLike);
        // Qt complains about a pixel size of zero or less in a message with these words. The watch
        // has to exist before the first conversion, and its list must still be empty after the
        // loop.
        gui_tests::QtMessageWatch warnings(QStringLiteral("Pixel size"));
        for (FontUse use : {FontUse::List, FontUse::Viewer}) {
            const QFont font = ToQFont(Described("MS Sans Serif", height), use);
            const QFont sane = ToQFont(Described("MS Sans Serif", drawnLike), use);
            const int pixels = QFontInfo(font).pixelSize();
            QVERIFY2(pixels >= 1 && pixels <= 400, qPrintable(QString::number(pixels)));
            // A font sized in points reports -1 here, which is allowed; a pixel size that was set
            // must lie within the bounds.
            QVERIFY(font.pixelSize() == -1 || (font.pixelSize() >= 1 && font.pixelSize() <= 400));
            QCOMPARE(pixels, QFontInfo(sane).pixelSize());
            QVERIFY(QFontMetrics(font).height() >= 1);
        }
        QCOMPARE(warnings.Seen(), QStringList());
    }

    void weightZeroIsTheDefaultWeight() {
        QCOMPARE(ToQFont(Described("MS Sans Serif", 14, 0)).weight(), QFont().weight());
        QCOMPARE(ToQFont(Described("MS Sans Serif", 14, 700)).weight(), int(QFont::Bold));
        // The two checks above look at the weight requested, these two at the face matched for it:
        // 700 must end in a bold one and 400 must not.
        QVERIFY(QFontInfo(ToQFont(Described("MS Sans Serif", -14, 700))).bold());
        QVERIFY(!QFontInfo(ToQFont(Described("MS Sans Serif", -14, 400))).bold());
    }

    void stylesAreKept() {
        LogFont described = Described("MS Sans Serif", -14);
        described.italic = 1;
        described.underline = 1;
        described.strikeOut = 1;
        const QFont font = ToQFont(described);
        QVERIFY(font.italic());
        QVERIFY(font.underline());
        QVERIFY(font.strikeOut());
        // The request alone could be italic while the matched face is upright, so the matched face
        // is asked as well.
        QVERIFY(QFontInfo(font).italic());
    }

    void viewerFontHasFixedPitch() {
        // Even a face that no system has falls back to a monospaced one.
        for (const char* face : {"Courier New", "No Such Face Anywhere"}) {
            const QFont font = ToQFont(Described(face, -14, 400), FontUse::Viewer);
            // The style hint steers Qt to a monospaced substitute when the face name finds no
            // match.
            QCOMPARE(font.styleHint(), QFont::TypeWriter);
            const QFontMetrics metrics(font);
            // Eight narrow and eight wide letters take the same width only if the pitch is fixed.
            QCOMPARE(metrics.horizontalAdvance(QStringLiteral("iiiiiiii")),
                     metrics.horizontalAdvance(QStringLiteral("WWWWWWWW")));
        }
    }

    void listFontIsProportional() {
        const QFontMetrics metrics(ToQFont(settings::DefaultListFont()));
        QVERIFY(metrics.horizontalAdvance(QStringLiteral("iiiiiiii")) <
                metrics.horizontalAdvance(QStringLiteral("WWWWWWWW")));
    }

    void descriptionsComeBackWhole_data() {
        QTest::addColumn<LogFont>("font");
        QTest::newRow("viewer default") << settings::DefaultViewerFont();
        QTest::newRow("list default") << settings::DefaultListFont();
        LogFont styled = Described("Arial", -20, 700);
        styled.italic = 1;
        styled.underline = 1;
        styled.strikeOut = 1;
        QTest::newRow("bold italic underlined struck") << styled;
        // QFont has no place for several of these fields, so they can survive only if FromQFont
        // takes them from the description passed as its second argument.
        LogFont odd = Described("Times New Roman", 17, 300);
        odd.width = 7;
        odd.escapement = 900;
        odd.orientation = 900;
        odd.charSet = 2;
        odd.outPrecision = 3;
        odd.clipPrecision = 2;
        odd.quality = 5;
        odd.pitchAndFamily = 0x12;
        QTest::newRow("fields a QFont lacks") << odd;
        // The name asked for must come back, not that of the substitute face, and the height must
        // stay positive.
        QTest::newRow("unknown face, cell height") << Described("No Such Face Anywhere", 19, 400);
        LogFont crisp = Described("Courier New", -13);
        crisp.quality = 3;
        QTest::newRow("not antialiased") << crisp;
    }
    void descriptionsComeBackWhole() {
        QFETCH(LogFont, font);
        for (FontUse use : {FontUse::List, FontUse::Viewer}) {
            // The font is unchanged since ToQFont, so with the same description as base and the
            // same use, nothing may differ. For example, a height of 17 must not return as the
            // negative character height of the font it led to.
            const LogFont back = FromQFont(ToQFont(font, use), font, use);
            // These fields are compared singly first because QCOMPARE prints both values on a
            // failure, while the QVERIFY on the whole description does not.
            QCOMPARE(back.faceName, font.faceName);
            QCOMPARE(back.height, font.height);
            QCOMPARE(back.weight, font.weight);
            QVERIFY(back == font);
        }
    }

    void chosenFontBecomesACharacterHeight() {
        // A font as the font dialog hands it back: sized in points, bold.
        QFont chosen(QStringLiteral("DejaVu Sans"));
        chosen.setPointSize(15);
        chosen.setBold(true);
        const LogFont base = settings::DefaultListFont();
        const LogFont described = FromQFont(chosen, base);
        // How many pixels 15 points make depends on the screen resolution, so the number is
        // measured: at 96 dots per inch it is 20, and the height must then be -20.
        const int pixels = QFontInfo(chosen).pixelSize();
        QCOMPARE(described.height, -pixels);
        QCOMPARE(described.weight, int(QFont::Bold));
        QCOMPARE(described.faceName, std::string("DejaVu Sans"));
        const QFont again = ToQFont(described);
        QCOMPARE(QFontInfo(again).pixelSize(), pixels);
        QCOMPARE(again.weight(), chosen.weight());
    }

    void unchangedSizeKeepsTheCellHeight() {
        const LogFont base = settings::DefaultListFont();
        QFont font = ToQFont(base);
        // Only the style changes. The size still equals what the base leads to, so its height must
        // be kept as written.
        font.setItalic(true);
        const LogFont described = FromQFont(font, base);
        QCOMPARE(described.height, base.height);
        QCOMPARE(described.italic, std::uint8_t{1});
        // Now the size differs from that of the base, and the height is written anew as a
        // character height: a font of 11 pixels grown to 17 gives -17.
        font.setPixelSize(QFontInfo(font).pixelSize() + 6);
        QCOMPARE(FromQFont(font, base).height, -QFontInfo(font).pixelSize());
    }
};

// The test program finds this factory by its name, Make followed by the class name, and runs the
// object through the QObject pointer.
std::unique_ptr<QObject> gui_tests::MakeFontGlueTest() {
    return std::make_unique<FontGlueTest>();
}

#include "font_glue_test.moc"
