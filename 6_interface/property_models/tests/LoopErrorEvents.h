#pragma once
// The cable-redundancy loop-error events the application object is sent, recorded as the event
// processor would take them: "error <output>: <connections> <loop status>" and "cleared <output>".
// The recorder filters the application's events while it lives and keeps the events it records
// from their receiver. Main thread only.

#include "notifications_system/AbstractCableRedundantLoopErrorEventPayload.h"
#include "notifications_system/NotificationEvent.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>

#include <string>
#include <vector>

namespace property_model_test {

class LoopErrorEvents : public QObject
{
public:
    LoopErrorEvents() { QCoreApplication::instance()->installEventFilter(this); }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != NotificationEvent::eventType())
            return false;
        const auto &payload = static_cast<NotificationEvent *>(event)->payload;
        if (const auto *error = std::get_if<CableRedundantLoopErrorEventPayload>(&payload)) {
            seen.push_back("error " +
                           (error->output + ": " + error->connections + " " + error->loopStatus).toStdString());
            return true;
        }
        if (const auto *cleared = std::get_if<CableRedundantLoopErrorEventClearedPayload>(&payload)) {
            seen.push_back("cleared " + cleared->output.toStdString());
            return true;
        }
        return false;
    }

    // Pumps events until count events have come; bounded, so that a missing event fails the case
    // rather than hanging it.
    void waitFor(size_t count, int boundMs = 10000)
    {
        QElapsedTimer bound;
        bound.start();
        while (seen.size() < count && bound.elapsed() < boundMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }

    std::vector<std::string> seen;
};

} // namespace property_model_test
