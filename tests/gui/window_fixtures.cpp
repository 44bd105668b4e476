// Shared helpers of the window tests.
#include "gui/window_fixtures.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <map>
#include <utility>

#include "core/base/text_table.h"
#include "core/settings/colour_palette.h"
#include "gui/app/qs_dialog.h"
#include "gui/base/icon_button.h"
#include "gui/results/result_dialog.h"
#include "gui/results/result_status_bar.h"

namespace gui_tests {

// Builds settings for window tests and drives the program's windows through a Qt event loop.
// HilightFile supplies the rule file that MakeWindowConfig hands to the settings record. The
// waiting helpers keep processing events while they poll, so searches and timers go on meanwhile.
// QtMessageWatch reroutes Qt's global message handler, which is a plain function, and finds its
// object through the shared ActiveWatch pointer; two watches must therefore not overlap.
std::string HilightFile() {
    return DELTROVE_DATA_DIR "/hilight.txt";
}

std::unique_ptr<settings::CQsConfig> MakeWindowConfig() {
    return std::make_unique<settings::CQsConfig>(
        settings::ClassicSystemColors(), [](const std::string&) {}, HilightFile());
}

void ShowForm(app::CQsDialog& form) {
    form.InitDialog();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
}

void FillForm(app::CQsDialog& form, const QString& patterns, const QString& text,
              const QString& folders) {
    form.Combo(app::PatternCombo).setEditText(patterns);
    form.Combo(app::TextCombo).setEditText(text);
    form.Combo(app::FolderCombo).setEditText(folders);
}

// Polls until three signs agree, since they need not change together: no search running, the abort
// button disabled, and the final text in pane 0. The finished text is matched as a prefix because
// more may follow it, the aborted text exactly. Returns false after 20000 ms.
bool WaitForSearchEnd(results::CResultDialog& window) {
    const auto text = [](int item) {
        return QString::fromUtf8(app::Text(app::MessageGroup, item).data());
    };
    const QString finished = text(1245);
    const QString aborted = text(1244);
    return QTest::qWaitFor(
        [&] {
            const QString status = window.StatusBar().PaneText(0);
            return !window.SearchRunning() &&
                   !window.ToolButton(results::AbortCommand).isEnabled() &&
                   (status.startsWith(finished) || status == aborted);
        },
        20000);
}

// A modal box blocks its caller but runs its own event loop, where this timer still fires every 20
// ms. Other modal widgets fail the cast and are left alone. `text` may be null; otherwise it must
// stay valid until a box has been answered.
void AnswerNextMessageBox(QString* text) {
    auto* timer = new QTimer(qApp);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, text] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        if (text != nullptr) *text = box->text();
        box->accept();
        timer->stop();
        timer->deleteLater();
    });
    timer->start();
}

QColor MostCommonColour(const QImage& image, const QRect& area) {
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) ++counts[image.pixel(x, y)];
    QRgb best = 0;
    int most = -1;
    for (const auto& [rgb, count] : counts) {
        // On a tie the lowest QRgb value wins, as the map is walked in ascending order. An empty
        // area leaves `best` at 0, which gives opaque black.
        if (count > most) {
            best = rgb;
            most = count;
        }
    }
    return QColor(best);
}

namespace {

QtMessageWatch* ActiveWatch = nullptr;

}  // namespace

QtMessageWatch::QtMessageWatch(QString fragment) : fragment_(std::move(fragment)) {
    ActiveWatch = this;
    previous_ = qInstallMessageHandler(&QtMessageWatch::handle);
}

QtMessageWatch::~QtMessageWatch() {
    qInstallMessageHandler(previous_);
    ActiveWatch = nullptr;
}

void QtMessageWatch::handle(QtMsgType type, const QMessageLogContext& context,
                            const QString& message) {
    if (ActiveWatch == nullptr) return;
    if (message.contains(ActiveWatch->fragment_)) ActiveWatch->seen_ << message;
    if (ActiveWatch->previous_ != nullptr) ActiveWatch->previous_(type, context, message);
}

void MakeSlowFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY(fd >= 0);
    QVERIFY(::ftruncate(fd, 64LL << 30) == 0);
    ::close(fd);
}

}  // namespace gui_tests
