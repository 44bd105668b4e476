// The controls of the colours page: colour buttons, the colour sample, the
// value edits and the slot list, each painting with the page's working
// palette so that an edited free colour shows at once.
#pragma once

#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QWidget>

namespace settings {
class CColorPalette;
class ColourPageModel;
}  // namespace settings

namespace options {

/// An owner-drawn push button showing one palette entry: filled with its
/// colour, framed 1 pixel white while it is the current colour and black
/// otherwise. The palette must outlive the button.
class CColorButton : public QPushButton {
    Q_OBJECT

public:
    CColorButton(int paletteIndex, const settings::CColorPalette& palette,
                 QWidget* parent = nullptr);

    int PaletteIndex() const { return paletteIndex_; }
    bool isCurrent() const { return current_; }
    /// Marks the button as the current colour (white frame) and repaints it.
    void setCurrent(bool current);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int paletteIndex_;
    const settings::CColorPalette& palette_;
    bool current_ = false;
};

/// A child window filled with one palette entry's colour, framed in black.
class CColorSample : public QWidget {
    Q_OBJECT

public:
    explicit CColorSample(const settings::CColorPalette& palette, QWidget* parent = nullptr);

    int PaletteIndex() const { return paletteIndex_; }
    /// Shows entry `index` (0..31) from now on and repaints.
    void setPaletteIndex(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const settings::CColorPalette& palette_;
    int paletteIndex_ = 0;
};

/// The edit of one colour component: at most three characters, right-aligned,
/// and a signal when it loses the keyboard focus, which is when the page reads it.
class CColorEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit CColorEdit(QWidget* parent = nullptr);

signals:
    void focusLost();

protected:
    void focusOutEvent(QFocusEvent* event) override;
};

/// The slot list: one row per item of the page's model, each drawn in the
/// item's own colours between two 15-pixel strips; the selected row's strips
/// and a band along its top and bottom are in the selection colour, and a
/// pointer in its left strip in the selection's text colour.
/// The model must outlive the list. Emits focusChanged when the list gains or
/// loses the keyboard focus, so that the page can draw its focus frame.
class CLBPPColor : public QListWidget {
    Q_OBJECT

public:
    /// Width of the selection strips at the left and right end of a row.
    static constexpr int StripWidth = 15;  // px
    /// Height of the bands in the selection colour along a selected row's top and bottom.
    static constexpr int SelectionBand = 2;  // px
    /// Where a row's slot name starts: from the row's left end and below its top.
    static constexpr int TextLeft = 15;  // px
    static constexpr int TextTop = 1;    // px

    explicit CLBPPColor(const settings::ColourPageModel& model, QWidget* parent = nullptr);

    /// Adds a row for model item `row` (0..14) showing `name`.
    void addSlot(int row, const QString& name);
    /// The model item of the selected row, or -1 without a selection.
    int selectedSlotRow() const;

    /// The width a list needs to show every name whole with its strips.
    int widthForText(int textWidth) const;

signals:
    void focusChanged(bool hasFocus);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    const settings::ColourPageModel& model_;
};

}  // namespace options
