// The program's own window messages as Qt events: a worker thread posts them
// to a window's queue, the window's thread handles them in the order posted.
#pragma once

#include <QEvent>
#include <QObject>
#include <functional>

#include "search/messages.h"

namespace gui {

/// A posted message: its number is the event type (all numbers lie in Qt's
/// user range) and it carries the message with its payload.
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

/// The message target of a window: post() queues a MessageEvent for the
/// receiver from any thread; send() hands the message to `sent` at once, on
/// the receiver's thread. Queued events of a receiver that is destroyed are
/// dropped with it, their payloads freed.
class WindowMessageTarget : public search::MessageTarget {
public:
    using SentHandler = std::function<void(search::Message&)>;

    WindowMessageTarget(QObject* receiver, SentHandler sent)
        : receiver_(receiver), sent_(std::move(sent)) {}

    void post(search::Message message) override;
    void send(search::Message message) override;

private:
    QObject* receiver_;
    SentHandler sent_;
};

}  // namespace gui
