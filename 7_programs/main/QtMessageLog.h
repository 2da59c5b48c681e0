#pragma once
// Routes Qt's own messages into the application log: critical ones as "QMessage Critical: <text>"
// at priority 130, fatal ones as "QMessage Fatal: <text>" at 130 followed by an abort; debug,
// information and warning messages are dropped. The text is the message followed by
// "(<file>:<line>,<function>)". Installed with qInstallMessageHandler; any thread (it only formats
// and hands the line to the thread-safe log).

#include <QString>
#include <QtGlobal>

void qtMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);
