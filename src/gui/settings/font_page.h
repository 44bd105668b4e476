// The Fonts page of the options: the fonts of the file list, the hit list and
// the viewer, each with a sample and a button that opens the font dialog.
#pragma once

#include <QFont>
#include <array>
#include <functional>

#include "core/settings/log_font.h"
#include "core/settings/settings_record.h"
#include "gui/base/language_dialogs.h"

class QLabel;

namespace options {

/// Which of the page's three fonts.
enum class PageFont { FileList = 0, HitList = 1, Viewer = 2 };

/// The page (resource and text group 225). On first showing it takes working
/// copies of the record's three fonts; Change Font replaces a working font and
/// marks the page changed; the OK step hands the working fonts to the record's
/// setters, the viewer's last, which announces it to every viewer.
class CPPFont : public gui::CPPLanguage {
    Q_OBJECT

public:
    static constexpr int ResourceNumber = 225;
    /// The page's tab caption is "Fonts" in both languages.
    static constexpr int CaptionNumber = 225;

    /// Chooses a font starting from `current`; returns whether one was chosen,
    /// leaving `current` as it was for a choice left unchanged. The font
    /// dialog (gui::RunFontDialog) by default; tests put a chooser of their own here.
    using FontChooser = std::function<bool(QWidget* owner, QFont& current)>;

    explicit CPPFont(settings::CQsConfig& config, QWidget* parent = nullptr);

    void SetFontChooser(FontChooser chooser) { chooser_ = std::move(chooser); }

    /// The ChangeFont step of one font's button.
    void ChangeFont(PageFont which);

    const settings::LogFont& WorkingFont(PageFont which) const;
    QLabel& Sample(PageFont which) const;

    void OnOK() override;

protected:
    void OnInitPage() override;

private:
    void showWorkingFont(PageFont which);

    settings::CQsConfig& config_;
    FontChooser chooser_;
    std::array<settings::LogFont, 3> working_{};
    std::array<QLabel*, 3> samples_{};
};

}  // namespace options
