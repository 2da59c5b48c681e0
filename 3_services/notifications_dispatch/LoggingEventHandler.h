#pragma once
// Writes every notification record to the application log as one warning line: the translated
// name of the first entry's payload, ". " and the details joined by ", "; a record of several
// entries gives one timestamped detail text per entry ("hh:mm:ss dd/MM/yyyy"), separated by line
// feeds, still in one log call.

#include "notifications_dispatch/AbstractEventHandler.h"

class LoggingEventHandler : public AbstractEventHandler
{
public:
    void handleEvent(const SessionNotificationEventData &record) override;

    // The text handleEvent logs.
    static QString logLine(const SessionNotificationEventData &record);
};
