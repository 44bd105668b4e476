// Dialog units to pixels through the dialog font's metrics.
#include "gui/base/dialog_units.h"

#include <QFontMetrics>
#include <QString>
#include <cstdlib>

namespace gui {

namespace {

// a × b / c rounded to the nearest integer, halves away from zero.
int MulDivRounded(int a, int b, int c) {
    // The product is formed in 64 bits because two ints multiplied can exceed the int range before
    // the division brings the value back down.
    const long long product = static_cast<long long>(a) * b;
    const long long half = c / 2;
    // Integer division drops the fraction, so half the divisor is added to the magnitude first and
    // the sign is put back afterwards. For -3 × 6 / 4 the product is -18, (18 + 2) / 4 gives 5,
    // and the result is -5 for an exact -4.5. The divisor must be positive; the callers here pass
    // 4 and 8.
    const long long magnitude = (std::llabs(product) + half) / c;
    return static_cast<int>(product < 0 ? -magnitude : magnitude);
}

int AverageLetterWidth(const QFont& font) {
    static const QString letters =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const int total = QFontMetrics(font).horizontalAdvance(letters);
    // The string has 52 letters, so total / 26 is twice the average, and adding 1 before halving
    // rounds it. A total of 390 gives 15, then 16 / 2 = 8 for an average of 7.5.
    return (total / 26 + 1) / 2;
}

}  // namespace

DialogUnits::DialogUnits(const QFont& font)
    : DialogUnits(AverageLetterWidth(font), QFontMetrics(font).height()) {}

DialogUnits::DialogUnits(int averageCharWidth, int charHeight)
    : averageCharWidth_(averageCharWidth), charHeight_(charHeight) {}

int DialogUnits::X(int units) const {
    return MulDivRounded(units, averageCharWidth_, 4);
}

int DialogUnits::Y(int units) const {
    return MulDivRounded(units, charHeight_, 8);
}

QRect DialogUnits::Rect(int left, int top, int right, int bottom) const {
    const int x = X(left);
    const int y = Y(top);
    // The size is the difference of the converted edges, not a converted size, so rectangles that
    // share an edge in dialog units share it in pixels too. With a character width of 6, left 1
    // and right 2 become 2 and 3: one pixel wide, where X(1) alone would give 2.
    return QRect(x, y, X(right) - x, Y(bottom) - y);
}

}  // namespace gui
