// The colours page of the options: slots get a foreground and a background
// from the palette, and the free colours are mixed with three track bars.
#pragma once

#include <QSize>
#include <QString>
#include <array>

#include "core/settings/colour_page_model.h"
#include "gui/base/language_dialogs.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;

namespace settings {
class CQsConfig;
}

namespace options {

class CColorButton;
class CColorEdit;
class CColorSample;
class CLBPPColor;

/// The generic colours page. It works on a model of its own (working palette,
/// current colour, slot items); nothing reaches the settings before a derived
/// page stores the model. Its controls carry gui::ControlName of their numbers.
class CPPColor : public gui::CPPLanguage {
    Q_OBJECT

public:
    // Control numbers of the page.
    static constexpr int SlotList = 100;
    static constexpr int ForegroundRadio = 101;
    static constexpr int BackgroundRadio = 102;
    static constexpr int UseColorButton = 103;
    static constexpr int RedBar = 104;
    static constexpr int GreenBar = 108;
    static constexpr int BlueBar = 109;
    static constexpr int ChooseGroup = 110;
    static constexpr int RedEdit = 111;
    static constexpr int GreenEdit = 112;
    static constexpr int BlueEdit = 113;
    static constexpr int AssignGroup = 114;
    static constexpr int AdjustGroup = 115;
    static constexpr int StaticLabel = 116;
    static constexpr int FreeLabel = 118;
    static constexpr int RedLabel = 120;
    static constexpr int GreenLabel = 121;
    static constexpr int BlueLabel = 122;
    static constexpr int Sample = 3023;
    static constexpr int FirstColorButton = 3024;  ///< button 3024 + i shows palette index i

    // The colour buttons' places in the page at its smallest size, in
    // pixels: button i of row r covers [ButtonLeft + ButtonStepX * i,
    // + ButtonSize) across and [ButtonTop + ButtonStepY * r, + ButtonSize)
    // down. A taller page (a sheet whose other pages need more room) moves
    // the rows down by the extra height and gives it to the slot list.
    static constexpr int ButtonLeft = 60;
    static constexpr int ButtonTop = 175;
    static constexpr int ButtonStepX = 25;
    static constexpr int ButtonStepY = 30;
    static constexpr int ButtonSize = 17;

    CPPColor(int resourceNumber, int captionNumber, QWidget* parent = nullptr);
    ~CPPColor() override;

    const settings::ColourPageModel& pageModel() const { return model_; }
    const settings::CColorPalette& workPalette() const { return model_.workPalette(); }
    int currentColor() const { return model_.currentColor(); }
    /// The slot of the selected list entry, or -1 when none is selected.
    int SelectedSlot() const;

    /// The page's smallest size, which a sheet holding it lays out by; a
    /// sheet that is larger for its other pages makes the page larger, too.
    QSize sizeHint() const override { return smallest_; }
    QSize minimumSizeHint() const override { return smallest_; }

protected:
    /// Creates the colour buttons and the sample and sets the controls' first
    /// state; a derived page then loads its slots (loadSlots).
    void OnInitPage() override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    /// Takes the palette's free colours and the slots from `config` and fills
    /// the list; then selects slot `initialSlot` when it is 1..14.
    void loadSlots(const settings::CQsConfig& config, int initialSlot);
    /// Reads a value edit the user changed but has not left yet, as leaving it would.
    void takePendingEdits();
    settings::ColourPageModel& model() { return model_; }

private:
    struct Component {
        QSlider* bar;
        CColorEdit* edit;
        QLabel* label;
    };

    void createControls();
    /// Places every control for a page of `size` (at least the smallest
    /// size); returns the size the page needs for that.
    QSize placeControls(QSize size);
    void placeSample();
    void chooseColor(int index);
    void useColor();
    void barMoved(int component);
    void valueTyped(int component);
    void applyBars();
    void repaintCurrent();

    settings::ColourPageModel model_;
    QSize smallest_;
    QGroupBox* assignGroup_;
    QGroupBox* adjustGroup_;
    QGroupBox* chooseGroup_;
    CLBPPColor* list_;
    QRadioButton* foreground_;
    QRadioButton* background_;
    QPushButton* useColorButton_;
    std::array<Component, 3> components_{};
    QLabel* staticLabel_;
    QLabel* freeLabel_;
    CColorSample* sample_ = nullptr;
    std::array<CColorButton*, settings::CColorPalette::Size> buttons_{};
    // Set while the page itself moves the bars, so that only the user's moves count.
    bool settingBars_ = false;
};

/// The program's colours page (resource and text group 3022, tab caption
/// 1214): starts from the settings' palette and colour table, preselects a
/// slot, and stores into the settings on OK or Apply.
class CPPDeltroColor : public CPPColor {
    Q_OBJECT

public:
    static constexpr int ResourceNumber = 3022;
    static constexpr int CaptionNumber = 1214;

    /// `initialColorSlot` 1..14 is selected when the page opens; 0 or any
    /// other value selects none. `config` must outlive the page.
    CPPDeltroColor(settings::CQsConfig& config, int initialColorSlot, QWidget* parent = nullptr);

    int InitialColorSlot() const { return initialColorSlot_; }

    /// Store: the free colours and every slot into the settings, then the
    /// slot brushes are rebuilt. A value edit still being typed counts.
    void OnOK() override;

protected:
    void OnInitPage() override;

private:
    settings::CQsConfig& config_;
    int initialColorSlot_;
};

}  // namespace options
