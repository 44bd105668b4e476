// Single-byte text services: Windows-1252 lower-casing, DOS code page 850
// conversion, and the conversions between those bytes and UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

/// Lower-cases one Windows-1252 byte: A-Z, 0xC0-0xDE except 0xD7, and
/// 0x8A 0x8C 0x8E 0x9F (Š Œ Ž Ÿ) to 0x9A 0x9C 0x9E 0xFF. Every other byte is unchanged.
unsigned char LowerAnsi(unsigned char byte);

/// The 256-entry table behind LowerAnsi.
const unsigned char* LowerAnsiTable();

/// Lower-cases a Windows-1252 string byte by byte.
std::string LowerAnsi(std::string_view text);

/// Converts one byte of DOS code page 850 to Windows-1252. Bytes below 128 are
/// unchanged; a character that Windows-1252 lacks becomes a look-alike or '?'.
/// Never yields 0, CR or LF for a byte of 128 or more.
unsigned char OemToAnsi(unsigned char byte);

/// The 256-entry table behind OemToAnsi.
const unsigned char* OemToAnsiTable();

/// Decodes Windows-1252 bytes to UTF-8, one character per byte; the five
/// unassigned bytes (0x81 0x8D 0x8F 0x90 0x9D) become the C1 code points of
/// the same value, so every byte can be recovered.
std::string AnsiToUtf8(std::string_view bytes);

/// The Unicode code point that Windows-1252 byte `byte` stands for.
char32_t AnsiToCodePoint(unsigned char byte);

/// The Windows-1252 byte of character `cp` in `byte`; false when
/// Windows-1252 has no such character.
bool AnsiByteOf(char32_t cp, unsigned char& byte);

/// Appends the UTF-8 form of the code point `cp` (below U+110000; a
/// surrogate is written as its three bytes, as the file-name codec needs).
void AppendUtf8(std::string& out, char32_t cp);

/// Appends the UTF-8 form of the Windows-1252 character `byte`.
void AppendAnsiCharAsUtf8(std::string& out, unsigned char byte);

/// Encodes UTF-8 text as Windows-1252 bytes; a character that Windows-1252
/// cannot hold becomes '?'. Invalid UTF-8 bytes stand for the Windows-1252
/// character of the same value (so they come through unchanged).
std::string Utf8ToAnsi(std::string_view utf8);

/// Turns bytes that should be UTF-8 into valid UTF-8: every byte that is not
/// part of a valid UTF-8 sequence becomes the UTF-8 form of its Windows-1252
/// character. Valid input is returned unchanged.
std::string LenientUtf8(std::string_view bytes);

/// Appends LenientUtf8(bytes) to `out`, without a string of its own.
void AppendLenientUtf8(std::string& out, std::string_view bytes);

/// File-name bytes as UTF-16 text that can be turned back into the same
/// bytes: well-formed UTF-8 becomes its characters, every other byte b
/// becomes the lone surrogate U+DC00 + b (never produced by valid UTF-8).
std::u16string FileNameToUtf16(std::string_view bytes);

/// The inverse of FileNameToUtf16: lone surrogates U+DC80 to U+DCFF become
/// their bytes, everything else UTF-8 (another unpaired surrogate becomes '?').
std::string Utf16ToFileName(std::u16string_view text);

/// Lower-cased copy of a file name, pattern or folder (UTF-8 bytes) for
/// comparisons: ASCII letters and the common UTF-8 letters (Latin-1, Latin
/// Extended-A, Greek, Cyrillic) are lower-cased; invalid bytes stay as they are.
std::string LowerFileName(std::string_view name);

}  // namespace platform
