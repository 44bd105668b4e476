// The options sheet: the General, Colours and Fonts pages with OK, Cancel,
// Apply and Help.
#pragma once

#include <QDialog>
#include <array>
#include <functional>

#include "core/settings/settings_record.h"

class QPushButton;
class QTabWidget;

namespace gui {
class CPPLanguage;
}

namespace options {

class CDlgOption;
class CPPDeltroColor;
class CPPFont;

/// The pages in tab order, which is also the number of the first page.
inline constexpr int GeneralPage = 0;
inline constexpr int ColoursPage = 1;
inline constexpr int FontsPage = 2;

/// Control numbers of the sheet's buttons.
inline constexpr int OkButton = 1;
inline constexpr int CancelButton = 2;
inline constexpr int HelpButton = 9;
inline constexpr int ApplyButton = 12321;

/// The modal sheet. A page is filled from the settings when first brought to
/// view. OK stores the page on view and closes; Cancel closes and stores
/// nothing more; Apply, enabled while a page is marked changed, stores every
/// page shown so far (Colours, Fonts, General), clears the marks and has the
/// open result windows take the new fonts and colours, while the sheet stays.
class CPSOption : public QDialog {
    Q_OBJECT

public:
    /// `firstPage` 0..2 (another number opens the General page);
    /// `initialColorSlot` 1..14 is selected on the Colours page, 0 selects none.
    CPSOption(settings::CQsConfig& config, int firstPage, int initialColorSlot,
              QWidget* parent = nullptr);
    ~CPSOption() override;

    /// What Apply does after storing: the opener's refresh of its windows.
    void SetRefresh(std::function<void()> refresh) { refresh_ = std::move(refresh); }

    CDlgOption& General() const { return *general_; }
    CPPDeltroColor& Colours() const { return *colours_; }
    CPPFont& Fonts() const { return *fonts_; }
    QTabWidget& Tabs() const { return *tabs_; }
    gui::CPPLanguage& PageOnView() const;
    QPushButton& Button(int control) const;

    /// The Apply step.
    void ApplyAll();

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void updateApply();

    std::function<void()> refresh_;
    QTabWidget* tabs_;
    CDlgOption* general_;
    CPPDeltroColor* colours_;
    CPPFont* fonts_;
    QPushButton* ok_;
    QPushButton* cancel_;
    QPushButton* apply_;
    QPushButton* help_;
};

}  // namespace options
