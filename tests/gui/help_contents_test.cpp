// The help's contents against the real windows, in both languages: each
// window's part of a help file lists only that window's controls, in the
// order the window shows them, under the words the window shows, without
// filler entries; F1 on every control opens that control's entry in its own
// window's part; and the help tells what the program does today.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "core/app/help_file.h"
#include "core/base/text_table.h"
#include "gui/app/dlg_dir.h"
#include "gui/app/qs_app.h"
#include "gui/app/qs_dialog.h"
#include "gui/base/language_dialogs.h"
#include "gui/gui_tests.h"
#include "gui/results/dlg_print.h"
#include "gui/results/result_dialog.h"
#include "gui/settings/general_page.h"
#include "gui/settings/option_sheet.h"
#include "gui/window_fixtures.h"
#include "search/test_tree.h"

namespace gui_tests {

namespace {

// One <section> of a help file.
struct HelpSection {
    bool window = false;   // a window's or page's own section, which opens its part
    QStringList anchors;   // every id in it, the section's own first
    QStringList headings;  // the texts of its <h3> elements
    QString body;          // its text after the headings, without tags
};

// A window's part of a help file: its own section and the control sections
// that follow it up to the next section that is no control's.
struct HelpPart {
    HelpSection window;
    std::vector<HelpSection> controls;
};

QString PlainText(QString html) {
    html.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    html.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    html.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    html.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return html.simplified();
}

// The parts of the file, by window number.
std::map<int, HelpPart> ReadParts(const QString& html) {
    std::map<int, HelpPart> parts;
    HelpPart* current = nullptr;
    static const QRegularExpression sectionPattern(
        QStringLiteral("<section id=\"([^\"]+)\"(?: class=\"([a-z]+)\")?>(.*?)</section>"),
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression idPattern(QStringLiteral(" id=\"([^\"]+)\""));
    static const QRegularExpression headingPattern(QStringLiteral("<h3[^>]*>(.*?)</h3>"),
                                                   QRegularExpression::DotMatchesEverythingOption);
    for (const QRegularExpressionMatch& match : sectionPattern.globalMatch(html)) {
        HelpSection section;
        section.window = match.captured(2) == QStringLiteral("window");
        section.anchors << match.captured(1);
        const QString inner = match.captured(3);
        for (const QRegularExpressionMatch& id : idPattern.globalMatch(inner))
            section.anchors << id.captured(1);
        QString rest = inner;
        for (const QRegularExpressionMatch& heading : headingPattern.globalMatch(inner)) {
            section.headings << PlainText(heading.captured(1));
            rest.remove(heading.captured(0));
        }
        section.body = PlainText(rest);
        if (section.window) {
            const int number = match.captured(1).mid(4).toInt();
            current = &parts[number];
            current->window = section;
        } else if (match.captured(2) == QStringLiteral("control") && current != nullptr) {
            current->controls.push_back(section);
        } else {
            current = nullptr;
        }
    }
    return parts;
}

// A text as the window shows it, for comparing with a heading: without the
// mnemonic marks, the blanks inside brackets and a closing colon.
QString ShownWords(QString text) {
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    text.replace(QStringLiteral("…"), QStringLiteral("..."));
    text = text.simplified();
    text.replace(QStringLiteral("( "), QStringLiteral("("));
    text.replace(QStringLiteral(" )"), QStringLiteral(")"));
    while (text.endsWith(QLatin1Char(':')) || text.endsWith(QLatin1Char(' '))) text.chop(1);
    return text;
}

int ControlNumber(const QWidget* widget) {
    const QString name = widget->objectName();
    return name.startsWith(QStringLiteral("ctl_")) ? name.mid(4).toInt() : 0;
}

// The name a control shows: its text or title; for a button with a picture
// only, its tip. The window buttons' tips describe the searches of their
// windows, not the buttons, and an edit, list or slider shows no name.
QString ShownName(const QWidget* control) {
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
        if (!button->text().isEmpty()) return ShownWords(button->text());
        const int number = ControlNumber(control);
        if (number > results::WindowCommandBase && number <= results::WindowCommandBase + 9)
            return {};
        return ShownWords(button->toolTip());
    }
    if (const auto* label = qobject_cast<const QLabel*>(control)) return ShownWords(label->text());
    if (const auto* frame = qobject_cast<const QGroupBox*>(control))
        return ShownWords(frame->title());
    return {};
}

// A window or page of the program as the help describes it.
struct Described {
    int number = 0;
    QWidget* root = nullptr;              // the window or page
    std::vector<QWidget*> controls;       // in the order the window shows them
    options::CPSOption* sheet = nullptr;  // for a page, its sheet
    int page = 0;
};

QRect RectIn(const QWidget* widget, const QWidget* root) {
    return QRect(widget->mapTo(root, QPoint(0, 0)), widget->size());
}

// Whether two rows are rows of one grid: as many items, each below the one
// above it.
bool SameColumns(const std::vector<QWidget*>& upper, const std::vector<QWidget*>& lower,
                 const QWidget* root) {
    constexpr int Slack = 8;  // pixels
    if (upper.size() != lower.size() || upper.size() < 2) return false;
    for (std::size_t k = 0; k < upper.size(); ++k)
        if (std::abs(RectIn(upper[k], root).left() - RectIn(lower[k], root).left()) > Slack)
            return false;
    return true;
}

// `items` in reading order: rows from the top, each row from the left (an
// item beside a taller one joins that one's row); rows that form a grid
// column by column. A frame's controls follow the frame.
void AppendInReadingOrder(std::vector<QWidget*> items, const QWidget* root,
                          const std::vector<QWidget*>& all, std::vector<QWidget*>& order) {
    std::sort(items.begin(), items.end(), [root](QWidget* a, QWidget* b) {
        return RectIn(a, root).top() < RectIn(b, root).top();
    });
    std::vector<std::vector<QWidget*>> rows;
    int rowBottom = 0;
    for (QWidget* item : items) {
        const QRect rect = RectIn(item, root);
        if (rows.empty() || rect.top() >= rowBottom) {
            rows.push_back({});
            rowBottom = rect.bottom() + 1;
        }
        rows.back().push_back(item);
        rowBottom = std::min(rowBottom, rect.bottom() + 1);
    }
    for (std::vector<QWidget*>& row : rows)
        std::sort(row.begin(), row.end(), [root](QWidget* a, QWidget* b) {
            return RectIn(a, root).left() < RectIn(b, root).left();
        });
    std::vector<QWidget*> sequence;
    for (std::size_t first = 0; first < rows.size();) {
        std::size_t end = first + 1;
        while (end < rows.size() && SameColumns(rows[first], rows[end], root)) ++end;
        if (end - first >= 2) {
            for (std::size_t column = 0; column < rows[first].size(); ++column)
                for (std::size_t row = first; row < end; ++row)
                    sequence.push_back(rows[row][column]);
        } else {
            sequence.insert(sequence.end(), rows[first].begin(), rows[first].end());
        }
        first = end;
    }
    for (QWidget* item : sequence) {
        order.push_back(item);
        if (qobject_cast<QGroupBox*>(item) == nullptr) continue;
        std::vector<QWidget*> inside;
        const QRect frame = RectIn(item, root);
        for (QWidget* other : all) {
            if (other == item || !frame.contains(RectIn(other, root).center())) continue;
            // Only the controls whose nearest frame this is.
            bool nearer = false;
            for (QWidget* between : all)
                if (between != item && between != other &&
                    qobject_cast<QGroupBox*>(between) != nullptr &&
                    frame.contains(RectIn(between, root)) &&
                    RectIn(between, root).contains(RectIn(other, root).center()))
                    nearer = true;
            if (!nearer) inside.push_back(other);
        }
        AppendInReadingOrder(inside, root, all, order);
    }
}

std::vector<QWidget*> InReadingOrder(QWidget* root, const std::vector<QWidget*>& controls) {
    std::vector<QWidget*> outermost;
    for (QWidget* control : controls) {
        bool framed = false;
        for (QWidget* frame : controls)
            if (frame != control && qobject_cast<QGroupBox*>(frame) != nullptr &&
                RectIn(frame, root).contains(RectIn(control, root).center()))
                framed = true;
        if (!framed) outermost.push_back(control);
    }
    std::vector<QWidget*> order;
    AppendInReadingOrder(outermost, root, controls, order);
    return order;
}

std::vector<QWidget*> ControlsOf(QWidget* root) {
    std::vector<QWidget*> controls;
    for (QWidget* child : root->findChildren<QWidget*>())
        if (ControlNumber(child) != 0 && child->window() == root->window())
            controls.push_back(child);
    return controls;
}

Described Describe(int number, QWidget* root) {
    return {number, root, InReadingOrder(root, ControlsOf(root))};
}

// A page of the options sheet, followed by the sheet's own buttons.
Described DescribePage(options::CPSOption& sheet, int page) {
    sheet.Tabs().setCurrentIndex(page);
    QApplication::processEvents();
    QWidget* root = sheet.Tabs().currentWidget();
    Described described = Describe(app::CQsApp::HelpWindowOfWidget(root), root);
    described.sheet = &sheet;
    described.page = page;
    std::vector<QWidget*> buttons;
    for (const int button :
         {options::OkButton, options::CancelButton, options::ApplyButton, options::HelpButton})
        buttons.push_back(&sheet.Button(button));
    std::vector<QWidget*> order = InReadingOrder(&sheet, buttons);
    described.controls.insert(described.controls.end(), order.begin(), order.end());
    return described;
}

QString ReadHelp(int language) {
    QFile file(QStringLiteral(DELTROVE_DATA_DIR "/") + (language == app::German
                                                            ? QStringLiteral("deltro.hlp")
                                                            : QStringLiteral("english.hlp")));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

// Entries that only say what a label or a frame stands beside.
const QStringList FillerOpenings = {
    QStringLiteral("Names the"),  QStringLiteral("Frames the"), QStringLiteral("Marks the"),
    QStringLiteral("Bezeichnet"), QStringLiteral("Umrahmt"),    QStringLiteral("Markiert die"),
};

}  // namespace

class HelpContentsTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        tree_ = std::make_unique<testing_support::TestTree>();
        tree_->file("a.c", "needle\n");
    }
    void cleanup() {
        tree_.reset();
        app::SetLanguage(app::English);
    }

    void everyPartHoldsItsWindowsControlsInTheirOrderAndWords_data();
    void everyPartHoldsItsWindowsControlsInTheirOrderAndWords();
    void theHelpTellsWhatTheProgramDoesToday_data();
    void theHelpTellsWhatTheProgramDoesToday();

private:
    std::unique_ptr<testing_support::TestTree> tree_;
};

void HelpContentsTest::everyPartHoldsItsWindowsControlsInTheirOrderAndWords_data() {
    QTest::addColumn<int>("language");
    QTest::newRow("English") << int{app::English};
    QTest::newRow("German") << int{app::German};
}

void HelpContentsTest::everyPartHoldsItsWindowsControlsInTheirOrderAndWords() {
    QFETCH(int, language);
    app::SetLanguage(language);
    auto config = MakeWindowConfig();
    config->SetLanguage(language);
    const QString html = ReadHelp(language);
    QVERIFY(!html.isEmpty());
    const std::string bytes = html.toStdString();
    const std::map<int, HelpPart> parts = ReadParts(html);

    // Every window of the program, shown.
    app::CQsDialog form(*config);
    ShowForm(form);
    FillForm(form, "*.c", "needle", QString::fromStdString(tree_->root()));
    results::CResultDialog* window = form.StartSearch();
    QVERIFY(window != nullptr);
    QVERIFY(WaitForSearchEnd(*window));
    results::CDlgPrint output(*config, true, std::string("/"));
    output.show();
    app::CDlgDir picker;
    picker.SetStartFolder(tree_->root());
    picker.show();
    gui::CDlgSelLanguage languageDialog;
    languageDialog.show();
    options::CPSOption sheet(*config, options::GeneralPage, 0);
    sheet.show();
    std::vector<Described> windows = {
        Describe(app::MainFormResource, &form),
        Describe(gui::CDlgSelLanguage::ResourceNumber, &languageDialog),
        Describe(app::DirDialogResource, &picker),
        Describe(results::ResultDialogResource, window),
        Describe(results::PrintDialogResource, &output),
    };
    for (const int page : {options::GeneralPage, options::ColoursPage, options::FontsPage})
        windows.push_back(DescribePage(sheet, page));

    for (const Described& described : windows) {
        const QString where = QStringLiteral("window %1").arg(described.number);
        QVERIFY2(parts.count(described.number) == 1, qPrintable(where));
        const HelpPart& part = parts.at(described.number);
        // The window's own text holds no entry of a control, of this window or another.
        QVERIFY2(part.window.headings.isEmpty(),
                 qPrintable(where + ": " + part.window.headings.join(" | ")));
        // The anchors that name controls of this window.
        std::map<QString, int> positionOf;
        for (std::size_t k = 0; k < described.controls.size(); ++k) {
            const int number = ControlNumber(described.controls[k]);
            for (const std::string& anchor :
                 {app::HelpAnchorFor(number), app::HelpControlAnchor(described.number, number)})
                positionOf.emplace(QString::fromStdString(anchor), static_cast<int>(k));
        }
        int lastPosition = -1;
        for (const HelpSection& section : part.controls) {
            const QString entry = where + QStringLiteral(" entry ") + section.anchors.join(' ');
            // Only this window's controls, each entry with one heading and
            // more to say than what it stands beside.
            int position = INT_MAX;
            QStringList names;
            for (const QString& anchor : section.anchors) {
                const auto found = positionOf.find(anchor);
                QVERIFY2(found != positionOf.end(), qPrintable(entry + " names " + anchor));
                position = std::min(position, found->second);
                const QString name = ShownName(described.controls[found->second]);
                if (!name.isEmpty()) names << name;
            }
            QCOMPARE(section.headings.size(), 1);
            const QString heading = ShownWords(section.headings.first());
            QVERIFY2(names.isEmpty() || names.contains(heading),
                     qPrintable(entry + ": " + heading + " is none of " + names.join(" | ")));
            QVERIFY2(!heading.startsWith("Label") && !heading.startsWith("Beschriftung"),
                     qPrintable(entry + ": " + heading));
            for (const QString& opening : FillerOpenings)
                QVERIFY2(!section.body.startsWith(opening),
                         qPrintable(entry + ": " + section.body));
            // In the order the window shows them.
            QVERIFY2(position > lastPosition, qPrintable(entry + " stands out of order"));
            lastPosition = position;
        }
        // F1 on every control opens an entry of this part that names it; on
        // the sheet's buttons, that of the page on view.
        if (described.sheet != nullptr) {
            described.sheet->Tabs().setCurrentIndex(described.page);
            QApplication::processEvents();
        }
        for (QWidget* control : described.controls) {
            const int number = ControlNumber(control);
            const QString anchor = QString::fromStdString(
                app::HelpAnchorIn(bytes, app::CQsApp::HelpWindowOfWidget(control),
                                  app::CQsApp::HelpContextOfWidget(control)));
            const bool inPart = std::any_of(
                part.controls.begin(), part.controls.end(), [&](const HelpSection& section) {
                    return section.anchors.contains(anchor) && positionOf.count(anchor) == 1 &&
                           ControlNumber(described.controls[positionOf.at(anchor)]) == number;
                });
            QVERIFY2(inPart,
                     qPrintable(where + QStringLiteral(": F1 on control %1 opens ").arg(number) +
                                anchor));
        }
    }
}

void HelpContentsTest::theHelpTellsWhatTheProgramDoesToday_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("outdated");
    QTest::newRow("English") << int{app::English}
                             << QStringList{"Start Search on", "single bytes of Western European",
                                            "Label “"};
    QTest::newRow("German") << int{app::German}
                            << QStringList{"Starte Suche nach", "Verglichen wird Byte für Byte",
                                           "Beschriftung „"};
}

void HelpContentsTest::theHelpTellsWhatTheProgramDoesToday() {
    QFETCH(int, language);
    QFETCH(QStringList, outdated);
    app::SetLanguage(language);
    auto config = MakeWindowConfig();
    config->SetLanguage(language);
    const QString html = ReadHelp(language);
    QVERIFY(!html.isEmpty());
    for (const QString& text : outdated) QVERIFY2(!html.contains(text), qPrintable(text));
    const std::map<int, HelpPart> parts = ReadParts(html);
    const auto entryOf = [&](int window, int control) {
        for (const HelpSection& section : parts.at(window).controls)
            for (const std::string& anchor :
                 {app::HelpAnchorFor(control), app::HelpControlAnchor(window, control)})
                if (section.anchors.contains(QString::fromStdString(anchor))) return section.body;
        return QString();
    };

    // The viewer's menu item, as the menu words it.
    const QString searchOn = gui::TableText(app::MessageGroup, 1255).trimmed();
    QVERIFY2(entryOf(results::ResultDialogResource, results::ViewerControl).contains(searchOn),
             qPrintable(searchOn));
    // The search text is compared in the encoding each file is read in.
    const QString searchText = entryOf(app::MainFormResource, app::TextCombo);
    for (const char* word : {"UTF-8", "UTF-16"})
        QVERIFY2(searchText.contains(QLatin1String(word)), word);

    // The encodings as the General page offers them, and its search threads.
    options::CPSOption sheet(*config, options::GeneralPage, 0);
    sheet.show();
    const auto* encodings =
        qobject_cast<QComboBox*>(gui::FindControl(&sheet, options::EncodingCombo));
    const auto* threads = qobject_cast<QSpinBox*>(gui::FindControl(&sheet, options::ThreadsSpin));
    QVERIFY(encodings != nullptr && threads != nullptr);
    const QString encoding = entryOf(options::CDlgOption::ResourceNumber, options::EncodingCombo);
    for (int item = 0; item < encodings->count(); ++item)
        QVERIFY2(encoding.contains(encodings->itemText(item)),
                 qPrintable(encodings->itemText(item)));
    for (const char* word : {"UTF-16", "850"})
        QVERIFY2(encoding.contains(QLatin1String(word)), word);
    const QString threadsEntry = entryOf(options::CDlgOption::ResourceNumber, options::ThreadsSpin);
    QVERIFY(threadsEntry.contains(threads->specialValueText()));
    QVERIFY(threadsEntry.contains(QString::number(threads->maximum())));
}

std::unique_ptr<QObject> MakeHelpContentsTest() {
    return std::make_unique<HelpContentsTest>();
}

}  // namespace gui_tests

#include "help_contents_test.moc"
