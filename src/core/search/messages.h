// The messages a search worker sends to its result window, and the target
// interface they are posted to.
#pragma once

#include <memory>
#include <string>

#include "core/search/file_result.h"

namespace search {

inline constexpr int WM_USER = 1024;
inline constexpr int WM_SEARCH_STATUS = WM_USER + 101;  ///< 1125: a status text
inline constexpr int WM_SEARCH_RESULT = WM_USER + 102;  ///< 1126: a FileResult
inline constexpr int WM_SEARCH_DONE = WM_USER + 103;    ///< 1127: the search ran to its end

/// One message with its payload; whoever receives it owns the payload.
struct Message {
    int number = 0;
    std::unique_ptr<std::string> text;   ///< WM_SEARCH_STATUS (UTF-8)
    std::unique_ptr<FileResult> result;  ///< WM_SEARCH_RESULT
    /// What the target made of `result` ahead, on the thread that scanned it
    /// (MessageTarget::prepareResult); null when it made nothing.
    std::unique_ptr<std::string> prepared;
};

/// Receives the messages of one search in the order they are posted. The
/// command-line tool, the tests and the result windows each implement it.
class MessageTarget {
public:
    virtual ~MessageTarget() = default;

    /// Takes a message posted by the worker thread. A window target queues it
    /// for its own thread; it must not call back into the worker.
    virtual void post(Message message) = 0;

    /// Takes a message sent on the target's own thread (CancelSearch's
    /// WM_SEARCH_DONE); handled before any message still queued.
    virtual void send(Message message) { post(std::move(message)); }

    /// Non-zero: a file's hits may arrive in parts of this many hits, each a
    /// WM_SEARCH_RESULT with `moreHitsFollow` set but the last, so that a
    /// target that streams its output keeps its memory flat. 0: whole records.
    virtual std::size_t hitBatchLimit() const { return 0; }

    /// Called for a WM_SEARCH_RESULT of a file on the thread that scanned it,
    /// before it waits for its turn to be posted, so that a target can turn
    /// it into its output there (in `message.prepared`) while other files are
    /// posted. `firstPart` is set for a file's first record. Only a search on
    /// several threads calls it; it must not touch what post() changes.
    virtual void prepareResult(Message& message, bool firstPart) const {
        (void)message;
        (void)firstPart;
    }
};

inline Message StatusMessage(std::string text) {
    Message message;
    message.number = WM_SEARCH_STATUS;
    message.text = std::make_unique<std::string>(std::move(text));
    return message;
}

inline Message ResultMessage(FileResult* result) {
    Message message;
    message.number = WM_SEARCH_RESULT;
    message.result.reset(result);
    return message;
}

inline Message DoneMessage() {
    Message message;
    message.number = WM_SEARCH_DONE;
    return message;
}

}  // namespace search
