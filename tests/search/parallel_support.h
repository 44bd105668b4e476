// What the tests of a search on several threads share: a search run on a
// given number of threads, its messages as comparable lines, and the checks
// that two runs posted the same or that a cancelled one posted a prefix.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/search/folder_walk.h"
#include "core/search/parallel_search.h"
#include "search/test_tree.h"

namespace testing_support {

// Every message with everything it carries that a reader sees: statuses,
// headings, files with their sizes, and every hit with its place and (as a
// hash, to keep the comparison quick) its text.
inline std::vector<std::string> Everything(const std::vector<search::Message>& messages) {
    std::vector<std::string> lines;
    for (const search::Message& m : messages) {
        if (m.number == search::WM_SEARCH_STATUS) {
            lines.push_back("status " + *m.text);
        } else if (m.number == search::WM_SEARCH_DONE) {
            lines.push_back("done");
        } else if (m.number == search::WM_SEARCH_RESULT && !m.result->isFile) {
            lines.push_back("heading " + m.result->path);
        } else if (m.number == search::WM_SEARCH_RESULT) {
            std::string line = "file " + m.result->path + " " + std::to_string(m.result->size) +
                               " encoding " + std::to_string(static_cast<int>(m.result->encoding));
            if (m.result->moreHitsFollow) line += " part";
            for (const search::SearchHit* hit : m.result->hits) {
                line += " | ";
                line += std::to_string(hit->line);
                line += ':';
                line += std::to_string(hit->startColumn);
                line += '-';
                line += std::to_string(hit->endColumn);
                line += '/';
                line += std::to_string(hit->column());
                line += '@';
                line += std::to_string(hit->offset);
                line += ' ';
                line += std::to_string(std::hash<std::string_view>{}(hit->lineText()));
            }
            lines.push_back(line);
        }
    }
    return lines;
}

struct Search {
    std::string patterns = "*";
    std::string text = "needle";
    bool caseSensitive = false;
    bool oem = false;
    text::EncodingChoice encoding = text::EncodingChoice::Windows1252;
};

// The messages `target` receives from a search of `folders` on `threads`
// threads (1: the worker alone), without the worker's final status, whose
// time may differ. `started` sees the search's parameters before it runs (to reach
// its cancel flag).
inline std::vector<std::string> SearchInto(
    QueueTarget& target, const Search& s, const std::string& folders, int threads,
    const search::ParallelLimits& limits = {},
    const std::function<void(search::SearchThreadParams&)>& started = {}) {
    search::JobRequest request;
    request.patternText = s.patterns;
    request.searchText = s.text;
    request.folderText = folders;
    request.caseSensitive = s.caseSensitive;
    request.oemText = s.oem;
    request.encoding = s.encoding;
    request.filesAmongFolders = true;
    search::SearchJob job(request);
    EXPECT_TRUE(search::PrepareJob(job)) << job.errorText;
    search::SearchThreadParams params(job, target);
    if (started) started(params);
    if (threads == 1) {
        search::SearchThreadProc(params);
    } else {
        const search::CompiledSearch compiled(job);
        search::RunParallelWalk(params, compiled, threads, limits);
        // As the worker does: a cancelled search is not done.
        if (params.cancelFlag.load() == 0) target.post(search::DoneMessage());
    }
    std::vector<search::Message> messages = target.take();
    if (threads == 1 && !messages.empty() && messages.back().number == search::WM_SEARCH_STATUS)
        messages.pop_back();
    return Everything(messages);
}

inline std::vector<std::string> SearchOn(const Search& s, const std::string& folders, int threads,
                                         std::size_t batchLimit,
                                         const search::ParallelLimits& limits = {}) {
    QueueTarget target(batchLimit);
    return SearchInto(target, s, folders, threads, limits);
}

// Whether two searches posted the same, with the first difference when not:
// the messages of a large file are too long to show whole.
inline testing::AssertionResult SameMessages(const std::vector<std::string>& got,
                                             const std::vector<std::string>& expected) {
    for (std::size_t i = 0; i < std::max(got.size(), expected.size()); ++i) {
        const std::string a = i < got.size() ? got[i] : "(none)";
        const std::string b = i < expected.size() ? expected[i] : "(none)";
        if (a == b) continue;
        std::size_t at = 0;
        while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
        const std::size_t from = at > 80 ? at - 80 : 0;
        return testing::AssertionFailure()
               << "message " << i << " differs at byte " << at << ":\n  got      ..."
               << a.substr(from, 200) << "\n  expected ..." << b.substr(from, 200);
    }
    return testing::AssertionSuccess();
}

// Whether a cancelled search posted what the whole search posts up to some
// message: all but its last message as the whole one has them, the last
// possibly a file cut short, whose hits are the first of the whole file's
// (and whether a record is a part or the last of its file may differ). A
// trailing "done" of the whole search is not part of what it must match.
inline testing::AssertionResult APrefixOf(const std::vector<std::string>& got,
                                          const std::vector<std::string>& whole) {
    if (got.size() > whole.size())
        return testing::AssertionFailure()
               << got.size() << " messages, more than the whole " << whole.size();
    for (std::size_t i = 0; i + 1 < got.size(); ++i) {
        if (got[i] != whole[i])
            return testing::AssertionFailure()
                   << "message " << i << " is\n  " << got[i] << "\nnot\n  " << whole[i];
    }
    if (got.empty()) return testing::AssertionSuccess();
    const auto withoutPart = [](std::string line) {
        if (const std::size_t at = line.find(" part"); at != std::string::npos) line.erase(at, 5);
        return line;
    };
    const std::string last = withoutPart(got.back());
    const std::string full = withoutPart(whole[got.size() - 1]);
    if (full.substr(0, last.size()) != last.substr(0, std::min(last.size(), full.size())))
        return testing::AssertionFailure()
               << "the last message is\n  " << last << "\nnot the start of\n  " << full;
    return testing::AssertionSuccess();
}

}  // namespace testing_support
