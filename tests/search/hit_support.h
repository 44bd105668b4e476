// Hits as plain values, so tests can compare them and print them readably.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "core/search/file_result.h"

namespace testing_support {

// Copies a file record's hits into plain values that compare member by member and print readably,
// so that a failed comparison of hit lists shows both sides.
struct Hit {
    std::int64_t offset;
    std::int64_t line;
    int start;
    int end;
    std::string text;
    bool operator==(const Hit&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Hit& h) {
    out << "{offset " << h.offset << ", line " << h.line << ", cols " << h.start << ".." << h.end
        << ", text (" << h.text.size() << " bytes) \"";
    // Only the first 80 bytes are printed, zero bytes as \0; the full length stands before them.
    for (char c : h.text.substr(0, 80)) {
        if (c == 0) {
            out << "\\0";
        } else {
            out << c;
        }
    }
    return out << (h.text.size() > 80 ? "...\"}" : "\"}");
}

inline std::vector<Hit> HitsOf(const search::FileResult& file) {
    std::vector<Hit> hits;
    for (const search::SearchHit* h : file.hits) {
        // The text is copied into a string, so a Hit does not depend on the record.
        hits.push_back(
            {h->offset, h->line, h->startColumn, h->endColumn, std::string(h->lineText())});
    }
    return hits;
}

}  // namespace testing_support
