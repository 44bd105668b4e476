// MessageReclaimer: batches of messages handed to a thread that frees them.
#include "cli/message_reclaimer.h"

#include <utility>

namespace cli {

MessageReclaimer::~MessageReclaimer() {
    if (thread_.started()) {
        {
            std::lock_guard lock(mutex_);
            ending_ = true;
            changed_.notify_one();
        }
        thread_.join();
    }
}

bool MessageReclaimer::start(int priorityStep) {
    batch_.reserve(BatchSize);
    return thread_.start([this] { run(); }, priorityStep);
}

void MessageReclaimer::giveUp(search::Message message) {
    if (!thread_.started()) return;  // freed here, at the end of this call
    if (message.result) batchHits_ += static_cast<std::size_t>(message.result->hits.count());
    batch_.push_back(std::move(message));
    if (batch_.size() < BatchSize && batchHits_ < BatchHits) return;
    batchHits_ = 0;
    {
        std::lock_guard lock(mutex_);
        if (pending_.empty()) {
            pending_.swap(batch_);
            changed_.notify_one();
            return;
        }
    }
    // The thread is behind: this batch is freed here, which holds the giver
    // back no more than waiting for the thread would.
    batch_.clear();
}

void MessageReclaimer::run() {
    std::vector<search::Message> freeing;
    freeing.reserve(BatchSize);
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return ending_ || !pending_.empty(); });
        if (pending_.empty()) return;
        freeing.swap(pending_);
        lock.unlock();
        freeing.clear();
        lock.lock();
    }
}

}  // namespace cli
