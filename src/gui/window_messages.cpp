// Posting and sending the worker's messages to a window.
#include "gui/window_messages.h"

#include <QCoreApplication>

namespace gui {

bool IsSearchMessage(const QEvent& event) {
    const int type = static_cast<int>(event.type());
    return type == search::WM_SEARCH_STATUS || type == search::WM_SEARCH_RESULT ||
           type == search::WM_SEARCH_DONE;
}

void WindowMessageTarget::post(search::Message message) {
    // postEvent is thread-safe and keeps the order of events posted to one receiver.
    QCoreApplication::postEvent(receiver_, new MessageEvent(std::move(message)));
}

void WindowMessageTarget::send(search::Message message) {
    sent_(message);
}

}  // namespace gui
