// The result window's status bar: three sunken panes of text side by side,
// placed by the window's layout.
#pragma once

#include <QString>
#include <QWidget>
#include <array>

class QLabel;

namespace results {

class ResultStatusBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int PaneCount = 3;
    /// The least widths of the panes; pane 0 follows the window's width, and
    /// panes 1 and 2 are as wide as their texts need in the bar's font.
    static constexpr std::array<int, PaneCount> InitialWidths{120, 100, 100};

    explicit ResultStatusBar(QWidget* parent = nullptr);

    void SetPaneText(int pane, const QString& text);
    QString PaneText(int pane) const;

    /// Pane 0's width; the other panes keep theirs and follow it.
    void SetFirstPaneWidth(int width);
    int PaneWidth(int pane) const;
    /// What panes 1 and 2 take of the bar's width, with the room left beside
    /// them at its right end: the window's width less this is pane 0's.
    int FixedPanesWidth() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    /// Widens panes 1 and 2 to what their widest texts need.
    void fitNumberPanes();
    void placePanes();

    std::array<QLabel*, PaneCount> panes_{};
    std::array<int, PaneCount> widths_ = InitialWidths;
};

}  // namespace results
