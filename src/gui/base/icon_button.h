// The result window's icon buttons and their tool tips.
#pragma once

#include <QAbstractButton>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <vector>

class QPainter;

namespace gui {

/// A push button that draws itself: a two-pixel bevel frame in the system
/// colours (button highlight, button shadow, button face and black) and one
/// 16 x 16 icon centred on it. It looks pressed while the mouse holds it down
/// or while the int its pressed flag points to is non-zero. The inside of the
/// frame is not filled.
class CIconButton : public QAbstractButton {
    Q_OBJECT

public:
    /// Every icon button of the result window is 23 x 24 pixels.
    static constexpr int ButtonWidth = 23;
    static constexpr int ButtonHeight = 24;

    explicit CIconButton(QWidget* parent = nullptr);
    /// A button with the icons of resource numbers `normalIcon` and
    /// `disabledIcon` (0: the button has no disabled icon).
    CIconButton(int normalIcon, int disabledIcon, QWidget* parent = nullptr);

    /// The icons; a null `disabled` means the button has no disabled icon and
    /// shows its normal one when disabled.
    void SetIcons(const QPixmap& normal, const QPixmap& disabled);
    const QPixmap& NormalIcon() const { return normal_; }
    const QPixmap& DisabledIcon() const { return disabled_; }

    /// The int kept elsewhere whose non-zero value makes the button look
    /// pressed; null for none. It must outlive the button or be reset. A change
    /// of its value shows at the next repaint (update()).
    void SetPressedFlag(const int* flag) { pressedFlag_ = flag; }
    const int* PressedFlag() const { return pressedFlag_; }

    /// Held down by the mouse, or else the pressed flag is set and non-zero.
    bool LooksPressed() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    /// Draws the whole button; the frame and icon as the class comment says.
    virtual void DrawItem(QPainter& painter);

private:
    QPixmap normal_;
    QPixmap disabled_;
    const int* pressedFlag_ = nullptr;
};

/// The result window's tool tips: one tool per button, each with its text.
/// An empty text shows no tip.
class CMyToolTipCtrl : public QObject {
    Q_OBJECT

public:
    explicit CMyToolTipCtrl(QObject* parent = nullptr);

    /// Adds `button` as a tool with tip `text`; adding it again replaces its text.
    void AddTool(QWidget* button, const QString& text);
    /// Changes the text of a tool added before; a widget that is no tool is
    /// left alone.
    void UpdateTipText(QWidget* button, const QString& text);
    /// Whether `button` is one of the tools (and still exists).
    bool HasTool(const QWidget* button) const;
    /// The tip text of tool `button`; empty for a widget that is no tool.
    QString TipText(const QWidget* button) const;

private:
    std::vector<QPointer<QWidget>> tools_;
};

}  // namespace gui
