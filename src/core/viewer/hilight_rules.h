// Highlight rule sets read from hilight.txt, and the choice of a set for a file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/ptr_list.h"

namespace viewer {

/// One language's keywords, operators, string delimiters and comment markers.
///
/// While the file is read the word lists hold their items in file order;
/// PrepareRuleSet then lower-cases them (for a set that is not case-sensitive)
/// and sorts them by unsigned byte values, a string before every longer string
/// it begins. The colouriser needs a prepared set.
struct HilightRuleSet {
    std::vector<std::string> patterns;  ///< "muster": file order, never sorted or lower-cased
    std::vector<std::string> keywords;  ///< "woerter"
    std::vector<std::string> stringDelimiters;    ///< "string"
    std::vector<std::string> blockCommentStarts;  ///< "startkom"
    std::vector<std::string> blockCommentEnds;    ///< "endekom"
    std::vector<std::string> lineCommentStarts;   ///< "zeilenkom"
    std::vector<std::string>
        charCommentStarts;  ///< "zeichenkom": a comment where a line's text begins
    std::string operators;  ///< "operator": every byte is one operator character
    /// For each character code 0-127, the position in the sorted `keywords` of
    /// the first keyword beginning with it, or -1. Keywords beginning with a
    /// byte of 128 or more are never indexed and so never match.
    std::array<int, 128> keywordIndex = MakeEmptyIndex();
    bool caseSensitive = false;  ///< "casesensitive"; a set without the line is not

    // Made by PrepareRuleSet from the fields above, for the colouriser.

    /// Bits of LeadByte for every byte that can begin a marker of that kind.
    std::array<std::uint8_t, 256> leadBytes{};
    /// Length of the longest block-comment end marker.
    std::size_t longestBlockCommentEnd = 0;

    enum LeadByte : std::uint8_t {
        OperatorByte = 1,     ///< the byte is one of `operators`
        CharCommentByte = 2,  ///< first byte of a character-comment marker
        LineCommentByte = 4,  ///< first byte of a line-comment marker
        StringByte = 8,       ///< first byte of a string delimiter
    };

    bool isOperator(unsigned char byte) const { return (leadBytes[byte] & OperatorByte) != 0; }

private:
    static constexpr std::array<int, 128> MakeEmptyIndex() {
        std::array<int, 128> index{};
        index.fill(-1);
        return index;
    }
};

/// The ordered list of rule sets; owns them.
class HilightRuleSets {
public:
    HilightRuleSets() = default;
    HilightRuleSets(const HilightRuleSets&) = delete;
    HilightRuleSets& operator=(const HilightRuleSets&) = delete;
    HilightRuleSets(HilightRuleSets&& other) noexcept;
    HilightRuleSets& operator=(HilightRuleSets&& other) noexcept;
    ~HilightRuleSets();

    app::PtrList<HilightRuleSet> sets;

    /// The patterns of every set by the last byte a name must have to match
    /// them, made by ParseHilightText, so that choosing the set of a file
    /// tries the few patterns that can match its name instead of all of them
    /// (a search window chooses one for every file it lists).
    struct PatternIndex {
        struct Entry {
            const HilightRuleSet* set;
            const std::string* pattern;
        };
        std::vector<Entry> entries;  ///< every pattern, in the order FindRuleSet tries them
        /// Positions in `entries` of the patterns that only match a name
        /// ending in that byte: those ending in neither '*' nor '?'.
        std::array<std::vector<std::uint32_t>, 256> byLastByte;
        std::vector<std::uint32_t> anyLastByte;  ///< positions of all other patterns
        std::size_t setCount = 0;
    };
    PatternIndex index;
};

/// Receives a message for the user (UTF-8), shown as a message box by the application.
using ReportMessage = std::function<void(const std::string& message)>;

/// The hilight.txt to read: the per-user folder's when there is one, else the
/// data folder's (platform::DataFolder); empty when there is neither.
std::string HilightFilePath();

/// Reads the rule sets of the file at `path` into the empty `sets` and
/// prepares every set. A missing or unreadable file reports "Deltrove
/// couldn't open file hilight.txt !" (in the current language) once and
/// leaves `sets` empty. Sets already in `sets` are freed first.
void LoadHilightFile(HilightRuleSets& sets, const std::string& path, const ReportMessage& report);

/// Reads the rule sets of the text of a hilight.txt, appends them to `sets`
/// in file order, prepares each and indexes the patterns of all. Lines end in LF, a CR before it
/// (or at the end of the text) dropped; a lone CR is an ordinary character. Lines and values are
/// taken whole, whatever their length. Key lines before the first
/// "{" line belong to no set and are ignored. There is no syntax error: what
/// is not understood is skipped.
void ParseHilightText(HilightRuleSets& sets, std::string_view text);

/// Turns the lists of a set just read into their prepared form (see
/// HilightRuleSet); running it again changes nothing. Empty items, which the
/// reader never makes, are dropped, so that no marker or keyword matches
/// nothing.
void PrepareRuleSet(HilightRuleSet& set);

/// The first rule set one of whose patterns matches `name`, or nullptr.
/// Sets are tried in file order and, within a set, patterns in file order.
/// `name` is compared in its lower-cased form (platform::LowerFileName), so
/// that "Main.C" is chosen like "main.c"; patterns are used as written, so a
/// pattern with capital letters never matches. Uses `sets.index` while it
/// holds every pattern of the sets.
const HilightRuleSet* FindRuleSet(const HilightRuleSets& sets, std::string_view name);

}  // namespace viewer
