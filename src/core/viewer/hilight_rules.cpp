// Reading hilight.txt into rule sets, preparing them, and choosing one for a file name.
#include "core/viewer/hilight_rules.h"

#include <algorithm>

#include "core/base/text_table.h"
#include "core/search/wildcard.h"
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "platform/whole_file.h"

namespace viewer {
namespace {

constexpr int CouldNotOpenHilightFile = 1225;  // item of app::MessageGroup
constexpr std::string_view HilightFileName = "hilight.txt";

// Appends the comma-separated items of `value` to `list`; empty items (two
// commas in a row, a trailing comma) are skipped, blanks are kept.
void AppendItems(std::vector<std::string>& list, std::string_view value) {
    std::size_t pos = 0;
    while (pos <= value.size()) {
        std::size_t comma = value.find(',', pos);
        if (comma == std::string_view::npos) comma = value.size();
        if (comma > pos) list.emplace_back(value.substr(pos, comma - pos));
        pos = comma + 1;
    }
}

// The list that a list key fills, or nullptr for any other key.
std::vector<std::string>* ListOfKey(HilightRuleSet& set, std::string_view key) {
    if (key == "muster") return &set.patterns;
    if (key == "woerter") return &set.keywords;
    if (key == "string") return &set.stringDelimiters;
    if (key == "startkom") return &set.blockCommentStarts;
    if (key == "endekom") return &set.blockCommentEnds;
    if (key == "zeilenkom") return &set.lineCommentStarts;
    if (key == "zeichenkom") return &set.charCommentStarts;
    return nullptr;
}

// One line without its line end. `current` is the set that key lines go into;
// nullptr until the first "{" line.
void ApplyLine(HilightRuleSets& sets, HilightRuleSet*& current, std::string_view line) {
    if (!line.empty() && line.front() == '{') {
        // The rest of a "{" line can never be a key.
        auto* set = new HilightRuleSet;
        if (sets.sets.append(set) == 0) {
            delete set;
            current = nullptr;
            return;
        }
        current = set;
        return;
    }
    if (current == nullptr) return;

    const std::size_t keyStart = line.find_first_not_of('=');
    if (keyStart == std::string_view::npos) return;  // empty, or nothing but '='
    const std::size_t equals = line.find('=', keyStart);
    const std::string_view key = line.substr(
        keyStart, equals == std::string_view::npos ? std::string_view::npos : equals - keyStart);
    // A key without '=' has an empty value, which changes nothing below.
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view() : line.substr(equals + 1);

    if (std::vector<std::string>* list = ListOfKey(*current, key)) {
        AppendItems(*list, value);
        return;
    }
    if (key == "operator") {
        if (!value.empty()) current->operators.assign(value);
        return;
    }
    if (key == "casesensitive") {
        if (!value.empty()) current->caseSensitive = value.front() == '1';
        return;
    }
}

void PrepareList(std::vector<std::string>& list, bool caseSensitive) {
    std::erase_if(list, [](const std::string& item) { return item.empty(); });
    if (!caseSensitive) {
        const unsigned char* lower = platform::LowerAnsiTable();
        for (std::string& item : list) {
            for (char& c : item) c = static_cast<char>(lower[static_cast<unsigned char>(c)]);
        }
    }
    // std::string compares through char_traits<char>, that is by unsigned byte
    // values, with a string before every longer one it begins.
    std::sort(list.begin(), list.end());
}

// A pattern that does not end in '*' must match the whole name, so its last
// character, unless it is '?', is the name's last byte.
void IndexPatterns(HilightRuleSets& sets) {
    HilightRuleSets::PatternIndex& index = sets.index;
    index = HilightRuleSets::PatternIndex();
    for (const HilightRuleSet* set : sets.sets) {
        for (const std::string& pattern : set->patterns) {
            const auto position = static_cast<std::uint32_t>(index.entries.size());
            index.entries.push_back({set, &pattern});
            if (!pattern.empty() && pattern.back() != '*' && pattern.back() != '?') {
                index.byLastByte[static_cast<unsigned char>(pattern.back())].push_back(position);
            } else {
                index.anyLastByte.push_back(position);
            }
        }
    }
    index.setCount = static_cast<std::size_t>(sets.sets.count());
}

// Whether the index was made for the sets as they are now (a caller that
// adds sets or patterns afterwards gets the plain search).
bool IndexCurrent(const HilightRuleSets& sets) {
    if (sets.index.setCount != static_cast<std::size_t>(sets.sets.count())) return false;
    std::size_t patterns = 0;
    for (const HilightRuleSet* set : sets.sets) patterns += set->patterns.size();
    return patterns == sets.index.entries.size();
}

void MarkLeadBytes(HilightRuleSet& set, const std::vector<std::string>& list, std::uint8_t bit) {
    for (const std::string& item : list)
        set.leadBytes[static_cast<unsigned char>(item.front())] |= bit;
}

}  // namespace

HilightRuleSets::HilightRuleSets(HilightRuleSets&& other) noexcept
    : sets(std::move(other.sets)), index(std::move(other.index)) {
    other.index = PatternIndex();
}

HilightRuleSets& HilightRuleSets::operator=(HilightRuleSets&& other) noexcept {
    if (this == &other) return *this;
    app::DeleteEntries(sets);
    sets = std::move(other.sets);
    index = std::move(other.index);
    other.index = PatternIndex();
    return *this;
}

HilightRuleSets::~HilightRuleSets() {
    app::DeleteEntries(sets);
}

std::string HilightFilePath() {
    std::string user = platform::UserDataFolder();
    user += HilightFileName;
    if (platform::FileExists(user)) return user;
    std::string shipped = platform::DataFolder();
    if (shipped.empty()) return {};
    shipped += HilightFileName;
    return shipped;
}

void LoadHilightFile(HilightRuleSets& sets, const std::string& path, const ReportMessage& report) {
    sets = HilightRuleSets();
    std::string bytes;
    if (!platform::ReadWholeFile(path, bytes)) {
        if (report) report(std::string(app::Text(app::MessageGroup, CouldNotOpenHilightFile)));
        return;
    }
    ParseHilightText(sets, bytes);
}

void ParseHilightText(HilightRuleSets& sets, std::string_view text) {
    const long long firstNew = sets.sets.count() + 1;
    HilightRuleSet* current = nullptr;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t lineFeed = text.find('\n', pos);
        const std::size_t end = lineFeed == std::string_view::npos ? text.size() : lineFeed;
        std::string_view line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        ApplyLine(sets, current, line);
        pos = end + 1;
    }
    for (long long n = firstNew; n <= sets.sets.count(); ++n) PrepareRuleSet(*sets.sets.at(n));
    IndexPatterns(sets);
}

void PrepareRuleSet(HilightRuleSet& set) {
    PrepareList(set.keywords, set.caseSensitive);
    PrepareList(set.stringDelimiters, set.caseSensitive);
    PrepareList(set.lineCommentStarts, set.caseSensitive);
    PrepareList(set.charCommentStarts, set.caseSensitive);
    PrepareList(set.blockCommentStarts, set.caseSensitive);
    PrepareList(set.blockCommentEnds, set.caseSensitive);

    set.keywordIndex.fill(-1);
    for (std::size_t i = set.keywords.size(); i-- > 0;) {
        const auto first = static_cast<unsigned char>(set.keywords[i].front());
        if (first < set.keywordIndex.size()) set.keywordIndex[first] = static_cast<int>(i);
    }

    set.leadBytes.fill(0);
    for (const char c : set.operators) {
        set.leadBytes[static_cast<unsigned char>(c)] |= HilightRuleSet::OperatorByte;
    }
    MarkLeadBytes(set, set.charCommentStarts, HilightRuleSet::CharCommentByte);
    MarkLeadBytes(set, set.lineCommentStarts, HilightRuleSet::LineCommentByte);
    MarkLeadBytes(set, set.stringDelimiters, HilightRuleSet::StringByte);

    set.longestBlockCommentEnd = 0;
    for (const std::string& end : set.blockCommentEnds) {
        set.longestBlockCommentEnd = std::max(set.longestBlockCommentEnd, end.size());
    }
}

const HilightRuleSet* FindRuleSet(const HilightRuleSets& sets, std::string_view name) {
    const std::string lowerName = platform::LowerFileName(name);
    if (IndexCurrent(sets)) {
        // The two lists of candidates, each in the order of trying, merged.
        const HilightRuleSets::PatternIndex& index = sets.index;
        static const std::vector<std::uint32_t> None;
        const std::vector<std::uint32_t>& ending =
            lowerName.empty() ? None
                              : index.byLastByte[static_cast<unsigned char>(lowerName.back())];
        const std::vector<std::uint32_t>& any = index.anyLastByte;
        std::size_t e = 0;
        std::size_t a = 0;
        while (e < ending.size() || a < any.size()) {
            const bool takeEnding = a == any.size() || (e < ending.size() && ending[e] < any[a]);
            const std::uint32_t position = takeEnding ? ending[e++] : any[a++];
            const HilightRuleSets::PatternIndex::Entry& entry = index.entries[position];
            if (search::MatchWildcard(lowerName, *entry.pattern)) return entry.set;
        }
        return nullptr;
    }
    for (const HilightRuleSet* set : sets.sets) {
        for (const std::string& pattern : set->patterns) {
            if (search::MatchWildcard(lowerName, pattern)) return set;
        }
    }
    return nullptr;
}

}  // namespace viewer
