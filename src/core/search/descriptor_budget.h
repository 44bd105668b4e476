// The descriptors a search on several threads keeps open for its listed
// folders, and how a thread waits for one when the process runs out.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace search::parallel {

/// How long a thread that waits for a descriptor sleeps before it looks at
/// the cancel flag again, which is set without a signal.
inline constexpr auto CancelLookInterval = std::chrono::milliseconds(20);

/// The descriptors of listed folders a search may keep, and a way to wait
/// for one to be given back when the process runs out of descriptors.
class DescriptorBudget {
public:
    explicit DescriptorBudget(std::size_t most) : left_(most), most_(most) {}

    bool tryTake() {
        std::lock_guard lock(mutex_);
        if (left_ == 0) return false;
        --left_;
        return true;
    }
    void giveBack() {
        std::lock_guard lock(mutex_);
        ++left_;
        ++givenBack_;
        returned_.notify_all();
    }
    /// For an open that failed for want of descriptors: waits until one is
    /// given back. False when none is held (nothing will be freed), after a
    /// wait without one, or once the search is cancelled.
    bool waitForOne(const std::atomic<int>& cancelFlag) {
        std::unique_lock lock(mutex_);
        const std::uint64_t seen = givenBack_;
        for (int looks = 0; looks < MostLooks && givenBack_ == seen; ++looks) {
            if (left_ == most_ || cancelFlag.load(std::memory_order_relaxed) != 0) return false;
            returned_.wait_for(lock, CancelLookInterval);
        }
        return givenBack_ != seen;
    }

private:
    static constexpr int MostLooks = 50;  // a second without any given back
    std::mutex mutex_;
    std::condition_variable returned_;
    std::size_t left_;
    const std::size_t most_;
    std::uint64_t givenBack_ = 0;
};

/// A thread's way to wait for a descriptor: up to MostWaits given back for
/// one open.
struct DescriptorWait {
    DescriptorBudget& budget;
    const std::atomic<int>& cancelFlag;
    int waits = 0;
    static constexpr int MostWaits = 16;
    bool operator()() { return ++waits <= MostWaits && budget.waitForOne(cancelFlag); }
};
}  // namespace search::parallel
