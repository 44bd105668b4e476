// The colours page: its controls, their places, and what each of them does.
#include "gui/settings/colour_page.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPen>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <algorithm>
#include <string>

#include "core/base/text_table.h"
#include "core/settings/option_values.h"
#include "core/settings/settings_record.h"
#include "gui/settings/colour_controls.h"

namespace options {

namespace {

constexpr int Margin = 4;                    // px, from the page's edge to a group
constexpr int GroupGap = 6;                  // px, between two groups side by side
constexpr int Inner = 8;                     // px, from a group's edge to its controls
constexpr int Spacing = 6;                   // px, between controls in a group
constexpr int BarMinWidth = 100;             // px, so that a bar can still be placed finely
constexpr int SampleGap = 5;                 // px, from the blue bar down to the sample
constexpr int FocusFrameOutset = 3;          // px, the list's focus frame outside the list
constexpr double SmallestLabelPoints = 6.0;  // pt, the smallest a row label's font gets

QString FromStd(const std::string& text) {
    return QString::fromStdString(text);
}

QString ComponentText(int value) {
    return FromStd(settings::RightAlignedNumber(value, settings::ComponentWidth));
}

// Makes `label`'s font smaller, in half points, until its text fits `width`;
// the label stands before a button row at a fixed place and cannot grow.
void FitLabelWidth(QLabel* label, int width) {
    QFont font = label->font();
    const bool points = font.pointSizeF() > 0;
    while (QFontMetrics(font).horizontalAdvance(label->text()) > width) {
        if (points) {
            if (font.pointSizeF() - 0.5 < SmallestLabelPoints) break;
            font.setPointSizeF(font.pointSizeF() - 0.5);
        } else {
            if (font.pixelSize() <= 8) break;
            font.setPixelSize(font.pixelSize() - 1);
        }
    }
    label->setFont(font);
}

}  // namespace

CPPColor::CPPColor(int resourceNumber, int captionNumber, QWidget* parent)
    : CPPLanguage(resourceNumber, captionNumber, parent) {
    createControls();
    smallest_ = placeControls(QSize());
    setMinimumSize(smallest_);
    resize(smallest_);
}

CPPColor::~CPPColor() {
    // A child losing the focus while the base class deletes the children
    // must not reach this page any more.
    for (QObject* child : children()) disconnect(child, nullptr, this, nullptr);
    // The list, the buttons and the sample paint from the model, which is
    // destroyed before the base class deletes the children: they go first.
    delete list_;
    for (CColorButton*& button : buttons_) {
        delete button;
        button = nullptr;
    }
    delete sample_;
}

void CPPColor::createControls() {
    // The controls start with their texts so that the layout can measure
    // them; the base class puts the same texts on them when the page first shows.
    const auto pageText = [this](int item) { return gui::TableText(Group(), item); };
    const auto named = [](QWidget* control, int number) {
        control->setObjectName(gui::ControlName(number));
        return control;
    };
    // The groups first, so that the controls inside them lie above them.
    assignGroup_ = new QGroupBox(pageText(AssignGroup), this);
    adjustGroup_ = new QGroupBox(pageText(AdjustGroup), this);
    chooseGroup_ = new QGroupBox(pageText(ChooseGroup), this);
    named(assignGroup_, AssignGroup);
    named(adjustGroup_, AdjustGroup);
    named(chooseGroup_, ChooseGroup);

    list_ = new CLBPPColor(model_, this);
    named(list_, SlotList);
    foreground_ = new QRadioButton(pageText(ForegroundRadio), this);
    named(foreground_, ForegroundRadio);
    background_ = new QRadioButton(pageText(BackgroundRadio), this);
    named(background_, BackgroundRadio);
    useColorButton_ = new QPushButton(pageText(UseColorButton), this);
    named(useColorButton_, UseColorButton);

    const int bars[] = {RedBar, GreenBar, BlueBar};
    const int edits[] = {RedEdit, GreenEdit, BlueEdit};
    const int labels[] = {RedLabel, GreenLabel, BlueLabel};
    for (std::size_t k = 0; k < components_.size(); ++k) {
        Component& component = components_[k];
        component.label = new QLabel(pageText(labels[k]), this);
        named(component.label, labels[k]);
        component.bar = new QSlider(Qt::Horizontal, this);
        named(component.bar, bars[k]);
        component.edit = new CColorEdit(this);
        named(component.edit, edits[k]);
        component.label->setBuddy(component.edit);
    }

    staticLabel_ = new QLabel(pageText(StaticLabel), this);
    named(staticLabel_, StaticLabel);
    freeLabel_ = new QLabel(pageText(FreeLabel), this);
    named(freeLabel_, FreeLabel);

    connect(useColorButton_, &QPushButton::clicked, this, [this] { useColor(); });
    for (int k = 0; k < static_cast<int>(components_.size()); ++k) {
        const Component& component = components_[static_cast<std::size_t>(k)];
        connect(component.bar, &QSlider::valueChanged, this, [this, k] { barMoved(k); });
        connect(component.edit, &CColorEdit::focusLost, this, [this, k] { valueTyped(k); });
    }
    connect(list_, &CLBPPColor::focusChanged, this, [this] {
        update(list_->geometry().adjusted(-FocusFrameOutset - 1, -FocusFrameOutset - 1,
                                          FocusFrameOutset + 1, FocusFrameOutset + 1));
    });
}

QSize CPPColor::placeControls(QSize size) {
    const QFontMetrics metrics(font());
    const int titleHeight = metrics.height();
    const int contentTop = Margin + titleHeight + Spacing;
    // Room beyond the smallest size goes to the upper groups: the button rows
    // keep to the bottom of the page and the list grows.
    const int buttonTop = ButtonTop + std::max(0, size.height() - smallest_.height());
    const int chooseTop = buttonTop - titleHeight - Inner;
    const int upperBottom = chooseTop - Margin;  // the upper groups end above it
    const int buttonsRight =
        ButtonLeft + ButtonStepX * (settings::CColorPalette::FreeCount - 1) + ButtonSize;

    // Assign Colors: the list with room for the longest slot name, then the
    // radio buttons and Use Color in a column beside it.
    int nameWidth = 0;
    for (int slot = 0; slot < settings::ColorSlotCount; ++slot)
        nameWidth = std::max(nameWidth,
                             metrics.horizontalAdvance(gui::TableText(app::ColorSlotGroup, slot)));
    // As many whole rows as the room holds, so that no row shows cut off,
    // and not more than there are.
    const int frame = 2 * list_->frameWidth();
    const int rowHeight = metrics.height() + 2 * CLBPPColor::TextTop;
    const int rows = std::clamp((upperBottom - Inner - contentTop - frame) / rowHeight, 1,
                                settings::ColorSlotCount);
    const QRect listRect(Margin + Inner, contentTop, list_->widthForText(nameWidth),
                         rows * rowHeight + frame);
    list_->setGeometry(listRect);

    const int columnLeft = listRect.right() + 1 + 2 * Spacing;
    const QSize foregroundHint = foreground_->sizeHint();
    const QSize backgroundHint = background_->sizeHint();
    const QSize useHint = useColorButton_->sizeHint();
    const int columnWidth =
        std::max({foregroundHint.width(), backgroundHint.width(), useHint.width()});
    foreground_->setGeometry(columnLeft, contentTop, columnWidth, foregroundHint.height());
    background_->setGeometry(columnLeft, foreground_->geometry().bottom() + 1 + Spacing / 2,
                             columnWidth, backgroundHint.height());
    useColorButton_->setGeometry(columnLeft, background_->geometry().bottom() + 1 + 2 * Spacing,
                                 columnWidth, useHint.height());
    assignGroup_->setGeometry(Margin, Margin, columnLeft + columnWidth + Inner - Margin,
                              upperBottom - Margin);

    // Adjust Colors: a row of label, bar and edit per component, the sample below.
    const int adjustLeft = assignGroup_->geometry().right() + 1 + GroupGap;
    int labelWidth = 0;
    int componentHeight = 0;
    for (const Component& component : components_) {
        labelWidth = std::max(labelWidth, component.label->sizeHint().width());
        componentHeight = std::max({componentHeight, component.edit->sizeHint().height(),
                                    component.bar->sizeHint().height()});
    }
    const int editWidth = metrics.horizontalAdvance(QStringLiteral("0000")) + 2 * Spacing;
    const int adjustMinWidth =
        Inner + labelWidth + Spacing + BarMinWidth + Spacing + editWidth + Inner;
    const int pageWidth = std::max(
        {buttonsRight + Inner + Margin, adjustLeft + adjustMinWidth + Margin, size.width()});
    const int adjustWidth = pageWidth - Margin - adjustLeft;
    const int barWidth = adjustWidth - 2 * Inner - labelWidth - editWidth - 2 * Spacing;
    adjustGroup_->setGeometry(adjustLeft, Margin, adjustWidth, upperBottom - Margin);
    for (std::size_t k = 0; k < components_.size(); ++k) {
        const Component& component = components_[k];
        const int top = contentTop + static_cast<int>(k) * (componentHeight + Spacing / 2);
        const int left = adjustLeft + Inner;
        component.label->setGeometry(left, top, labelWidth, componentHeight);
        component.bar->setGeometry(left + labelWidth + Spacing, top, barWidth, componentHeight);
        component.edit->setGeometry(left + labelWidth + Spacing + barWidth + Spacing, top,
                                    editWidth, componentHeight);
    }

    // Choose Color: the fixed rows of buttons, labelled on their left.
    const int pageHeight = buttonTop + ButtonStepY + ButtonSize + Inner + Margin;
    chooseGroup_->setGeometry(Margin, chooseTop, pageWidth - 2 * Margin,
                              pageHeight - Margin - chooseTop);
    const int labelLeft = Margin + 4;
    const int labelRoom = ButtonLeft - 3 - labelLeft;
    QLabel* const rowLabels[] = {staticLabel_, freeLabel_};
    for (int row = 0; row < 2; ++row) {
        QLabel* label = rowLabels[row];
        FitLabelWidth(label, labelRoom);
        const int height = std::max(label->sizeHint().height(), ButtonSize);
        const int top = buttonTop + ButtonStepY * row + (ButtonSize - height) / 2;
        label->setGeometry(labelLeft, top, labelRoom, height);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }

    for (int index = 0; index < settings::CColorPalette::Size; ++index) {
        CColorButton* button = buttons_[static_cast<std::size_t>(index)];
        if (button == nullptr) continue;
        const int row = index / settings::CColorPalette::FixedCount;
        const int column = index % settings::CColorPalette::FixedCount;
        button->setGeometry(ButtonLeft + ButtonStepX * column, buttonTop + ButtonStepY * row,
                            ButtonSize, ButtonSize);
    }
    placeSample();
    return QSize(pageWidth, pageHeight);
}

void CPPColor::placeSample() {
    // The sample fills the room under the blue bar inside Adjust Colors.
    if (sample_ == nullptr) return;
    const QRect group = adjustGroup_->geometry();
    const int sampleTop = components_[2].bar->geometry().bottom() + 1 + SampleGap;
    sample_->setGeometry(group.left() + Inner, sampleTop, group.width() - 2 * Inner,
                         group.bottom() + 1 - Inner - sampleTop);
}

void CPPColor::resizeEvent(QResizeEvent* event) {
    CPPLanguage::resizeEvent(event);
    placeControls(size());
}

void CPPColor::OnInitPage() {
    for (int index = 0; index < settings::CColorPalette::Size; ++index) {
        auto* button = new CColorButton(index, model_.workPalette(), this);
        button->setObjectName(gui::ControlName(FirstColorButton + index));
        connect(button, &QPushButton::clicked, this, [this, index] { chooseColor(index); });
        buttons_[static_cast<std::size_t>(index)] = button;
    }
    sample_ = new CColorSample(model_.workPalette(), this);
    sample_->setObjectName(gui::ControlName(Sample));
    placeControls(size());
    for (CColorButton* button : buttons_) button->show();
    sample_->show();

    for (const Component& component : components_) {
        component.edit->setReadOnly(true);
        settingBars_ = true;
        component.bar->setRange(0, settings::ColourPageModel::MaxComponent);
        settingBars_ = false;
        component.bar->setEnabled(false);
    }
    foreground_->setChecked(true);
    // Colour 0 is current from the start: its button, the sample, its values.
    chooseColor(0);
}

int CPPColor::SelectedSlot() const {
    const int row = list_->selectedSlotRow();
    if (row < 0 || row >= static_cast<int>(model_.items().size())) return -1;
    return model_.items()[static_cast<std::size_t>(row)].slot;
}

void CPPColor::loadSlots(const settings::CQsConfig& config, int initialSlot) {
    model_.Load(config);
    list_->clear();
    for (int slot = 0; slot < settings::ColorSlotCount; ++slot)
        list_->addSlot(slot, gui::TableText(app::ColorSlotGroup, slot));
    if (initialSlot >= 1 && initialSlot < settings::ColorSlotCount) {
        list_->setCurrentRow(initialSlot);
        list_->scrollToItem(list_->item(initialSlot));
    }
    update();
}

void CPPColor::chooseColor(int index) {
    const int previous = model_.currentColor();
    const std::optional<settings::ColorChoice> choice = model_.chooseColor(index);
    if (!choice.has_value()) return;
    const int values[] = {choice->red, choice->green, choice->blue};
    settingBars_ = true;
    for (std::size_t k = 0; k < components_.size(); ++k) {
        const Component& component = components_[k];
        component.bar->setValue(values[k]);
        component.bar->setEnabled(choice->editable);
        component.edit->setText(ComponentText(values[k]));
        component.edit->setReadOnly(!choice->editable);
    }
    settingBars_ = false;
    buttons_[static_cast<std::size_t>(previous)]->setCurrent(false);
    buttons_[static_cast<std::size_t>(index)]->setCurrent(true);
    sample_->setPaletteIndex(index);
}

void CPPColor::useColor() {
    const settings::SlotPart part =
        foreground_->isChecked() ? settings::SlotPart::foreground : settings::SlotPart::background;
    if (!model_.useColor(list_->selectedSlotRow(), part)) return;
    list_->viewport()->update();
    SetModified(true);
}

void CPPColor::barMoved(int component) {
    if (settingBars_) return;
    const Component& moved = components_[static_cast<std::size_t>(component)];
    moved.edit->setText(ComponentText(moved.bar->value()));
    applyBars();
    SetModified(true);
}

void CPPColor::valueTyped(int component) {
    const Component& typed = components_[static_cast<std::size_t>(component)];
    if (!model_.currentIsEditable() || !typed.edit->isModified()) return;
    const settings::ComponentReadBack value =
        settings::ReadComponent(typed.edit->text().toStdString());
    typed.edit->setText(FromStd(value.text));
    settingBars_ = true;
    typed.bar->setValue(value.component);
    settingBars_ = false;
    applyBars();
    SetModified(true);
}

void CPPColor::takePendingEdits() {
    for (int k = 0; k < static_cast<int>(components_.size()); ++k) valueTyped(k);
}

void CPPColor::applyBars() {
    model_.setCurrentComponents(components_[0].bar->value(), components_[1].bar->value(),
                                components_[2].bar->value());
    repaintCurrent();
}

void CPPColor::repaintCurrent() {
    if (CColorButton* button = buttons_[static_cast<std::size_t>(model_.currentColor())])
        button->update();
    if (sample_ != nullptr) sample_->update();
    list_->viewport()->update();
}

void CPPColor::paintEvent(QPaintEvent* event) {
    CPPLanguage::paintEvent(event);
    if (!list_->hasFocus()) return;
    QPainter painter(this);
    QPen pen(palette().color(QPalette::WindowText));
    pen.setStyle(Qt::DotLine);
    pen.setWidth(0);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QRect frame = list_->geometry().adjusted(-FocusFrameOutset, -FocusFrameOutset,
                                                   FocusFrameOutset, FocusFrameOutset);
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
}

CPPDeltroColor::CPPDeltroColor(settings::CQsConfig& config, int initialColorSlot, QWidget* parent)
    : CPPColor(ResourceNumber, CaptionNumber, parent),
      config_(config),
      initialColorSlot_(initialColorSlot) {}

void CPPDeltroColor::OnInitPage() {
    CPPColor::OnInitPage();
    loadSlots(config_, initialColorSlot_);
}

void CPPDeltroColor::OnOK() {
    if (!IsInitialised()) return;
    takePendingEdits();
    model().Store(config_);
}

}  // namespace options
