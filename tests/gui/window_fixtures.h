// What the window tests share: a settings record, a fixture tree, waiting
// for searches, and answering message boxes.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <memory>
#include <string>

#include "core/settings/settings_record.h"

namespace app {
class CQsDialog;
}
namespace results {
class CResultDialog;
}

namespace gui_tests {

/// A settings record with the program's rule file and default settings.
std::unique_ptr<settings::CQsConfig> MakeWindowConfig();

/// The program's rule file in the build folder.
std::string HilightFile();

/// Shows the form and waits until it can be used.
void ShowForm(app::CQsDialog& form);

/// Fills the form's three fields.
void FillForm(app::CQsDialog& form, const QString& patterns, const QString& text,
              const QString& folders);

/// Waits (up to 20 s) until the window's search has ended and its final
/// status text has arrived.
bool WaitForSearchEnd(results::CResultDialog& window);

/// Answers the next modal message box with OK and keeps its text in `text`.
/// Call before the action that opens it.
void AnswerNextMessageBox(QString* text);

/// A sparse file so large that a search reading it runs for seconds.
void MakeSlowFile(const std::string& path);

/// The colour most pixels of `area` of `image` have.
QColor MostCommonColour(const QImage& image, const QRect& area);

/// While it lives, keeps every Qt message that holds `fragment` (and passes
/// every message on to the handler that was installed before).
class QtMessageWatch {
public:
    explicit QtMessageWatch(QString fragment);
    ~QtMessageWatch();
    QtMessageWatch(const QtMessageWatch&) = delete;
    QtMessageWatch& operator=(const QtMessageWatch&) = delete;

    /// The messages seen so far that hold the fragment.
    const QStringList& Seen() const { return seen_; }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);

    QString fragment_;
    QStringList seen_;
    QtMessageHandler previous_ = nullptr;
};

}  // namespace gui_tests
