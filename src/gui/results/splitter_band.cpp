// Inverting by painting from an inverted picture taken when the drag starts:
// Qt composes every widget separately, so there is no drawing that inverts
// what other widgets show.
#include "gui/results/splitter_band.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>

namespace results {

SplitterBand::SplitterBand(QWidget* window) : QWidget(window) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setObjectName(QStringLiteral("splitterBand"));
    hide();
}

void SplitterBand::Begin() {
    QWidget* window = parentWidget();
    setGeometry(window->rect());
    inverted_ = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    inverted_.setDevicePixelRatio(1.0);
    inverted_.invertPixels();
    vertical_ = horizontal_ = QRect();
    raise();
    show();
}

void SplitterBand::SetBands(const QRect& vertical, const QRect& horizontal) {
    update(vertical_);
    update(horizontal_);
    vertical_ = vertical;
    horizontal_ = horizontal;
    update(vertical_);
    update(horizontal_);
}

void SplitterBand::End() {
    vertical_ = horizontal_ = QRect();
    hide();
    inverted_ = QImage();
}

void SplitterBand::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Where the two bands cross, inverting twice gives back the window itself.
    const QRect both = vertical_.intersected(horizontal_);
    for (const QRect& band : {vertical_, horizontal_}) {
        if (band.isEmpty()) continue;
        painter.drawImage(band.topLeft(), inverted_, band);
    }
    if (!both.isEmpty()) {
        QImage original = inverted_.copy(both);
        original.invertPixels();
        painter.drawImage(both.topLeft(), original);
    }
}

}  // namespace results
