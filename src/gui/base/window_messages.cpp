// Queuing the worker's messages and delivering them to their window.
#include "gui/base/window_messages.h"

#include <QCoreApplication>

namespace gui {

namespace {

// Posted to the target when the first message of a quiet spell arrives.
const QEvent::Type DeliverEvent = static_cast<QEvent::Type>(QEvent::User + 900);

}  // namespace

WindowMessageTarget::WindowMessageTarget(QObject* parent, Receiver receive)
    : QObject(parent), receive_(std::move(receive)) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &WindowMessageTarget::deliveryTimeout);
}

WindowMessageTarget::~WindowMessageTarget() = default;

void WindowMessageTarget::post(search::Message message) {
    bool wake = false;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // What comes with and after the end shows at once, not at the next
        // interval: the search is over, and the user waits for its last status.
        if (message.number == search::WM_SEARCH_DONE) ended_ = true;
        queue_.push_back(std::move(message));
        if (!armed_ || ended_) {
            armed_ = true;
            wake = true;
        }
    }
    // postEvent is thread-safe; the target lives on the window's thread.
    if (wake) QCoreApplication::postEvent(this, new QEvent(DeliverEvent));
}

void WindowMessageTarget::send(search::Message message) {
    receive_(message);
}

bool WindowMessageTarget::event(QEvent* event) {
    if (event->type() != DeliverEvent) return QObject::event(event);
    deliver();
    // More messages within the interval wait for the timer instead of a new wake-up.
    timer_.start(DeliveryIntervalMs);
    return true;
}

void WindowMessageTarget::deliveryTimeout() {
    if (deliver()) {
        timer_.start(DeliveryIntervalMs);
        return;
    }
    // A quiet spell: the next message posts a delivery again. One that came
    // in between is delivered by the check under the lock.
    bool more = false;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (queue_.empty()) {
            armed_ = false;
        } else {
            more = true;
        }
    }
    if (more) {
        deliver();
        timer_.start(DeliveryIntervalMs);
    }
}

bool WindowMessageTarget::deliver() {
    // The batch takes the queue's place and gives its storage back afterwards,
    // so that delivering allocates nothing. A delivery from a nested event
    // loop of a receiver gets a batch of its own.
    std::vector<search::Message> batch = std::move(spare_);
    batch.clear();
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        batch.swap(queue_);
    }
    if (batch.empty()) return false;
    for (search::Message& message : batch) receive_(message);
    batch.clear();
    spare_ = std::move(batch);
    return true;
}

}  // namespace gui
