// Freeing the messages of a search on several threads beside the writing.
#pragma once

#include <condition_variable>
#include <mutex>
#include <vector>

#include "core/search/messages.h"
#include "platform/worker_thread.h"

namespace cli {

/// Takes the messages the output is done with and frees them on a thread of
/// its own. Their records were made on the scanning threads, and freeing
/// them is a good part of the work of the one thread that writes the output
/// in order, which a search on many threads waits for. When the thread
/// cannot be started, or is still busy with the last batch, the messages are
/// freed where they are given up.
class MessageReclaimer {
public:
    MessageReclaimer() = default;
    MessageReclaimer(const MessageReclaimer&) = delete;
    MessageReclaimer& operator=(const MessageReclaimer&) = delete;
    /// Frees what is left and ends the thread.
    ~MessageReclaimer();

    /// Starts the thread at `priorityStep`; false when the system gives none.
    bool start(int priorityStep);

    /// Takes a message that is no longer needed; called on one thread only.
    void giveUp(search::Message message);

private:
    // A batch is handed over at this many messages or hits, whichever comes
    // first, so that the records waiting to be freed stay small.
    static constexpr std::size_t BatchSize = 256;
    static constexpr std::size_t BatchHits = 8192;
    void run();

    std::vector<search::Message> batch_;  // the giving thread's own
    std::size_t batchHits_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<search::Message> pending_;  // guarded by mutex_
    bool ending_ = false;                   // guarded by mutex_
    platform::WorkerThread thread_;
};

}  // namespace cli
