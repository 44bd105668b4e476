// The encodings file contents are read in: the user's choice, and what a
// file was found to be.
#pragma once

#include <cstdint>
#include <string_view>

namespace text {

/// How the user wants file contents read. The numbers are the values of the
/// settings file's TextEncoding key.
enum class EncodingChoice : int {
    Automatic = 0,    ///< decided per file (DetectFileEncoding)
    Utf8 = 1,         ///< every file as UTF-8 (a UTF-16 byte-order mark still decides)
    Windows1252 = 2,  ///< every file as Windows-1252, one character per byte
    Dos = 3,          ///< every file as DOS code page 850 (the OEM choice)
};

/// How one file's contents were read.
enum class FileEncoding : std::uint8_t {
    Windows1252,
    Dos,
    Utf8,
    Utf16Le,
    Utf16Be,
};

/// Whether the kept texts of a file read this way are UTF-8: the file's own
/// bytes for UTF-8 (an invalid byte standing for its Windows-1252
/// character), converted from UTF-16. Otherwise they are the file's single
/// bytes, as they always were.
constexpr bool KeepsUtf8Text(FileEncoding encoding) {
    return encoding == FileEncoding::Utf8 || encoding == FileEncoding::Utf16Le ||
           encoding == FileEncoding::Utf16Be;
}

/// Bytes of one code unit in a file read this way: 2 for UTF-16, else 1.
constexpr int CodeUnitBytes(FileEncoding encoding) {
    return encoding == FileEncoding::Utf16Le || encoding == FileEncoding::Utf16Be ? 2 : 1;
}

/// The name of a choice on the command line: "auto", "utf-8",
/// "windows-1252", "dos".
std::string_view ChoiceName(EncodingChoice choice);

/// The choice a command-line name stands for (the names of ChoiceName, or
/// "utf8", "cp1252" and "cp850", in any case); false for any other text.
bool ChoiceOfName(std::string_view name, EncodingChoice& choice);

/// Decides how a file is read from its first bytes (`head`, the first block
/// or the whole file when it is shorter). A UTF-8 byte-order mark gives
/// UTF-8 and a UTF-16 one (FF FE, FE FF) UTF-16 with every choice but
/// Windows-1252 and DOS, which read every file as they always did. Otherwise
/// Automatic takes a head that is valid UTF-8 and not plain ASCII as UTF-8
/// (a sequence cut off at the head's end counts as valid), everything else as
/// Windows-1252; UTF-8 takes every file as UTF-8.
FileEncoding DetectFileEncoding(EncodingChoice choice, std::string_view head);

/// Bytes of the byte-order mark at the start of a file read as `encoding`
/// whose first bytes are `head`: 3, 2 or 0.
int ByteOrderMarkLength(FileEncoding encoding, std::string_view head);

}  // namespace text
