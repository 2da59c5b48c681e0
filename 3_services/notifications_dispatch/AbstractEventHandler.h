#pragma once
// A receiver of the notification records that the event dispatcher follows in the session
// archive: each stored record is handed to every handler, in the dispatcher's order, on the
// committing thread (the main thread) during the commit.

#include "session_archive/SessionNotificationEventData.h"

#include <QObject>

class AbstractEventHandler : public QObject
{
public:
    virtual void handleEvent(const SessionNotificationEventData &record) = 0;
};
