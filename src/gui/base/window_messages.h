// The program's own window messages as Qt events: a worker thread posts them
// to a window, the window's thread handles them in the order posted.
#pragma once

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <deque>
#include <memory>
#include <mutex>

#include "core/search/messages.h"

namespace gui {

/// A message as a Qt event: its number is the event type (all numbers lie in
/// Qt's user range) and it carries the message with its payload.
class MessageEvent : public QEvent {
public:
    explicit MessageEvent(search::Message message)
        : QEvent(static_cast<QEvent::Type>(message.number)), message_(std::move(message)) {}

    /// The message; whoever takes its payload owns it.
    search::Message& message() { return message_; }

private:
    search::Message message_;
};

/// Whether `event` is one of the worker's messages (status, result, done).
bool IsSearchMessage(const QEvent& event);

/// The message target of a window. post() may be called from any thread: it
/// queues the message, and the window's thread delivers the queue to the
/// receiver as MessageEvents, in the order posted. While messages keep
/// coming, the queue is delivered at most every DeliveryIntervalMs, so that a
/// search reporting thousands of files a second wakes the window's thread a
/// few times a second instead of once per file. send() delivers at once, on
/// the receiver's thread, before anything still queued.
///
/// The target lives on the receiver's thread; messages still queued when it
/// is destroyed are freed with it.
class WindowMessageTarget : public QObject, public search::MessageTarget {
    Q_OBJECT

public:
    static constexpr int DeliveryIntervalMs = 10;

    explicit WindowMessageTarget(QObject* receiver);
    ~WindowMessageTarget() override;

    void post(search::Message message) override;
    void send(search::Message message) override;

protected:
    bool event(QEvent* event) override;

private:
    /// Delivers the queue; true when it held anything.
    bool deliver();
    void deliveryTimeout();

    QObject* receiver_;
    std::mutex mutex_;
    std::deque<std::unique_ptr<MessageEvent>> queue_;
    bool armed_ = false;  ///< a delivery is posted or timed; guarded by mutex_
    QTimer timer_;
};

}  // namespace gui
