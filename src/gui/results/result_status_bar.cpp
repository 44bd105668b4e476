// The status bar's panes, laid out by hand so that a new text costs a repaint
// of its pane only (a search sends one for every file it reads).
#include "gui/results/result_status_bar.h"

#include <QFontMetrics>
#include <QLabel>
#include <algorithm>
#include <cstdint>
#include <string>

#include "core/base/text_table.h"
#include "core/viewer/viewer_text.h"

namespace results {

namespace {

// Beside panes 1 and 2: their gaps, and room at the bar's right end.
constexpr int FixedPanesRoom = 20;
constexpr int LoadingItem = 1242;  ///< "Loading ...", in pane 1 while a file is read
// The widest number the row and column panes show in full.
constexpr std::int64_t WidestPaneNumber = 9'999'999'999;

// `text` with each digit replaced by the digit that is widest in `metrics`.
QString WithWidestDigits(const QString& text, const QFontMetrics& metrics) {
    QChar widest = QLatin1Char('0');
    for (char digit = '1'; digit <= '9'; ++digit) {
        if (metrics.horizontalAdvance(QLatin1Char(digit)) > metrics.horizontalAdvance(widest))
            widest = QLatin1Char(digit);
    }
    QString wide = text;
    for (QChar& character : wide)
        if (character.isDigit()) character = widest;
    return wide;
}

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
    fitNumberPanes();
    placePanes();
}

void ResultStatusBar::fitNumberPanes() {
    // Panes 1 and 2 hold the caret's row and column, up to ten digits after
    // their word, and the progress of a load, in the language and the font
    // of the bar.
    const auto needed = [this](int pane, const std::string& text) {
        const QLabel* label = panes_[static_cast<std::size_t>(pane)];
        const QFontMetrics metrics(label->font());
        const QString shown = WithWidestDigits(QString::fromStdString(text), metrics);
        return metrics.horizontalAdvance(shown) + 2 * label->frameWidth() + 2 * label->indent() + 2;
    };
    const std::string loading(app::Text(app::MessageGroup, LoadingItem));
    widths_[1] = std::max(
        {InitialWidths[1], needed(1, viewer::RowPaneText(WidestPaneNumber)), needed(1, loading)});
    widths_[2] = std::max({InitialWidths[2], needed(2, viewer::ColumnPaneText(WidestPaneNumber)),
                           needed(2, viewer::LoadPercentText(1, 1))});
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
