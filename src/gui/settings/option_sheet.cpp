// The options sheet: pages, captions, and the OK, Cancel, Apply and Help rules.
#include "gui/settings/option_sheet.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/base/text_table.h"
#include "gui/base/help_command.h"
#include "gui/base/language_dialogs.h"
#include "gui/base/window_place.h"
#include "gui/settings/colour_page.h"
#include "gui/settings/font_page.h"
#include "gui/settings/general_page.h"

namespace options {

namespace {

// Resource 1136 items of the sheet's texts.
constexpr int SheetCaptionItem = 1220;
constexpr int ApplyItem = 1256;
// String resources of the page captions (English; German is the next number).
constexpr int ColoursCaption = 1214;

QString ResourceText(int english, int language) {
    return QString::fromUtf8(app::ResourceString(app::CaptionResourceFor(english, language)));
}

}  // namespace

CPSOption::CPSOption(settings::CQsConfig& config, int firstPage, int initialColorSlot,
                     QWidget* parent)
    : QDialog(parent, gui::FixedDialogFlags) {
    setObjectName(QStringLiteral("dlg_options"));
    setWindowTitle(gui::TableText(app::MessageGroup, SheetCaptionItem));
    setModal(true);

    tabs_ = new QTabWidget(this);
    general_ = new CDlgOption(config, tabs_);
    colours_ = new CPPDeltroColor(config, initialColorSlot, tabs_);
    fonts_ = new CPPFont(config, tabs_);
    // The General and Colours captions follow the stored language, which the
    // General page may have changed since the program started.
    const int language = config.Language();
    tabs_->addTab(general_, ResourceText(CDlgOption::CaptionNumber, language));
    tabs_->addTab(colours_, ResourceText(ColoursCaption, language));
    tabs_->addTab(fonts_, QStringLiteral("Fonts"));
    tabs_->setCurrentIndex(firstPage >= GeneralPage && firstPage <= FontsPage ? firstPage
                                                                              : GeneralPage);

    auto* buttons = new QDialogButtonBox(this);
    const auto add = [&](int control, const QString& text, QDialogButtonBox::ButtonRole role) {
        QPushButton* button = buttons->addButton(text, role);
        button->setObjectName(gui::ControlName(control));
        return button;
    };
    ok_ = add(OkButton, QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    cancel_ = add(CancelButton, gui::TableText(app::MessageGroup, CancelButton),
                  QDialogButtonBox::RejectRole);
    apply_ =
        add(ApplyButton, gui::TableText(app::MessageGroup, ApplyItem), QDialogButtonBox::ApplyRole);
    help_ =
        add(HelpButton, gui::TableText(app::MessageGroup, HelpButton), QDialogButtonBox::HelpRole);
    ok_->setDefault(true);
    apply_->setEnabled(false);
    connect(ok_, &QPushButton::clicked, this, &CPSOption::accept);
    connect(cancel_, &QPushButton::clicked, this, &CPSOption::reject);
    connect(apply_, &QPushButton::clicked, this, &CPSOption::ApplyAll);
    connect(help_, &QPushButton::clicked, this, [this] { gui::RequestHelpFor(&PageOnView()); });

    for (gui::CPPLanguage* page :
         {static_cast<gui::CPPLanguage*>(general_), static_cast<gui::CPPLanguage*>(colours_),
          static_cast<gui::CPPLanguage*>(fonts_)})
        connect(page, &gui::CPPLanguage::modifiedChanged, this, &CPSOption::updateApply);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    gui::AddHelpKeys(this);
    gui::WidenToTitle(this);
}

CPSOption::~CPSOption() = default;

gui::CPPLanguage& CPSOption::PageOnView() const {
    return *static_cast<gui::CPPLanguage*>(tabs_->currentWidget());
}

QPushButton& CPSOption::Button(int control) const {
    if (control == CancelButton) return *cancel_;
    if (control == ApplyButton) return *apply_;
    if (control == HelpButton) return *help_;
    return *ok_;
}

void CPSOption::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centred over a window near the top of the screen, the sheet's title bar
    // would lie above it. The frame is not known before the sheet shows; the
    // owner's is its like.
    const QWidget* owner = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    gui::KeepFrameOnDesktop(*this, owner != nullptr ? gui::FrameMargins(*owner) : QMargins());
}

void CPSOption::updateApply() {
    apply_->setEnabled(general_->IsModified() || colours_->IsModified() || fonts_->IsModified());
}

void CPSOption::accept() {
    // The page on view gives up the focus first, so that an edit still being
    // typed in takes its value, and then stores it. Pages not on view store
    // nothing: what Apply did not store of them is dropped.
    gui::CPPLanguage& page = PageOnView();
    if (QWidget* focus = QApplication::focusWidget(); focus != nullptr && page.isAncestorOf(focus))
        focus->clearFocus();
    if (page.IsInitialised()) page.OnOK();
    QDialog::accept();
}

void CPSOption::ApplyAll() {
    for (gui::CPPLanguage* page :
         {static_cast<gui::CPPLanguage*>(colours_), static_cast<gui::CPPLanguage*>(fonts_),
          static_cast<gui::CPPLanguage*>(general_)}) {
        if (!page->IsInitialised()) continue;
        page->OnOK();
        page->SetModified(false);
    }
    if (refresh_) refresh_();
}

}  // namespace options
