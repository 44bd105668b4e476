// The help files: where they are, how a help context is named in them, and
// which context a focused control asks for.
#pragma once

#include <string>
#include <string_view>

namespace app {

/// The help file for a language: the data folder (platform::DataFolder)
/// followed by "deltro.hlp" for German (language 0), by "english.hlp" for any
/// other; empty when there is no data folder.
std::string HelpFilePath(int language);

/// The name of a context's anchor in a help file: "ctx-" and the decimal
/// context number.
std::string HelpAnchorFor(int context);

/// The name of the anchor of control `control` in the help of the window or
/// page numbered `window`: "w", the window number, "-" and the control
/// number. Windows that share a control number each have one of these.
std::string HelpControlAnchor(int window, int control);

/// Whether the help text `html` holds the anchor `anchor`, that is an
/// attribute id="<anchor>" (double or single quotes).
bool HelpHasAnchor(std::string_view html, std::string_view anchor);

/// Whether the help text `html` holds the anchor of `context`, that is an
/// attribute id="ctx-<context>" (double or single quotes).
bool HelpHasContext(std::string_view html, int context);

/// Where the help text `html` opens for `context` asked for in the window or
/// page numbered `window` (0 when unknown): the window's own anchor of that
/// control, else the context's anchor, else the window's; "contents" for
/// context 0 or when the file has none of them.
std::string HelpAnchorIn(std::string_view html, int window, int context);

/// The help context of a window: the low 16 bits of its help id, or its
/// control number when those bits are 0.
int HelpContextOf(int helpId, int controlNumber);

}  // namespace app
