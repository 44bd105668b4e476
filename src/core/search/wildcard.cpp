// MatchWildcard by a greedy left-to-right pass: each '*' places the fixed
// run after it at its first fitting position, and no earlier '*' is ever
// reconsidered.
//
// Why that gives the first match of the rules: the rest of a pattern after a
// run always starts with '*' (or is the end), and such a rest that matches
// from some position also matches from every earlier one, the '*' taking the
// difference. So the shortest run for a '*' is the one that puts the next
// fixed run at its first fitting place, and when that place leaves no match,
// no later place does either. A '?' right after a '*' takes the character at
// that point (the '*' stays in force), which is the same as a '?' before it.
#include "core/search/wildcard.h"

#include <algorithm>
#include <cstring>

namespace search {

namespace {

// Counts work only in the instantiation that tests and benchmarks use; the
// other compiles to nothing.
template <bool Counting>
struct StepCounter {
    void add(std::size_t) {}
};

template <>
struct StepCounter<true> {
    std::size_t* steps;
    void add(std::size_t n) { *steps += n; }
};

// The first `c` in text[0, n), or nullptr: memchr for bytes.
const char* FindChar(const char* text, char c, std::size_t n) {
    return static_cast<const char*>(std::memchr(text, c, n));
}

const char32_t* FindChar(const char32_t* text, char32_t c, std::size_t n) {
    const char32_t* found = std::find(text, text + n, c);
    return found == text + n ? nullptr : found;
}

// True when pattern[from, to) (literals and '?') equals text at `at`.
template <typename Char, bool Counting>
bool RunMatchesAt(const Char* text, const Char* pattern, std::size_t from, std::size_t to,
                  StepCounter<Counting>& counter) {
    for (std::size_t j = from; j < to; ++j) {
        counter.add(1);
        const Char x = pattern[j];
        if (x != '?' && x != text[j - from]) return false;
    }
    return true;
}

template <typename Char, bool Counting>
bool Match(std::basic_string_view<Char> textView, std::basic_string_view<Char> patternView,
           std::size_t* matchedLength, StepCounter<Counting> counter) {
    const bool anything = (patternView.size() == 1 && patternView[0] == '*') ||
                          (patternView.size() == 3 && patternView[0] == '*' &&
                           patternView[1] == '.' && patternView[2] == '*');
    if (anything) return true;
    const Char* text = textView.data();
    const Char* pattern = patternView.data();
    const std::size_t n = textView.size();
    const std::size_t m = patternView.size();

    // Up to the first '*' the pattern is anchored at the start of the text.
    std::size_t p = 0;
    std::size_t t = 0;
    while (p < m && pattern[p] != '*') {
        counter.add(1);
        if (t == n) return false;
        if (pattern[p] != '?' && pattern[p] != text[t]) return false;
        ++p;
        ++t;
    }
    if (p == m) {
        if (t != n) return false;
        if (matchedLength) *matchedLength = t;
        return true;
    }

    // Every match holds the first literal of the last fixed run somewhere
    // after t: when the text lacks it, the runs before need not be placed.
    std::size_t lastRunEnd = m;
    while (lastRunEnd > p && pattern[lastRunEnd - 1] == '*') --lastRunEnd;
    std::size_t lastLiteral = lastRunEnd;
    while (lastLiteral > p && pattern[lastLiteral - 1] != '*') --lastLiteral;
    while (lastLiteral < lastRunEnd && pattern[lastLiteral] == '?') ++lastLiteral;
    if (lastLiteral < lastRunEnd) {
        counter.add(n - t);
        if (t == n || !FindChar(text + t, pattern[lastLiteral], n - t)) return false;
    }

    // From here on p stands on a '*'. Each round takes the '*' and '?' that
    // follow, then places the fixed run up to the next '*'.
    for (;;) {
        while (p < m && (pattern[p] == '*' || pattern[p] == '?')) {
            counter.add(1);
            if (pattern[p] == '?') {
                if (t == n) return false;
                ++t;
            }
            ++p;
        }
        if (p == m) {
            // A trailing '*': a prefix match ending after the last character taken.
            if (matchedLength) *matchedLength = t;
            return true;
        }
        // Runs are short as a rule: a plain loop finds their end fastest.
        std::size_t runEnd = p + 1;
        while (runEnd < m && pattern[runEnd] != '*') ++runEnd;
        const std::size_t runLength = runEnd - p;
        if (n - t < runLength) return false;
        if (runEnd == m) {
            // The last run, with no '*' after it, must end where the text ends.
            const std::size_t at = n - runLength;
            if (!RunMatchesAt(text + at, pattern, p, m, counter)) return false;
            if (matchedLength) *matchedLength = n;
            return true;
        }
        // The first position k >= t where the run fits. The run starts with
        // a literal (the '?' before it were taken above), so memchr finds the
        // places worth comparing; when it finds none, nothing can match.
        const Char first = pattern[p];
        std::size_t k = t;
        for (;;) {
            const std::size_t room = n - runLength + 1 - k;  // starts k .. n - runLength
            // Often the run fits at once: no call for that.
            const Char* found = text[k] == first ? text + k : FindChar(text + k, first, room);
            if (!found) {
                counter.add(room);
                return false;
            }
            const auto at = static_cast<std::size_t>(found - text);
            counter.add(at - k + 1);
            if (RunMatchesAt(text + at + 1, pattern, p + 1, runEnd, counter)) {
                t = at + runLength;
                break;
            }
            k = at + 1;
            if (n - k < runLength) return false;
        }
        p = runEnd;
    }
}

}  // namespace

bool MatchWildcard(std::string_view text, std::string_view pattern, std::size_t* matchedLength) {
    return Match(text, pattern, matchedLength, StepCounter<false>{});
}

bool MatchWildcard(std::u32string_view text, std::u32string_view pattern,
                   std::size_t* matchedLength) {
    return Match(text, pattern, matchedLength, StepCounter<false>{});
}

bool MatchWildcardCounted(std::string_view text, std::string_view pattern,
                          std::size_t* matchedLength, std::size_t& steps) {
    return Match(text, pattern, matchedLength, StepCounter<true>{&steps});
}

}  // namespace search
