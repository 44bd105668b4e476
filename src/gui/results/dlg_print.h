// The output dialog of a result window (dialog 1162): printer or file, the
// printer, the file name, the print font and what to output.
#pragma once

#include <QString>
#include <memory>
#include <string>

#include "core/results/result_text_writer.h"
#include "core/settings/log_font.h"
#include "core/settings/settings_record.h"
#include "gui/base/language_dialogs.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QRadioButton;

namespace results {

/// The dialog's resource number, also its text group.
inline constexpr int PrintDialogResource = 1162;
// Its controls.
inline constexpr int DestinationFrame = 290;
inline constexpr int PrinterRadio = 227;
inline constexpr int PrinterName = 229;
inline constexpr int ChangePrinterButton = 231;
inline constexpr int FileRadio = 228;
inline constexpr int FileName = 230;
inline constexpr int ChangeFileButton = 232;
inline constexpr int SettingsFrame = 291;
inline constexpr int SampleText = 233;
inline constexpr int ChangeFontButton = 234;
inline constexpr int NamesOnlyRadio = 243;
inline constexpr int NamesAndHitsRadio = 236;
inline constexpr int WithPathBox = 246;
inline constexpr int HitCountBox = 237;
inline constexpr int SizeBox = 238;
inline constexpr int LastWriteBox = 239;
inline constexpr int CreationBox = 240;
inline constexpr int RowBox = 241;
inline constexpr int ColumnBox = 242;
inline constexpr int LineBox = 245;
inline constexpr int MarkGrayBox = 248;
inline constexpr int WithHeadBox = 247;
inline constexpr int PrintOkButton = 1;
inline constexpr int PrintCancelButton = 2;

/// The name of the PDF file a PDF printer writes by default, beside the text file.
inline constexpr const char* DefaultPdfName = "deltro.pdf";

/// A printer for the output: the system's default printer (or, without a
/// default, the first one installed); where no printer is installed, Qt's
/// PDF output writing `pdfPath`, at 300 dots per inch with margins of a
/// quarter inch, like the printable area of a laser printer.
std::unique_ptr<QPrinter> MakeDefaultPrinter(const std::string& pdfPath);

/// The dialog keeps the output file and the content choices of its last OK
/// for the program's run, and opens on them again; this forgets them, so that
/// the next dialog opens on its defaults (for a test starting afresh).
void ForgetOutputChoices();

/// Whether any printer is installed.
bool PrintersInstalled();

/// What the printer-name field shows: the printer's name, or for PDF output
/// "PDF file: " (German "PDF-Datei: ") and the file's path.
QString PrinterDisplayName(const QPrinter& printer);

/// The file a PDF printer writes, or empty for a real printer.
std::string PdfFileOf(const QPrinter& printer);

class CDlgPrint : public gui::CDlgLanguage {
    Q_OBJECT

public:
    /// The dialog for one output; `toPrinter` chooses the destination it
    /// opens on. The defaults: every option on, hit lines included, the
    /// default printer, the output file deltro.fnd in `currentFolder` and the
    /// file-list font of `config` as the print font. Once a dialog of the run
    /// has ended with OK, its output file and options stand instead of the
    /// defaults.
    CDlgPrint(const settings::CQsConfig& config, bool toPrinter, const std::string& currentFolder,
              QWidget* parent = nullptr);
    ~CDlgPrint() override;

    /// After OK: whether the printer was chosen; before, the opening choice.
    bool toPrinter() const { return toPrinter_; }
    /// The options as read at OK.
    const OutputOptions& options() const { return options_; }
    const settings::LogFont& printFont() const { return printFont_; }
    QPrinter& printer() const { return *printer_; }
    const std::string& outputPath() const { return outputPath_; }

    /// Sets the output file, as the file button does.
    void SetOutputPath(const std::string& path);
    /// Makes `printer` the chosen printer, as the printer button does.
    void SetPrinter(std::unique_ptr<QPrinter> printer);

    /// The buttons' actions, also for the tests.
    void ChangePrinter();
    void ChangeFile();
    void ChangeFont();

    /// OK: reads the choices; for an existing file asks whether it is to be
    /// overwritten, and stays open unless the answer is yes.
    void accept() override;

protected:
    void OnInitDialog() override;

private:
    void buildControls();
    void printerMode();
    void fileMode();
    void contentChanged();
    void showSampleFont();
    void fitSize();
    /// The question before an existing file is replaced; true for yes.
    bool mayOverwrite(const std::string& path);

    const settings::CQsConfig& config_;
    settings::LogFont printFont_;
    bool toPrinter_;
    OutputOptions options_;
    std::unique_ptr<QPrinter> printer_;
    std::string outputPath_;
    std::string currentFolder_;
    /// A PDF file the print dialog has already asked about overwriting.
    std::string confirmedPdf_;

    QRadioButton* printerRadio_ = nullptr;
    QRadioButton* fileRadio_ = nullptr;
    QLineEdit* printerName_ = nullptr;
    QLineEdit* fileName_ = nullptr;
    QPushButton* changePrinter_ = nullptr;
    QPushButton* changeFile_ = nullptr;
    QLabel* sample_ = nullptr;
    QPushButton* changeFont_ = nullptr;
    QRadioButton* namesOnly_ = nullptr;
    QRadioButton* namesAndHits_ = nullptr;
    QCheckBox* withPath_ = nullptr;
    QCheckBox* hitCount_ = nullptr;
    QCheckBox* size_ = nullptr;
    QCheckBox* lastWrite_ = nullptr;
    QCheckBox* creation_ = nullptr;
    QCheckBox* row_ = nullptr;
    QCheckBox* column_ = nullptr;
    QCheckBox* line_ = nullptr;
    QCheckBox* markGray_ = nullptr;
    QCheckBox* withHead_ = nullptr;
};

}  // namespace results
