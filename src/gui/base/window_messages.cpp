// Queuing the worker's messages and delivering them to their window.
#include "gui/base/window_messages.h"

#include <QCoreApplication>

namespace gui {

namespace {

// Posted to the target when the first message of a quiet spell arrives.
const QEvent::Type DeliverEvent = static_cast<QEvent::Type>(QEvent::User + 900);

}  // namespace

bool IsSearchMessage(const QEvent& event) {
    const int type = static_cast<int>(event.type());
    return type == search::WM_SEARCH_STATUS || type == search::WM_SEARCH_RESULT ||
           type == search::WM_SEARCH_DONE;
}

WindowMessageTarget::WindowMessageTarget(QObject* receiver)
    : QObject(receiver), receiver_(receiver) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &WindowMessageTarget::deliveryTimeout);
}

WindowMessageTarget::~WindowMessageTarget() = default;

void WindowMessageTarget::post(search::Message message) {
    auto event = std::make_unique<MessageEvent>(std::move(message));
    bool wake = false;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(event));
        if (!armed_) {
            armed_ = true;
            wake = true;
        }
    }
    // postEvent is thread-safe; the target lives on the window's thread.
    if (wake) QCoreApplication::postEvent(this, new QEvent(DeliverEvent));
}

void WindowMessageTarget::send(search::Message message) {
    MessageEvent event(std::move(message));
    QCoreApplication::sendEvent(receiver_, &event);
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
    std::deque<std::unique_ptr<MessageEvent>> batch;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        batch.swap(queue_);
    }
    for (auto& message : batch) QCoreApplication::sendEvent(receiver_, message.get());
    return !batch.empty();
}

}  // namespace gui
