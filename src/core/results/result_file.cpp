// The result text file on disk and the messages of its failures.
#include "core/results/result_file.h"

#include <sys/stat.h>

#include <cerrno>

#include "core/base/text_table.h"
#include "platform/file_output.h"
#include "platform/replacing_file.h"

namespace results {

namespace {

// Writes the results to a text file and words the message when that fails. WriteResultFile gathers
// the head and the rows in a buffer, writes it out in large pieces through a ReplacingFile and
// commits only after the last piece; a failed write abandons the file instead. The outcome carries
// both a cause and an errno value, and ResultFileErrorMessage needs both to choose its sentence.
constexpr std::size_t WriteChunk = 1 << 20;  // bytes gathered before each write
constexpr mode_t NewFileMode = 0666;

ResultFileOutcome Failed(int error) {
    // A failure must not carry error number 0, so a general I/O error takes its place.
    if (error == 0) error = EIO;
    return {platform::CauseOfErrno(error), error};
}

}  // namespace

std::string PathInFolder(const std::string& folder, std::string_view name) {
    std::string path = folder;
    // "/tmp" and "/tmp/" with "a.txt" both give "/tmp/a.txt"; an empty folder gives "/a.txt".
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
    return path;
}

ResultFileOutcome WriteResultFile(const std::string& path, const search::SearchJob& job,
                                  std::span<const search::FileResult* const> rows,
                                  const OutputOptions& options) {
    struct stat st;
    // stat follows symbolic links, so a link to a directory is refused as well. When stat itself
    // fails, as for a new file, the open below decides.
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return {platform::FileErrorCause::badPath, EISDIR};
    platform::ReplacingFile file;
    if (file.open(path, NewFileMode, true) != platform::FileErrorCause::none)
        return Failed(file.lastError());

    std::string buffer;
    // The buffer is flushed only after a whole row has been added, so it overshoots the chunk
    // size. The extra space takes up a short overshoot without a new allocation.
    buffer.reserve(WriteChunk + 4096);
    const auto flush = [&] {
        // Nothing left to write counts as success, as when there is neither head nor row.
        if (buffer.empty()) return true;
        const bool written = platform::WriteAll(file.descriptor(), buffer);
        buffer.clear();
        return written;
    };
    // Head and rows both use these adjusted options, not the caller's, so that they match.
    const OutputOptions chosen = ForResultTextOf(job, options);
    if (chosen.withHead) AppendHead(buffer, job, chosen);
    for (const search::FileResult* row : rows) {
        AppendRow(buffer, *row, chosen);
        if (buffer.size() >= WriteChunk && !flush()) {
            // Saved before abandon(), whose own system calls could overwrite errno.
            const int error = errno;
            file.abandon();
            return Failed(error);
        }
    }
    // Writes the rest below one chunk; it must come before commit(), or the end of the text would
    // be missing.
    if (!flush()) {
        const int error = errno;
        file.abandon();
        return Failed(error);
    }
    if (file.commit() != platform::FileErrorCause::none) return Failed(file.lastError());
    return {};
}

std::string ResultFileErrorMessage(const ResultFileOutcome& outcome, const std::string& path) {
    using platform::FileErrorCause;
    const bool german = app::Language() == app::German;
    // Tested before the cause: a directory is reported as badPath too and would otherwise be
    // called an invalid path.
    if (outcome.error == EISDIR) {
        return german ? path + " ist ein Verzeichnis. Bitte wählen Sie einen Dateinamen."
                      : path + " is a folder. Please choose a file name.";
    }
    std::string message;
    switch (outcome.cause) {
        case FileErrorCause::accessDenied:
            message = german ? "Der Zugriff auf " + path + " wurde verweigert."
                             : "Access to " + path + " was denied.";
            break;
        case FileErrorCause::diskFull:
            message =
                german ? "Der Datenträger ist voll: " + path + " konnte nicht geschrieben werden."
                       : "The disk is full: " + path + " could not be written.";
            break;
        case FileErrorCause::fileNotFound:
            message = german
                          ? path + " kann nicht angelegt werden: das Verzeichnis existiert nicht."
                          : path + " cannot be created: its folder does not exist.";
            break;
        case FileErrorCause::badPath:
            message = german ? path + " ist kein gültiger Pfad." : path + " is not a valid path.";
            break;
        case FileErrorCause::tooManyOpenFiles:
            message = german
                          ? "Zu viele offene Dateien: " + path + " konnte nicht geschrieben werden."
                          : "Too many open files: " + path + " could not be written.";
            break;
        // These causes share one general sentence, so each listed cause gives a message.
        case FileErrorCause::invalidFile:
        case FileErrorCause::generic:
        case FileErrorCause::none:
            message = german ? "Beim Schreiben von " + path + " ist ein Fehler aufgetreten."
                             : "An error occurred while writing " + path + ".";
            break;
    }
    // Added for every cause in the switch; the directory message has already returned without it.
    message += german ? " Eine vorhandene Datei bleibt unverändert."
                      : " An existing file keeps its contents.";
    return message;
}

}  // namespace results
