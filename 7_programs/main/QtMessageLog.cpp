/*
 * Filters Qt's messages down to critical and fatal ones, logs them with their source place, and
 * ends the process after a fatal one.
 */
#include "main/QtMessageLog.h"

#include "vortan_core/Log.h"

#include <cstdlib>

void qtMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtCriticalMsg && type != QtFatalMsg)
        return;
    // Qt may pass null for file and function; the text then ends in "(:0,)" when the line is 0.
    const QString text = message + QLatin1Char('(') + QString::fromUtf8(context.file ? context.file : "") +
        QLatin1Char(':') + QString::number(context.line) + QLatin1Char(',') +
        QString::fromUtf8(context.function ? context.function : "") + QLatin1Char(')');
    if (type == QtCriticalMsg) {
        logQString(LogPriorities::Critical, QStringLiteral("QMessage Critical: ") + text);
        return;
    }
    logQString(LogPriorities::Critical, QStringLiteral("QMessage Fatal: ") + text);
    std::abort();
}
