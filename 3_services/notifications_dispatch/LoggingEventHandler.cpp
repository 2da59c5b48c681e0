/*
 * Turns a notification record into text and writes that text to the log as a warning. The text is
 * built apart from the logging, so it can be had without a log call.
 */
#include "notifications_dispatch/LoggingEventHandler.h"

#include "vortan_core/Log.h"

#include <QCoreApplication>

QString LoggingEventHandler::logLine(const SessionNotificationEventData &record)
{
    QString body;
    if (record.events.size() == 1) {
        body = payloadBase(record.events.front().second).details().join(QStringLiteral(", "));
    } else {
        // An empty record comes here too: nothing is joined and the body stays empty.
        QStringList lines;
        for (const auto &[timestamp, payload] : record.events) {
            lines << QStringLiteral("%1 %2").arg(timestamp.toString(QStringLiteral("hh:mm:ss dd/MM/yyyy")),
                                                 payloadBase(payload).details().join(QStringLiteral(", ")));
        }
        body = lines.join(QLatin1Char('\n'));
    }
    return record.name() + QStringLiteral(". ") + body;
}

void LoggingEventHandler::handleEvent(const SessionNotificationEventData &record)
{
    logQString(LogPriorities::Warning, logLine(record));
}
