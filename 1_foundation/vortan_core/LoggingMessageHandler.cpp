/*
 * Passes user messages to the log in the local 8-bit encoding, as arguments of a fixed format, so
 * percent signs in them stay literal.
 */
#include "vortan_core/LoggingMessageHandler.h"

void LoggingMessageHandler::report(const QString &text)
{
    logMessage(LogPriority(m_priority), "%s", text.toLocal8Bit().constData());
}

void LoggingMessageHandler::reportWithContext(const QString &context, const QString &text)
{
    logMessage(LogPriority(m_priority), "[%s] %s", context.toLocal8Bit().constData(), text.toLocal8Bit().constData());
}
