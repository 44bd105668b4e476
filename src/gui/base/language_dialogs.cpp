// Texts from the table applied to dialogs and pages, and the language dialog.
#include "gui/base/language_dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/base/text_table.h"

namespace gui {

namespace {

// A string_view need not end in a null character, so the length is passed along.
QString FromTable(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void SetControlText(QWidget* control, const QString& text) {
    // The cast to the base class covers push buttons, radio buttons and check boxes alike. A
    // control that is none of the three kinds is left as it is.
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->setText(text);
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        label->setText(text);
    } else if (auto* box = qobject_cast<QGroupBox*>(control)) {
        box->setTitle(text);
    }
}

}  // namespace

void ShowMessage(QWidget* parent, const QString& text) {
    QMessageBox::warning(parent, QString::fromLatin1(ApplicationName), text);
}

int TitleFitWidth(const QString& caption) {
    // The font Qt offers for title bars; without a platform theme it is the
    // application's font.
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    // Bold letters are usually wider, so measuring in bold keeps the estimate on the wide side.
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(caption) + TitleBarRoom;
}

void WidenToTitle(QWidget* window) {
    if (window == nullptr) return;
    const int needed = TitleFitWidth(window->windowTitle());
    // Equal limits are how Qt represents a fixed width. setFixedWidth moves both together, so the
    // window stays fixed; raising only the minimum is right for a window that can be resized.
    if (window->minimumWidth() == window->maximumWidth()) {
        if (window->minimumWidth() < needed) window->setFixedWidth(needed);
        return;
    }
    if (window->minimumWidth() < needed) window->setMinimumWidth(needed);
}

QString TableText(int group, int item) {
    return FromTable(app::Text(group, item));
}

QString ControlName(int control) {
    return QStringLiteral("ctl_%1").arg(control);
}

QWidget* FindControl(QWidget* window, int control) {
    if (window == nullptr) return nullptr;
    // Controls of another window parented here (a dialog opened from this one) are not ours.
    for (QWidget* child : window->findChildren<QWidget*>(ControlName(control))) {
        // Both sides go through window(), because the widget passed in may be a page embedded in a
        // larger window; its controls then report that outer window as theirs.
        if (child->window() == window->window()) return child;
    }
    return nullptr;
}

void ApplyTexts(QWidget* window, int group) {
    if (window == nullptr) return;
    // The cursor holds the position in the table between calls, so it must live outside the loop.
    // The loop ends when no further entry is returned.
    std::size_t cursor = 0;
    while (const std::optional<app::GroupText> entry = app::NextTextOfGroup(group, cursor)) {
        const QString text = FromTable(entry->text);
        // The caption item is tested before the control lookup, so a control with that same number
        // never receives a text from here.
        if (entry->item == app::CaptionItem) {
            window->setWindowTitle(text);
        } else if (QWidget* control = FindControl(window, entry->item)) {
            SetControlText(control, text);
        }
    }
}

CDlgLanguage::CDlgLanguage(int resourceNumber, QWidget* parent)
    : QDialog(parent), resourceNumber_(resourceNumber) {
    // The dialog's number names it, as a control's number names the control.
    setObjectName(QStringLiteral("dlg_%1").arg(resourceNumber));
    setWindowFlags(FixedDialogFlags);
}

void CDlgLanguage::InitDialog() {
    if (initialised_) return;
    // The mark is set before the work starts, so if OnInitDialog shows the dialog or calls
    // InitDialog again, the nested call returns at once instead of repeating the setup.
    initialised_ = true;
    ApplyTexts(this, resourceNumber_);
    OnInitDialog();
    // Widening comes last, because OnInitDialog may still change the caption or the size limits it
    // depends on.
    WidenToTitle(this);
}

void CDlgLanguage::setVisible(bool visible) {
    // Hiding a dialog that was never shown does not initialise it. On showing, the setup runs
    // before the base class makes the window visible.
    if (visible) InitDialog();
    QDialog::setVisible(visible);
}

void CDlgLanguage::showEvent(QShowEvent* event) {
    // After a show through setVisible the setup is already done and this call returns at once.
    InitDialog();
    QDialog::showEvent(event);
}

CPPLanguage::CPPLanguage(int resourceNumber, int captionNumber, QWidget* parent)
    : QWidget(parent), resourceNumber_(resourceNumber), captionNumber_(captionNumber) {
    setObjectName(QStringLiteral("dlg_%1").arg(resourceNumber));
}

void CPPLanguage::InitPage() {
    if (initialised_) return;
    ApplyTexts(this, resourceNumber_);
    OnInitPage();
    // Unlike in CDlgLanguage, the mark is set last: IsInitialised still gives false while
    // OnInitPage runs, and becomes true only when the page's controls are ready.
    initialised_ = true;
}

void CPPLanguage::SetModified(bool modified) {
    // Setting the same state again emits nothing, so listeners hear only real changes.
    if (modified_ == modified) return;
    modified_ = modified;
    emit modifiedChanged(modified);
}

void CPPLanguage::showEvent(QShowEvent* event) {
    InitPage();
    QWidget::showEvent(event);
}

CDlgSelLanguage::CDlgSelLanguage(QWidget* parent) : QDialog(parent, FixedDialogFlags) {
    setObjectName(QStringLiteral("dlg_%1").arg(ResourceNumber));
    setWindowTitle(QStringLiteral("Deltrove"));

    auto* label = new QLabel(QStringLiteral("Select Language"), this);
    english_ = new QRadioButton(QStringLiteral("English"), this);
    english_->setObjectName(ControlName(EnglishButton));
    german_ = new QRadioButton(QStringLiteral("Deutsch"), this);
    german_->setObjectName(ControlName(GermanButton));
    // Radio buttons with the same parent exclude each other by default, so exactly one of the two
    // is checked from here on, and ChosenLanguage needs to ask only one of them.
    english_->setChecked(true);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(ControlName(OkButton));
    ok->setDefault(true);
    // Only the OK button leads to accept(); the close box and Escape reject the dialog, which
    // ChosenLanguage tells apart by the result code.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(english_);
    layout->addWidget(german_);
    layout->addWidget(buttons);
    // Fixed at the layout's size, wide enough for the caption; a layout that
    // fixed the size itself would undo the widening.
    const QSize size = layout->sizeHint();
    // Only the width gives way to the caption. If the layout needs 150 pixels and the caption 210,
    // the dialog is fixed at 210 and keeps the layout's height.
    setFixedSize(std::max(size.width(), TitleFitWidth(windowTitle())), size.height());
}

int CDlgSelLanguage::ChosenLanguage() const {
    // The result is checked before the buttons: German selected and then Escape still gives
    // English.
    if (result() != QDialog::Accepted) return app::English;
    return english_->isChecked() ? app::English : app::German;
}

int CDlgSelLanguage::Ask(QWidget* parent) {
    CDlgSelLanguage dialog(parent);
    // exec() returns once the dialog is closed, but the object lives until the end of this
    // function, so its result and radio buttons can still be read.
    dialog.exec();
    return dialog.ChosenLanguage();
}

}  // namespace gui
