// The General page: its controls, their layout, and the step between them and
// the settings record.
#include "gui/settings/general_page.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "core/base/text_encoding.h"
#include "core/base/text_table.h"
#include "core/search/parallel_search.h"
#include "core/settings/option_values.h"

namespace options {

namespace {

// The parent owns the new control, so nothing here deletes it. No caption is set; the number goes
// into the object name, so a wrong number ties the control to the wrong entry.
template <typename Control>
Control* Make(QWidget* parent, int number) {
    auto* control = new Control(parent);
    control->setObjectName(gui::ControlName(number));
    return control;
}

QLabel* MakeLabel(QWidget* parent, int number) {
    return Make<QLabel>(parent, number);
}

// The entry that stands for "decide by itself", in the page's language.
QString AutomaticText() {
    // Read once while the page is being built, so switching the language radios later does not
    // change entries already made.
    return QString::fromUtf8(app::Language() == app::German ? "Automatisch" : "Automatic");
}

// The cast holds only while the enumerators count up from 0 in the order the combo is filled:
// automatic 0, UTF-8 1, Windows-1252 2, DOS 3. A new encoding has to go into the same position in
// both.
int ComboIndex(text::EncodingChoice choice) {
    return static_cast<int>(choice);
}

}  // namespace

// Builds and connects the controls but reads no settings into them. Until OnInitPage has run they
// hold Qt's defaults, with no radio of either pair checked.
CDlgOption::CDlgOption(settings::CQsConfig& config, QWidget* parent)
    : gui::CPPLanguage(ResourceNumber, CaptionNumber, parent), config_(config) {
    auto* settingsBox = Make<QGroupBox>(this, 255);
    saveActDir_ = Make<QCheckBox>(settingsBox, SaveActDirBox);
    saveCount_ = Make<QLineEdit>(settingsBox, SaveCountEdit);
    saveCount_->setMaxLength(settings::SaveCountWidth);
    saveCount_->setFixedWidth(saveCount_->fontMetrics().horizontalAdvance(QStringLiteral("0")) *
                                  (settings::SaveCountWidth + 1) +
                              12);
    auto* countRow = new QHBoxLayout;
    countRow->addWidget(saveCount_);
    countRow->addWidget(MakeLabel(settingsBox, 256), 1);
    auto* settingsLayout = new QVBoxLayout(settingsBox);
    settingsLayout->addWidget(saveActDir_);
    settingsLayout->addLayout(countRow);

    // Two radio groups share the page, so each pair gets a group of its own.
    ansi_ = Make<QRadioButton>(this, AnsiRadio);
    ascii_ = Make<QRadioButton>(this, AsciiRadio);
    auto* formats = new QButtonGroup(this);
    formats->addButton(ansi_);
    formats->addButton(ascii_);
    german_ = Make<QRadioButton>(this, GermanRadio);
    english_ = Make<QRadioButton>(this, EnglishRadio);
    auto* languages = new QButtonGroup(this);
    languages->addButton(german_);
    languages->addButton(english_);

    priority_ = Make<QSlider>(this, PriorityBar);
    priority_->setOrientation(Qt::Horizontal);
    priority_->setTickPosition(QSlider::TicksBelow);
    // The slider gets only the positions 0 to 4, so Qt's default page step of 10 would jump from
    // one end to the other.
    priority_->setPageStep(1);
    auto* marks = new QHBoxLayout;
    marks->addWidget(MakeLabel(this, 258));
    marks->addStretch(1);
    marks->addWidget(MakeLabel(this, 259));
    marks->addStretch(1);
    marks->addWidget(MakeLabel(this, 260));

    // The entries in the order of text::EncodingChoice, so an index is a choice.
    encoding_ = Make<QComboBox>(this, EncodingCombo);
    encoding_->addItems({AutomaticText(), QStringLiteral("UTF-8"), QStringLiteral("Windows-1252"),
                         QStringLiteral("DOS")});
    // Connected after the entries are added, because the first entry becoming current would
    // already run it. The two directions do not loop: picking DOS checks ascii_, whose handler
    // sets the index the combo already has, and that emits nothing.
    connect(encoding_, &QComboBox::currentIndexChanged, this, [this](int index) {
        (index == ComboIndex(text::EncodingChoice::Dos) ? ascii_ : ansi_)->setChecked(true);
    });
    connect(ascii_, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked) encoding_->setCurrentIndex(ComboIndex(text::EncodingChoice::Dos));
    });
    // Also runs when the combo itself checked this radio. The index has moved by then, so picking
    // UTF-8 finds the combo off DOS and stays UTF-8; only a click on the radio while DOS is chosen
    // moves it to Windows-1252.
    connect(ansi_, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked && encoding_->currentIndex() == ComboIndex(text::EncodingChoice::Dos))
            encoding_->setCurrentIndex(ComboIndex(text::EncodingChoice::Windows1252));
    });
    auto* encodingRow = new QHBoxLayout;
    encodingRow->addWidget(encoding_);
    encodingRow->addStretch(1);

    // 0 stands for one thread per core.
    threads_ = Make<QSpinBox>(this, ThreadsSpin);
    threads_->setRange(0, search::MaxSearchThreads);
    // The spin box shows this text in place of its minimum, so it means 0 only as long as the
    // range starts at 0.
    threads_->setSpecialValueText(AutomaticText());
    auto* threadsRow = new QHBoxLayout;
    threadsRow->addWidget(threads_);
    threadsRow->addStretch(1);

    hilighting_ = Make<QCheckBox>(this, HilightingBox);
    useFocus_ = Make<QCheckBox>(this, UseFocusBox);

    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    grid->addWidget(MakeLabel(this, 257), 0, 0, Qt::AlignTop);
    auto* formatColumn = new QVBoxLayout;
    formatColumn->addWidget(ansi_);
    formatColumn->addWidget(ascii_);
    grid->addLayout(formatColumn, 0, 1);
    grid->addWidget(MakeLabel(this, 264), 1, 0, Qt::AlignVCenter);
    grid->addLayout(encodingRow, 1, 1);
    grid->addWidget(MakeLabel(this, 201), 2, 0, Qt::AlignTop);
    auto* priorityColumn = new QVBoxLayout;
    priorityColumn->setSpacing(0);
    priorityColumn->addWidget(priority_);
    priorityColumn->addLayout(marks);
    grid->addLayout(priorityColumn, 2, 1);
    grid->addWidget(MakeLabel(this, 261), 3, 0, Qt::AlignTop);
    auto* languageRow = new QHBoxLayout;
    languageRow->addWidget(german_);
    languageRow->addWidget(english_);
    languageRow->addStretch(1);
    grid->addLayout(languageRow, 3, 1);
    grid->addWidget(MakeLabel(this, 262), 4, 0, Qt::AlignVCenter);
    grid->addLayout(threadsRow, 4, 1);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(10);

    auto* page = new QVBoxLayout(this);
    page->addWidget(settingsBox);
    page->addLayout(grid);
    page->addWidget(hilighting_);
    page->addWidget(useFocus_);
    page->addStretch(1);

    // Any change the user makes marks the page changed (which enables Apply);
    // filling the controls on first showing does not.
    const auto changed = [this] {
        // Needed because toggled, valueChanged and currentIndexChanged also fire for values set by
        // code. It relies on IsInitialised staying false until OnInitPage has returned.
        if (IsInitialised()) SetModified(true);
    };
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{
             saveActDir_, ansi_, ascii_, german_, english_, hilighting_, useFocus_})
        connect(button, &QAbstractButton::toggled, this, changed);
    // textEdited fires for the user's typing only, not for setText.
    connect(saveCount_, &QLineEdit::textEdited, this, changed);
    connect(priority_, &QSlider::valueChanged, this, changed);
    connect(threads_, &QSpinBox::valueChanged, this, changed);
    connect(encoding_, &QComboBox::currentIndexChanged, this, changed);
}

void CDlgOption::OnInitPage() {
    saveActDir_->setChecked(config_.SaveActDir() != 0);
    // A count wider than the field (only a hand-edited settings file holds
    // one) is shown whole rather than cut to a different number.
    const QString count = QString::fromStdString(
        settings::RightAlignedNumber(config_.SaveCount(), settings::SaveCountWidth));
    // The limit has to be raised before the text is set, since setText cuts to the current limit.
    // With a field of 3, a stored 12345 raises the limit to 5. setText also clears the modified
    // flag that OnOK tests.
    saveCount_->setMaxLength(std::max<int>(settings::SaveCountWidth, count.size()));
    saveCount_->setText(count);
    priority_->setRange(0, 4);
    // The slider clamps to its range, so a stored 7 shows as 4, and OnOK then stores 4.
    priority_->setValue(config_.Priority());
    useFocus_->setChecked(config_.UseFocus() != 0);
    (config_.SearchASCII() != 0 ? ascii_ : ansi_)->setChecked(true);
    // Must follow the radios, so that the stored encoding has the last word. With SearchASCII set
    // and UTF-8 stored, the radio first moves the combo to DOS, then this line moves it to UTF-8
    // and checks ansi_. In the other order the combo would end on DOS.
    encoding_->setCurrentIndex(ComboIndex(config_.TextEncoding()));
    (config_.Language() == 0 ? german_ : english_)->setChecked(true);
    hilighting_->setChecked(config_.UseHilighting() != 0);
    threads_->setValue(std::clamp(config_.SearchThreads(), 0, search::MaxSearchThreads));
}

// Call it only once the page has been filled, as the sheet does by testing IsInitialised;
// otherwise Qt's defaults would overwrite the settings, English among them, as german_ would be
// unchecked.
void CDlgOption::OnOK() {
    config_.SetSaveActDir(saveActDir_->isChecked() ? 1 : 0);
    // A count the user did not touch stays as stored, even one too wide for the field.
    if (saveCount_->isModified())
        config_.SetSaveCount(
            settings::ReadDecimal(saveCount_->text().toStdString(), settings::SaveCountReadChars));
    config_.SetUseFocus(useFocus_->isChecked() ? 1 : 0);
    // One radio decides both flags. OnInitPage reads only SearchASCII, so a ShowASCII that
    // differed is brought into line here.
    const int ascii = ascii_->isChecked() ? 1 : 0;
    config_.SetSearchASCII(ascii);
    config_.SetShowASCII(ascii);
    config_.SetPriority(priority_->value());
    config_.SetUseHilighting(hilighting_->isChecked() ? 1 : 0);
    config_.SetLanguage(german_->isChecked() ? 0 : 1);
    config_.SetSearchThreads(threads_->value());
    // The radios and the combo agree; the choice sets the OEM flags once more, alike.
    config_.SetTextEncoding(static_cast<text::EncodingChoice>(encoding_->currentIndex()));
}

}  // namespace options
