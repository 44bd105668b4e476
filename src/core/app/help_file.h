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

/// Whether the help text `html` holds the anchor of `context`, that is an
/// attribute id="ctx-<context>" (double or single quotes).
bool HelpHasContext(std::string_view html, int context);

/// The help context of a window: the low 16 bits of its help id, or its
/// control number when those bits are 0.
int HelpContextOf(int helpId, int controlNumber);

}  // namespace app
