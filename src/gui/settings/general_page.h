// The General page of the options: saving, the file format searched, the
// search priority, the language and the display switches.
#pragma once

#include "core/settings/settings_record.h"
#include "gui/base/language_dialogs.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QSlider;
class QSpinBox;

namespace options {

/// Control numbers of the General page.
inline constexpr int SaveActDirBox = 127;
inline constexpr int SaveCountEdit = 128;
inline constexpr int AnsiRadio = 130;
inline constexpr int AsciiRadio = 131;
inline constexpr int PriorityBar = 199;
inline constexpr int EnglishRadio = 209;
inline constexpr int GermanRadio = 210;
inline constexpr int HilightingBox = 252;
inline constexpr int UseFocusBox = 254;
inline constexpr int ThreadsSpin = 263;    ///< beside its label 262
inline constexpr int EncodingCombo = 265;  ///< beside its label 264

/// The page (resource and text group 125). The text encoding combo (entries in
/// the order of text::EncodingChoice) and the ANSI/DOS radios follow each
/// other: DOS in one is DOS in the other, and ANSI leaves a DOS combo at
/// Windows-1252. It is filled from the settings when
/// first shown and stores every control at once in its OK step. Any change of
/// a control marks it changed, which enables the sheet's Apply; its edits take
/// effect through OK while it is on view, or through Apply.
class CDlgOption : public gui::CPPLanguage {
    Q_OBJECT

public:
    static constexpr int ResourceNumber = 125;
    static constexpr int CaptionNumber = 1212;  ///< "General"; 1213 "Allgemein"

    explicit CDlgOption(settings::CQsConfig& config, QWidget* parent = nullptr);

    void OnOK() override;

protected:
    void OnInitPage() override;

private:
    settings::CQsConfig& config_;
    QCheckBox* saveActDir_;
    QLineEdit* saveCount_;
    QRadioButton* ansi_;
    QRadioButton* ascii_;
    QSlider* priority_;
    QRadioButton* german_;
    QRadioButton* english_;
    QCheckBox* hilighting_;
    QCheckBox* useFocus_;
    QSpinBox* threads_;
    QComboBox* encoding_;
};

}  // namespace options
