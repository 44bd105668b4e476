// The bands a splitter drag draws: strips of the window shown inverted, over
// every child, while the panes themselves stay where they are.
#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>

namespace results {

class SplitterBand : public QWidget {
    Q_OBJECT

public:
    /// Covers the whole of `window`, above its children, and lets the mouse through.
    explicit SplitterBand(QWidget* window);

    /// Takes a picture of the window as it looks now and shows the overlay.
    void Begin();
    /// Where the two bands stand; an empty rectangle shows no band.
    void SetBands(const QRect& vertical, const QRect& horizontal);
    /// Erases the bands and hides the overlay.
    void End();

    QRect VerticalBand() const { return vertical_; }
    QRect HorizontalBand() const { return horizontal_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage inverted_;
    QRect vertical_;
    QRect horizontal_;
};

}  // namespace results
