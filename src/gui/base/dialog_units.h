// Dialog units: the layout unit of the program's dialogs, a quarter of the
// dialog font's average character width across and an eighth of its height down.
#pragma once

#include <QFont>
#include <QRect>

namespace gui {

/// Where a control of a dialog stands, in dialog units: its number, left,
/// top, width and height.
struct ControlPlace {
    int control;
    int x, y, width, height;
};

class DialogUnits {
public:
    /// Measures `font`: the average width of the letters A-Z and a-z (rounded)
    /// and the line height.
    explicit DialogUnits(const QFont& font);
    /// Given base units, as the tests and callers with known metrics use them.
    DialogUnits(int averageCharWidth, int charHeight);

    int AverageCharWidth() const { return averageCharWidth_; }
    int CharHeight() const { return charHeight_; }

    /// units × average character width / 4, rounded half away from zero.
    int X(int units) const;
    /// units × character height / 8, rounded half away from zero.
    int Y(int units) const;
    /// A rectangle (left, top, right, bottom in dialog units) in pixels; right
    /// and bottom lie outside it.
    QRect Rect(int left, int top, int right, int bottom) const;
    /// A control's place in pixels.
    QRect Place(const ControlPlace& place) const {
        return {X(place.x), Y(place.y), X(place.width), Y(place.height)};
    }

private:
    int averageCharWidth_;
    int charHeight_;
};

}  // namespace gui
