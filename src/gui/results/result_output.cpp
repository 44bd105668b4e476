// Saving and printing the results: the text file through the result text
// writer, the pages through the ResultPrinter, driven in short steps.
#include "gui/results/result_output.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QPdfWriter>
#include <QPrinter>
#include <QProgressDialog>
#include <cerrno>

#include "core/base/text_table.h"
#include "core/results/result_file.h"
#include "gui/base/language_dialogs.h"
#include "gui/results/result_printer.h"
#include "platform/replacing_file.h"

namespace results {

namespace {

constexpr int StepMs = 40;  // longest stretch of printing between two looks at the events
constexpr int ProgressSteps = 1000;
constexpr int ProgressDelayMs = 300;  // a print shorter than this shows no progress dialog
constexpr int CancelItem = 2;         ///< text (1136, 2) "Cancel"
constexpr mode_t NewFileMode = 0666;

QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString ProgressText(int page) {
    return app::Language() == app::German
               ? QStringLiteral("Die Ergebnisse werden gedruckt: Seite %1").arg(page)
               : QStringLiteral("Printing the results: page %1").arg(page);
}

// An `error` of 0 means the failing call left no cause behind; it becomes EIO, so the message is
// built from a real error number.
void ReportFileError(QWidget* parent, int error, const std::string& path) {
    if (error == 0) error = EIO;
    const ResultFileOutcome outcome{platform::CauseOfErrno(error), error};
    gui::ShowMessage(parent, FromUtf8(ResultFileErrorMessage(outcome, path)));
}

// Runs `printer` to its end in steps, with the progress dialog between them.
PrintOutcome RunSteps(QWidget* parent, ResultPrinter& printer) {
    QProgressDialog progress(ProgressText(1), gui::TableText(app::MessageGroup, CancelItem), 0,
                             ProgressSteps, parent);
    progress.setWindowTitle(QString::fromLatin1(gui::ApplicationName));
    // Events run between the steps, and the printer only points at the caller's rows. Blocking
    // input to the other windows keeps the user from changing the results under it.
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(ProgressDelayMs);
    // Reaching ProgressSteps must neither hide nor reset the dialog, since step() may still have
    // work and the cancelled state is read after setValue().
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setValue(0);
    // step() looks at the deadline only after a batch of rows or a whole page, so a cancel takes
    // effect between pages, never inside one.
    while (printer.step(QDeadlineTimer(StepMs))) {
        // With no rows and no lines the total would be 0; at least 1 keeps the division below
        // valid.
        const std::size_t total = std::max<std::size_t>(printer.progressTotal(), 1);
        // Multiplied before dividing, as these are whole numbers: 30 of 120 units give 30 * 1000 /
        // 120 = 250, while 30 / 120 first would give 0.
        progress.setValue(static_cast<int>(printer.progress() * ProgressSteps / total));
        progress.setLabelText(ProgressText(printer.pagesPrinted() + 1));
        QApplication::processEvents();
        // Returned from here because abort() leaves the printer in its failed state, which the end
        // of this function would report as `failed`.
        if (progress.wasCanceled()) {
            printer.abort();
            return PrintOutcome::cancelled;
        }
    }
    // Asked first: finished() is false for a refused document too.
    if (printer.notStarted()) return PrintOutcome::notStarted;
    return printer.finished() ? PrintOutcome::printed : PrintOutcome::failed;
}

// `printer` only supplies the file name, page layout and resolution; a QPdfWriter draws the pages
// into the file held by `file`, and commit() is reached only after a complete print.
PrintOutcome PrintToPdf(QWidget* parent, QPrinter& printer, const settings::CQsConfig& config,
                        const search::SearchJob& job,
                        const std::vector<const search::FileResult*>& rows,
                        const OutputOptions& options, const settings::LogFont& printFont) {
    const std::string path = printer.outputFileName().toStdString();
    platform::ReplacingFile file;
    if (file.open(path, NewFileMode, true) != platform::FileErrorCause::none) {
        ReportFileError(parent, file.lastError(), path);
        return PrintOutcome::failed;
    }
    PrintOutcome outcome = PrintOutcome::failed;
    int error = 0;
    {
        // The block ends the page printer, the writer and this QFile, in that order, before the
        // file is committed.
        QFile output;
        // The descriptor still belongs to `file`, so QFile must not close it.
        if (!output.open(file.descriptor(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) {
            ReportFileError(parent, EBADF, path);
            return PrintOutcome::failed;
        }
        QPdfWriter writer(&output);
        writer.setPageLayout(printer.pageLayout());
        writer.setResolution(printer.resolution());
        writer.setTitle(QString::fromLatin1(PrintDocumentName));
        writer.setCreator(QString::fromLatin1(gui::ApplicationName));
        // No abort callback is passed: an aborted PDF is dropped by never being committed.
        ResultPrinter pages(writer, config, job, rows, options, printFont);
        pages.begin();
        outcome = RunSteps(parent, pages);
        // Unlike a refusing printer, this is reported and turned into `failed`, so `notStarted`
        // never leaves this function.
        if (outcome == PrintOutcome::notStarted) {
            ReportFileError(parent, EIO, path);
            return PrintOutcome::failed;
        }
        // Cleared so that an old value is not taken for the cause of a failed flush; if flush()
        // sets none, EIO stands in.
        errno = 0;
        if (outcome == PrintOutcome::printed &&
            (!output.flush() || output.error() != QFileDevice::NoError))
            error = errno != 0 ? errno : EIO;
    }
    if (outcome == PrintOutcome::failed) {
        // A page that could not end: the file could not take it.
        ReportFileError(parent, errno, path);
        return outcome;
    }
    // Only a cancel gets here, and it needs no message.
    if (outcome != PrintOutcome::printed) return outcome;
    if (error == 0 && file.commit() != platform::FileErrorCause::none) error = file.lastError();
    if (error != 0) {
        // `error` already holds the cause, so nothing abandon() does to errno can change the
        // report.
        file.abandon();
        ReportFileError(parent, error, path);
        return PrintOutcome::failed;
    }
    return PrintOutcome::printed;
}

}  // namespace

bool SaveResults(QWidget* parent, const std::string& path, const search::SearchJob& job,
                 const std::vector<const search::FileResult*>& rows, const OutputOptions& options) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ResultFileOutcome outcome = WriteResultFile(path, job, rows, options);
    // Restored before a message box can open, so that the box is not shown under the wait cursor.
    QApplication::restoreOverrideCursor();
    if (outcome.ok()) return true;
    gui::ShowMessage(parent, FromUtf8(ResultFileErrorMessage(outcome, path)));
    return false;
}

PrintOutcome PrintResults(QWidget* parent, QPrinter& printer, const settings::CQsConfig& config,
                          const search::SearchJob& job,
                          const std::vector<const search::FileResult*>& rows,
                          const OutputOptions& options, const settings::LogFont& printFont) {
    // A PDF printer without a file name stays on the ordinary path below.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        return PrintToPdf(parent, printer, config, job, rows, options, printFont);
    printer.setDocName(QString::fromLatin1(PrintDocumentName));
    // The callback runs while the painter is still active, from abort(), a failed new page or the
    // destructor; `printer` outlives `pages`, so the reference holds.
    ResultPrinter pages(printer, config, job, rows, options, printFont,
                        [&printer] { printer.abort(); });
    // Without begin() the state stays idle, step() returns false at once and RunSteps() would
    // answer `failed`.
    pages.begin();
    return RunSteps(parent, pages);
}

}  // namespace results
