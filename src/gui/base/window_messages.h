// The worker's messages to a window: a worker thread posts them, the
// window's thread handles them in the order posted.
#pragma once

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <functional>
#include <mutex>
#include <vector>

#include "core/search/messages.h"

namespace gui {

/// The message target of a window. post() may be called from any thread: it
/// queues the message, and the window's thread hands the queue to the
/// receiving function, message by message in the order posted. While
/// messages keep coming, the queue is delivered at most every
/// DeliveryIntervalMs, so that a search reporting thousands of files a second
/// wakes the window's thread a few times a second instead of once per file.
/// A batch goes to the receiver without an event per message, as the
/// window's thread has to keep up with several scanner threads. send()
/// delivers at once, on the receiver's thread, before anything still queued.
///
/// The target lives on the receiver's thread; messages still queued when it
/// is destroyed are freed with it.
class WindowMessageTarget : public QObject, public search::MessageTarget {
    Q_OBJECT

public:
    static constexpr int DeliveryIntervalMs = 10;

    using Receiver = std::function<void(search::Message& message)>;

    /// A target living on the thread of `parent`, which owns it; `receive`
    /// takes every message on that thread.
    WindowMessageTarget(QObject* parent, Receiver receive);
    ~WindowMessageTarget() override;

    void post(search::Message message) override;
    void send(search::Message message) override;

protected:
    bool event(QEvent* event) override;

private:
    /// Delivers the queue; true when it held anything.
    bool deliver();
    void deliveryTimeout();

    Receiver receive_;
    std::mutex mutex_;
    std::vector<search::Message> queue_;  ///< guarded by mutex_
    std::vector<search::Message> spare_;  ///< storage for the next batch
    bool ended_ =
        false;  ///< WM_SEARCH_DONE was posted (a target serves one search); guarded by mutex_
    bool armed_ = false;  ///< a delivery is posted or timed; guarded by mutex_
    QTimer timer_;
};

}  // namespace gui
