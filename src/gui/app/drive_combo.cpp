// The drive combo box of the directory picker.
#include "gui/app/drive_combo.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <algorithm>

#include "core/app/folder_tree.h"
#include "gui/base/file_name_text.h"

namespace app {

namespace {

constexpr int PictureSize = 16;  // px
constexpr int PictureLeft = 5;   // px from the row's left edge
constexpr int TextLeft = 30;     // px from the row's left edge
// The mount point's bytes are kept beside the display text, so that lookups do not depend on how a
// name is displayed.
constexpr int MountPointRole = Qt::UserRole + 1;
constexpr int PictureRole = Qt::UserRole + 2;

// Draws a drive row: picture and mount point on the highlight or window colour.
void DrawDriveRow(QPainter& painter, const QRect& row, bool selected, const QPalette& palette,
                  const QFontMetrics& metrics, const QPixmap* picture, const QString& text) {
    // Colours come from the Active group even when the window is inactive, so the row looks the
    // same in both states.
    painter.fillRect(
        row, palette.color(QPalette::Active, selected ? QPalette::Highlight : QPalette::Base));
    // Centres the picture in the row: in a row of 20 pixels it starts 2 below the top.
    const int top = row.top() + (row.height() - PictureSize) / 2;
    // Without a picture its place stays blank. The text starts at TextLeft either way, so the rows
    // line up.
    if (picture != nullptr) painter.drawPixmap(row.left() + PictureLeft, top, *picture);
    if (text.isEmpty()) return;
    painter.setPen(
        palette.color(QPalette::Active, selected ? QPalette::HighlightedText : QPalette::Text));
    const QRect textRect(row.left() + TextLeft, row.top(), row.width() - TextLeft, row.height());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(text, Qt::ElideMiddle, textRect.width()));
}

}  // namespace

// Draws the rows of the opened list through DrawDriveRow, as paintEvent does for the closed box,
// so both look alike. The combo box is also the delegate's parent, so the reference stays valid
// for as long as the delegate exists.
class DriveRowDelegate : public QStyledItemDelegate {
public:
    explicit DriveRowDelegate(CCBDevice& combo) : QStyledItemDelegate(&combo), combo_(combo) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        const QFontMetrics metrics(combo_.font());
        // Room for the picture, the text and 8 pixels at the right: a text 100 wide asks for 30 +
        // 100 + 8 = 138.
        return {TextLeft + metrics.horizontalAdvance(index.data().toString()) + 8,
                combo_.rowHeight()};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The painter belongs to the view and DrawDriveRow changes its pen, so its state is
        // restored afterwards.
        painter->save();
        const int picture = index.data(PictureRole).toInt();
        const QPixmap* pixmap = nullptr;
        if (combo_.pictures_ != nullptr) {
            const auto it = combo_.pictures_->find(picture);
            if (it != combo_.pictures_->end()) pixmap = &it->second;
        }
        // The row under the mouse is highlighted like the selected one.
        const bool selected =
            (option.state & (QStyle::State_Selected | QStyle::State_MouseOver)) != 0;
        DrawDriveRow(*painter, option.rect, selected, combo_.palette(), QFontMetrics(combo_.font()),
                     pixmap, index.data().toString());
        painter->restore();
    }

private:
    CCBDevice& combo_;
};

CCBDevice::CCBDevice(QWidget* parent) : QComboBox(parent) {
    setItemDelegate(new DriveRowDelegate(*this));
    setEditable(false);
    setMaxVisibleItems(12);
}

// Never lower than the picture: a font height of 12 gives 16, one of 18 gives 20. The picker's
// placeControls also sizes the drive box and the folder field by it.
int CCBDevice::rowHeight() const {
    return std::max(PictureSize, QFontMetrics(font()).height() + 2);
}

// Network drives and RAM disks share the picture of fixed drives.
int CCBDevice::PictureOf(platform::DriveType type) {
    switch (type) {
        case platform::DriveType::removable: return PictureRemovable;
        case platform::DriveType::cdRom: return PictureCdRom;
        case platform::DriveType::fixed:
        case platform::DriveType::network:
        case platform::DriveType::ramDisk: return PictureFixed;
    }
    return PictureFixed;
}

// Replaces the entries and leaves none selected; the caller chooses one afterwards. Signals are
// blocked because clearing and adding change the current index.
void CCBDevice::FillDriveList(const std::vector<platform::Drive>& drives) {
    const QSignalBlocker quiet(this);
    clear();
    std::vector<platform::Drive> sorted = drives;
    // The box is sorted, as its entries' texts compare.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const platform::Drive& a, const platform::Drive& b) {
                         // Compares bytes, so capitals come before small letters: "/mnt/B" stands
                         // before "/mnt/a". Callers must find an entry with IndexOf, not by its
                         // place in `drives`.
                         return a.mountPoint < b.mountPoint;
                     });
    for (const platform::Drive& drive : sorted) {
        addItem(gui::FileNameDisplayText(drive.mountPoint));
        const int index = count() - 1;
        setItemData(index, QByteArray::fromStdString(drive.mountPoint), MountPointRole);
        setItemData(index, PictureOf(drive.type), PictureRole);
        setItemData(index, gui::FileNameDisplayText(drive.mountPoint), Qt::ToolTipRole);
    }
    // Adding the first entry to an empty box selects it, which is undone here.
    setCurrentIndex(-1);
}

std::string CCBDevice::MountPoint(int index) const {
    if (index < 0 || index >= count()) return {};
    return itemData(index, MountPointRole).toByteArray().toStdString();
}

int CCBDevice::Picture(int index) const {
    if (index < 0 || index >= count()) return NoPicture;
    return itemData(index, PictureRole).toInt();
}

// Compares the stored bytes, not the displayed text. The -1 for an unknown mount point can go
// straight to setCurrentIndex, where it means no selection.
int CCBDevice::IndexOf(const std::string& mountPoint) const {
    for (int i = 0; i < count(); ++i) {
        if (MountPoint(i) == mountPoint) return i;
    }
    return -1;
}

void CCBDevice::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The style is to draw just the frame and the arrow. Text and icon are emptied, as
    // DrawDriveRow paints the entry itself.
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // May be -1: Picture then returns NoPicture, and the empty text leaves the field without a
    // name.
    const int index = currentIndex();
    const QPixmap* pixmap = nullptr;
    if (pictures_ != nullptr) {
        const auto it = pictures_->find(Picture(index));
        if (it != pictures_->end()) pixmap = &it->second;
    }
    DrawDriveRow(painter, field, hasFocus(), palette(), fontMetrics(), pixmap,
                 index >= 0 ? itemText(index) : QString());
    if (hasFocus()) {
        painter.setPen(
            QPen(palette().color(QPalette::Active, QPalette::HighlightedText), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        // With a 1-pixel pen drawRect covers one pixel more than the width and height, so both are
        // reduced by 1 to keep the focus frame inside the field.
        painter.drawRect(field.adjusted(0, 0, -1, -1));
    }
}

}  // namespace app
