// CCBDevice: the directory picker's drive combo box, the mount points with
// pictures of their kind, drawn in the open list and in the closed box.
#pragma once

#include <QComboBox>
#include <QPixmap>
#include <map>
#include <string>
#include <vector>

#include "platform/mount_table.h"

namespace app {

class CCBDevice : public QComboBox {
    Q_OBJECT

public:
    explicit CCBDevice(QWidget* parent = nullptr);

    void setPictures(const std::map<int, QPixmap>* pictures) { pictures_ = pictures; }

    /// Empties the box and adds `drives`, sorted by mount point, each with
    /// the picture of its kind. The current index becomes -1.
    void FillDriveList(const std::vector<platform::Drive>& drives);

    /// The mount point (file-name bytes) of entry `index`, or empty.
    std::string MountPoint(int index) const;
    /// The picture number of entry `index`, or app::NoPicture.
    int Picture(int index) const;
    /// The entry of `mountPoint`, or -1.
    int IndexOf(const std::string& mountPoint) const;

    /// The picture of a drive kind: removable 1131, CD-ROM 1134, fixed,
    /// network and RAM disk 1132.
    static int PictureOf(platform::DriveType type);

    int rowHeight() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    friend class DriveRowDelegate;

    const std::map<int, QPixmap>* pictures_ = nullptr;
};

}  // namespace app
