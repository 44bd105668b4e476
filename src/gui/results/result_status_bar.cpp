// The status bar's panes, laid out by hand so that a new text costs a repaint
// of its pane only (a search sends one for every file it reads).
#include "gui/results/result_status_bar.h"

#include <QLabel>
#include <algorithm>

namespace results {

namespace {

// Beside panes 1 and 2: their gaps, and room at the bar's right end.
constexpr int FixedPanesRoom = 20;

}  // namespace

ResultStatusBar::ResultStatusBar(QWidget* parent) : QWidget(parent) {
    for (int pane = 0; pane < PaneCount; ++pane) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("pane_%1").arg(pane));
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setTextFormat(Qt::PlainText);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        label->setIndent(2);
        panes_[static_cast<std::size_t>(pane)] = label;
    }
    placePanes();
}

void ResultStatusBar::SetPaneText(int pane, const QString& text) {
    if (pane < 0 || pane >= PaneCount) return;
    panes_[static_cast<std::size_t>(pane)]->setText(text);
}

QString ResultStatusBar::PaneText(int pane) const {
    if (pane < 0 || pane >= PaneCount) return {};
    return panes_[static_cast<std::size_t>(pane)]->text();
}

void ResultStatusBar::SetFirstPaneWidth(int width) {
    widths_[0] = width < 0 ? 0 : width;
    placePanes();
}

int ResultStatusBar::PaneWidth(int pane) const {
    if (pane < 0 || pane >= PaneCount) return 0;
    return widths_[static_cast<std::size_t>(pane)];
}

int ResultStatusBar::FixedPanesWidth() const {
    return widths_[1] + widths_[2] + FixedPanesRoom;
}

void ResultStatusBar::resizeEvent(QResizeEvent*) {
    placePanes();
}

void ResultStatusBar::placePanes() {
    // Panes stand one pixel apart; one that would reach past the bar's right
    // edge is cut there.
    int left = 0;
    for (int pane = 0; pane < PaneCount; ++pane) {
        const int width = widths_[static_cast<std::size_t>(pane)];
        const int visible = std::max(0, std::min(width, this->width() - left));
        panes_[static_cast<std::size_t>(pane)]->setGeometry(left, 0, visible, height());
        left += width + 1;
    }
}

}  // namespace results
