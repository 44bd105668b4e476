// The Fonts page: three groups of sample and button, the font dialog, and the
// step that hands the chosen fonts to the settings record.
#include "gui/settings/font_page.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/base/font_glue.h"

namespace options {

namespace {

struct FontGroup {
    int group;
    int sample;
    int button;
    gui::FontUse use;
};

// In the page's order: file list, hit list, viewer.
constexpr FontGroup Groups[] = {
    {216, 222, 213, gui::FontUse::List},
    {220, 223, 214, gui::FontUse::List},
    {221, 224, 215, gui::FontUse::Viewer},
};

const FontGroup& GroupOf(PageFont which) {
    return Groups[static_cast<int>(which)];
}

}  // namespace

CPPFont::CPPFont(settings::CQsConfig& config, QWidget* parent)
    : gui::CPPLanguage(ResourceNumber, CaptionNumber, parent),
      config_(config),
      chooser_(gui::RunFontDialog) {
    auto* page = new QVBoxLayout(this);
    for (int i = 0; i < 3; ++i) {
        const FontGroup& layout = Groups[i];
        auto* box = new QGroupBox(this);
        box->setObjectName(gui::ControlName(layout.group));
        auto* sample = new QLabel(box);
        sample->setObjectName(gui::ControlName(layout.sample));
        sample->setMinimumHeight(48);
        sample->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        auto* button = new QPushButton(box);
        button->setObjectName(gui::ControlName(layout.button));
        const auto which = static_cast<PageFont>(i);
        connect(button, &QPushButton::clicked, this, [this, which] { ChangeFont(which); });
        auto* row = new QHBoxLayout(box);
        row->addWidget(sample, 1);
        row->addWidget(button, 0, Qt::AlignVCenter);
        page->addWidget(box);
        samples_[static_cast<std::size_t>(i)] = sample;
    }
    page->addStretch(1);
}

const settings::LogFont& CPPFont::WorkingFont(PageFont which) const {
    return working_[static_cast<std::size_t>(which)];
}

QLabel& CPPFont::Sample(PageFont which) const {
    return *samples_[static_cast<std::size_t>(which)];
}

void CPPFont::OnInitPage() {
    working_ = {config_.DateiFont(), config_.FoundFont(), config_.Font()};
    for (int i = 0; i < 3; ++i) showWorkingFont(static_cast<PageFont>(i));
}

void CPPFont::showWorkingFont(PageFont which) {
    Sample(which).setFont(gui::ToQFont(WorkingFont(which), GroupOf(which).use));
    Sample(which).update();
}

void CPPFont::ChangeFont(PageFont which) {
    const gui::FontUse use = GroupOf(which).use;
    settings::LogFont& working = working_[static_cast<std::size_t>(which)];
    const QFont shown = gui::ToQFont(working, use);
    QFont font = shown;
    if (!chooser_ || !chooser_(this, font)) return;
    // OK without a change keeps the working font as it is, face name and all.
    if (font != shown) {
        // The page chooses fonts without effects: Qt's dialog offers underline
        // and strike-out, which the page does not take.
        font.setUnderline(false);
        font.setStrikeOut(false);
        working = gui::FromQFont(font, working, use);
    }
    showWorkingFont(which);
    SetModified(true);
}

void CPPFont::OnOK() {
    // A font the record cannot make keeps the record's old font (the setter refuses it).
    config_.SetDateiFont(WorkingFont(PageFont::FileList));
    config_.SetFoundFont(WorkingFont(PageFont::HitList));
    config_.SetFont(WorkingFont(PageFont::Viewer));
}

}  // namespace options
