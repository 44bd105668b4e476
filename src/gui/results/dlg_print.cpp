// The output dialog: its controls, the destination and content rules, the
// three change buttons and the question before a file is overwritten.
#include "gui/results/dlg_print.h"

#include <sys/stat.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cerrno>
#include <utility>

#include "core/base/text_table.h"
#include "core/results/result_file.h"
#include "gui/base/font_glue.h"
#include "gui/base/help_command.h"

namespace results {

namespace {

constexpr int OverwriteFirstHalf = 1221;   ///< "The file "
constexpr int OverwriteSecondHalf = 1222;  ///< " will be overwritten !! Continue ?"
constexpr int PdfResolution = 300;         // dots per inch
constexpr qreal PdfMarginInches = 0.25;
constexpr int SamplePointSize = 10;  // points, the size the output prints in
constexpr int NameFieldChars = 44;   // average characters the name fields show

// The length is passed along, so the text does not depend on a terminating zero byte. Paths stay
// UTF-8 bytes in std::string for stat and become QString here only for display or Qt calls.
QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The three cases accept tells apart: none goes ahead without a question, folder is refused, and
// other, which is whatever else exists at the path, needs the user's consent.
enum class PathKind { none, folder, other };

// stat follows symbolic links, so a link to a folder counts as a folder. A path that stat cannot
// look up counts as none, whatever the reason.
PathKind KindOf(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return PathKind::none;
    return S_ISDIR(st.st_mode) ? PathKind::folder : PathKind::other;
}

// What the dialog's last OK chose, kept for the program's run: the next
// dialog opens on the same file and content choices.
struct LastChoices {
    // False until the first OK; while it is false, OnInitDialog ignores the other two fields and
    // uses its own defaults.
    bool known = false;
    // The text file's path, stored even when that OK went to the printer. The printer, the font
    // and the choice between printer and file are not kept here.
    std::string outputPath;
    OutputOptions options;
};

// One object for all dialogs of the run, created on the first call. It is returned by reference
// because accept and ForgetOutputChoices assign to it.
LastChoices& Remembered() {
    static LastChoices choices;
    return choices;
}

// A PDF printer keeps the resolution and margins of the stand-in for a
// printer, also after the print dialog has set it up anew.
void SetPdfDefaults(QPrinter& printer) {
    printer.setResolution(PdfResolution);
    // A quarter inch on each side, which is 75 dots at 300 dots per inch.
    printer.setPageMargins(
        QMarginsF(PdfMarginInches, PdfMarginInches, PdfMarginInches, PdfMarginInches),
        QPageLayout::Inch);
}

}  // namespace

// Puts known back to false, so the next dialog starts in its current folder with default options.
// A dialog already initialised is not affected, as it reads the choices only in OnInitDialog.
void ForgetOutputChoices() {
    Remembered() = {};
}

bool PrintersInstalled() {
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

// Tries the system's default printer, then the first one installed, and last a printer that writes
// a PDF file. pdfPath matters only in that last case. The result is not null, which OnInitDialog
// relies on when it dereferences it at once.
std::unique_ptr<QPrinter> MakeDefaultPrinter(const std::string& pdfPath) {
    QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
        if (!printers.isEmpty()) info = printers.first();
    }
    if (!info.isNull()) {
        auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
        printer->setPrintRange(QPrinter::AllPages);
        return printer;
    }
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(FromUtf8(pdfPath));
    printer->setPrintRange(QPrinter::AllPages);
    // Replaces the resolution that HighResolution gave the PDF printer, so page layout works with
    // 300 dots per inch.
    SetPdfDefaults(*printer);
    return printer;
}

// An empty result stands for a real printer. ChangePrinter then falls back to the default PDF
// name, and accept has no file to check.
std::string PdfFileOf(const QPrinter& printer) {
    if (printer.outputFormat() != QPrinter::PdfFormat) return {};
    return printer.outputFileName().toStdString();
}

QString PrinterDisplayName(const QPrinter& printer) {
    if (printer.outputFormat() != QPrinter::PdfFormat) return printer.printerName();
    const QString label = app::Language() == app::German ? QStringLiteral("PDF-Datei: ")
                                                         : QStringLiteral("PDF file: ");
    return label + printer.outputFileName();
}

// Only builds the controls. Their values and the printer are set in OnInitDialog, so printer_ must
// not be used before that has run.
CDlgPrint::CDlgPrint(const settings::CQsConfig& config, bool toPrinter,
                     const std::string& currentFolder, QWidget* parent)
    : CDlgLanguage(PrintDialogResource, parent),
      config_(config),
      printFont_(config.DateiFont()),
      toPrinter_(toPrinter),
      currentFolder_(currentFolder) {
    buildControls();
    gui::AddHelpKeys(this);
}

CDlgPrint::~CDlgPrint() = default;

void CDlgPrint::buildControls() {
    // The object name is derived from the control's number, so a control can be found by number.
    // Apart from OK, the controls get no text in this function.
    const auto named = [](QWidget* control, int number) {
        control->setObjectName(gui::ControlName(number));
        return control;
    };
    const QFontMetrics metrics(font());
    const int fieldWidth = metrics.averageCharWidth() * NameFieldChars;

    // Radio buttons exclude each other within one parent. The destination pair and the content
    // pair therefore need separate group boxes, or choosing a file would clear the content choice.
    auto* destination = new QGroupBox(this);
    named(destination, DestinationFrame);
    printerRadio_ = new QRadioButton(destination);
    named(printerRadio_, PrinterRadio);
    printerName_ = new QLineEdit(destination);
    named(printerName_, PrinterName);
    changePrinter_ = new QPushButton(destination);
    named(changePrinter_, ChangePrinterButton);
    fileRadio_ = new QRadioButton(destination);
    named(fileRadio_, FileRadio);
    fileName_ = new QLineEdit(destination);
    named(fileName_, FileName);
    changeFile_ = new QPushButton(destination);
    named(changeFile_, ChangeFileButton);
    for (QLineEdit* field : {printerName_, fileName_}) {
        // The fields only display. Changes go through SetOutputPath and SetPrinter, which keep
        // each field in step with outputPath_ and printer_.
        field->setReadOnly(true);
        field->setMinimumWidth(fieldWidth);
    }
    auto* destinationGrid = new QGridLayout(destination);
    destinationGrid->addWidget(printerRadio_, 0, 0);
    destinationGrid->addWidget(printerName_, 0, 1);
    destinationGrid->addWidget(changePrinter_, 0, 2);
    destinationGrid->addWidget(fileRadio_, 1, 0);
    destinationGrid->addWidget(fileName_, 1, 1);
    destinationGrid->addWidget(changeFile_, 1, 2);
    destinationGrid->setColumnStretch(1, 1);

    auto* contents = new QGroupBox(this);
    named(contents, SettingsFrame);
    sample_ = new QLabel(contents);
    named(sample_, SampleText);
    changeFont_ = new QPushButton(contents);
    named(changeFont_, ChangeFontButton);
    namesOnly_ = new QRadioButton(contents);
    named(namesOnly_, NamesOnlyRadio);
    namesAndHits_ = new QRadioButton(contents);
    named(namesAndHits_, NamesAndHitsRadio);
    const auto box = [&](int number) {
        auto* check = new QCheckBox(contents);
        named(check, number);
        return check;
    };
    withPath_ = box(WithPathBox);
    hitCount_ = box(HitCountBox);
    size_ = box(SizeBox);
    lastWrite_ = box(LastWriteBox);
    creation_ = box(CreationBox);
    row_ = box(RowBox);
    column_ = box(ColumnBox);
    line_ = box(LineBox);
    markGray_ = box(MarkGrayBox);
    withHead_ = box(WithHeadBox);
    auto* contentsGrid = new QGridLayout(contents);
    contentsGrid->addWidget(sample_, 0, 0, 1, 2);
    contentsGrid->addWidget(changeFont_, 0, 2);
    contentsGrid->addWidget(namesOnly_, 1, 0);
    contentsGrid->addWidget(namesAndHits_, 1, 1, 1, 2);
    // The file-row columns on the left, the hit-line columns and the rest on the right.
    QCheckBox* const left[] = {withPath_, hitCount_, size_, lastWrite_, creation_};
    QCheckBox* const right[] = {row_, column_, line_, markGray_, withHead_};
    // The bound must match the length of both arrays. Row 2 + i follows the sample and radio rows:
    // for i = 4, creation_ and withHead_ share grid row 6.
    for (int i = 0; i < 5; ++i) {
        contentsGrid->addWidget(left[i], 2 + i, 0);
        contentsGrid->addWidget(right[i], 2 + i, 1, 1, 2);
    }
    contentsGrid->setColumnStretch(1, 1);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    named(ok, PrintOkButton);
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QString(), QDialogButtonBox::RejectRole);
    named(cancel, PrintCancelButton);
    // Goes to the accept of this class, so the folder and overwrite checks run before the dialog
    // can close.
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgPrint::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgPrint::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(destination);
    layout->addWidget(contents);
    layout->addWidget(buttons);

    // A switch toggles both radios, one off and one on. Acting only on the one going on runs a
    // single mode method per switch.
    connect(printerRadio_, &QRadioButton::toggled, this, [this](bool on) {
        if (on) printerMode();
    });
    connect(fileRadio_, &QRadioButton::toggled, this, [this](bool on) {
        if (on) fileMode();
    });
    // No test of the new state here: this radio changes on a switch in either direction, so one
    // connection covers both.
    connect(namesOnly_, &QRadioButton::toggled, this, [this] { contentChanged(); });
    connect(changePrinter_, &QPushButton::clicked, this, [this] { ChangePrinter(); });
    connect(changeFile_, &QPushButton::clicked, this, [this] { ChangeFile(); });
    connect(changeFont_, &QPushButton::clicked, this, [this] { ChangeFont(); });
}

// Fills the dialog in a fixed order: printer and path first, then the content choices, then the
// destination, whose mode method reads the content radio. The size is fitted last, when the texts
// are in place.
void CDlgPrint::OnInitDialog() {
    // The texts of group 1162 are in place; the cancel button is labelled there too.
    printer_ = MakeDefaultPrinter(PathInFolder(currentFolder_, DefaultPdfName));
    printerName_->setText(PrinterDisplayName(*printer_));
    const LastChoices& last = Remembered();
    outputPath_ = last.known ? last.outputPath : PathInFolder(currentFolder_);
    fileName_->setText(FromUtf8(outputPath_));
    const OutputOptions options = last.known ? last.options : OutputOptions{};
    const std::pair<QCheckBox*, bool> checks[] = {
        {withPath_, options.withPath},     {hitCount_, options.showHitCount},
        {size_, options.showSize},         {lastWrite_, options.showLastWrite},
        {creation_, options.showCreation}, {row_, options.showRow},
        {column_, options.showColumn},     {line_, options.showLine},
        {markGray_, options.markGray},     {withHead_, options.withHead},
    };
    for (const auto& [check, on] : checks) check->setChecked(on);
    (options.namesOnly ? namesOnly_ : namesAndHits_)->setChecked(true);
    if (toPrinter_) {
        printerRadio_->setChecked(true);
        // setChecked emits toggled only when the state changes. The direct call sets the enabled
        // states also when the radio was already on; running it twice gives the same result.
        printerMode();
    } else {
        fileRadio_->setChecked(true);
        fileMode();
    }
    printFont_ = config_.DateiFont();
    fitSize();
}

// The width does not shrink below its present value. The height is held only once the dialog
// shows; before that the size hint alone decides it. With a hint of 500 by 400, a shown dialog of
// 560 by 380 and a short title, the result is 560 by 400.
void CDlgPrint::fitSize() {
    const QSize hint = sizeHint();
    setFixedSize(std::max({hint.width(), width(), gui::TitleFitWidth(windowTitle())}),
                 std::max(hint.height(), isVisible() ? height() : 0));
}

void CDlgPrint::printerMode() {
    for (QWidget* control :
         std::initializer_list<QWidget*>{sample_, changeFont_, changePrinter_, printerName_})
        control->setEnabled(true);
    changeFile_->setEnabled(false);
    fileName_->setEnabled(false);
    // Marking hits applies to printed hit lines only.
    markGray_->setEnabled(!namesOnly_->isChecked());
}

// The counterpart of printerMode. Disabling a box leaves its check mark alone, so the choice is
// back when the user returns to the printer.
void CDlgPrint::fileMode() {
    for (QWidget* control :
         std::initializer_list<QWidget*>{sample_, changeFont_, changePrinter_, printerName_})
        control->setEnabled(false);
    changeFile_->setEnabled(true);
    fileName_->setEnabled(true);
    markGray_->setEnabled(false);
}

// Row, column and line describe hit lines and have no use when only names are put out. A new
// dialog that opens with hits does not pass through here, as its boxes are enabled from creation.
void CDlgPrint::contentChanged() {
    const bool hits = !namesOnly_->isChecked();
    for (QCheckBox* check : {row_, column_, line_}) check->setEnabled(hits);
    // With the file as destination markGray_ has to stay disabled, as fileMode left it, even when
    // hits are chosen.
    if (printerRadio_->isChecked()) markGray_->setEnabled(hits);
}

void CDlgPrint::SetOutputPath(const std::string& path) {
    outputPath_ = path;
    fileName_->setText(FromUtf8(outputPath_));
}

void CDlgPrint::SetPrinter(std::unique_ptr<QPrinter> printer) {
    // Null keeps the present printer, so printer_ stays valid for accept and ChangePrinter.
    if (printer == nullptr) return;
    printer_ = std::move(printer);
    printerName_->setText(PrinterDisplayName(*printer_));
}

// Works on a new printer object and hands it over only after OK, so a cancelled print dialog
// leaves printer_ and its name as they were.
void CDlgPrint::ChangePrinter() {
    const bool installed = PrintersInstalled();
    // A new printer of the same kind: the default one, or the PDF file chosen so far.
    const std::string pdf = PdfFileOf(*printer_);
    auto chosen =
        MakeDefaultPrinter(pdf.empty() ? PathInFolder(currentFolder_, DefaultPdfName) : pdf);
    // The print dialog works on this printer through a plain pointer, so chosen has to own it
    // until exec has returned.
    QPrintDialog dialog(chosen.get(), this);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    // With printers installed the printer is chosen from them; without, a PDF file is the printer.
    dialog.setOption(QAbstractPrintDialog::PrintToFile, !installed);
    if (dialog.exec() != QDialog::Accepted) return;
    // Output covers all pages, whatever range the print dialog left in the printer.
    chosen->setPrintRange(QPrinter::AllPages);
    if (chosen->outputFormat() == QPrinter::PdfFormat) {
        SetPdfDefaults(*chosen);
        // The print dialog asks itself before it takes an existing file.
        confirmedPdf_ = PdfFileOf(*chosen);
    }
    SetPrinter(std::move(chosen));
}

void CDlgPrint::ChangeFile() {
    const QString folder = QFileInfo(FromUtf8(outputPath_)).absolutePath();
    // The dialog's OK asks before an existing file is overwritten.
    const QString path = QFileDialog::getSaveFileName(
        this, QString(), folder, QString(), nullptr,
        QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
    // An empty path means the file dialog was cancelled; the old path stays.
    if (path.isEmpty()) return;
    SetOutputPath(QFileInfo(path).absoluteFilePath().toStdString());
}

void CDlgPrint::ChangeFont() {
    if (!gui::ChooseFont(this, printFont_)) return;
    showSampleFont();
}

void CDlgPrint::showSampleFont() {
    // The sample shows the face and style that will print, at the size it prints in.
    QFont font = gui::ToQFont(printFont_);
    font.setPointSize(SamplePointSize);
    sample_->setFont(font);
    // Another face or style can need more room, and the dialog's size is fixed, so it has to be
    // fitted anew.
    fitSize();
}

// The path stands between the two table texts, as in "The file /tmp/a.txt will be overwritten !!
// Continue ?". No is the default button, and only a Yes returns true, so closing the box keeps the
// file.
bool CDlgPrint::mayOverwrite(const std::string& path) {
    const QString text = gui::TableText(app::MessageGroup, OverwriteFirstHalf) + FromUtf8(path) +
                         gui::TableText(app::MessageGroup, OverwriteSecondHalf);
    QMessageBox box(QMessageBox::Question, QString::fromLatin1(gui::ApplicationName), text,
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

// Checks the target first and takes over the choices only afterwards. A refused folder or a No
// returns early, leaving the dialog open and the results and remembered choices unchanged.
void CDlgPrint::accept() {
    const bool printer = printerRadio_->isChecked();
    // The file that OK would replace: the text file, or the file of a PDF printer.
    const std::string target = printer ? PdfFileOf(*printer_) : outputPath_;
    if (!target.empty()) {
        const PathKind kind = KindOf(target);
        if (kind == PathKind::folder) {
            gui::ShowMessage(this, FromUtf8(ResultFileErrorMessage(
                                       {platform::FileErrorCause::badPath, EISDIR}, target)));
            return;
        }
        // The consent given in the print dialog holds for that one path. If it confirmed
        // /tmp/a.pdf, that target is not asked about again, while the text file or another PDF
        // path still is.
        const bool asked = printer && target == confirmedPdf_;
        if (kind == PathKind::other && !asked && !mayOverwrite(target)) return;
    }
    toPrinter_ = printer;
    // Check marks are copied whether or not their box is enabled. So showRow can be true together
    // with namesOnly, and markGray can be true for file output.
    options_.namesOnly = namesOnly_->isChecked();
    options_.withPath = withPath_->isChecked();
    options_.showHitCount = hitCount_->isChecked();
    options_.showSize = size_->isChecked();
    options_.showLastWrite = lastWrite_->isChecked();
    options_.showCreation = creation_->isChecked();
    options_.showRow = row_->isChecked();
    options_.showColumn = column_->isChecked();
    options_.showLine = line_->isChecked();
    options_.markGray = markGray_->isChecked();
    options_.withHead = withHead_->isChecked();
    // Stored only on this path, so a cancelled dialog does not change what the next one opens
    // with. The values follow the field order of LastChoices.
    Remembered() = {true, outputPath_, options_};
    QDialog::accept();
}

}  // namespace results
