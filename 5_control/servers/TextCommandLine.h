#pragma once
// One line of the text command syntax as the console and the telnet server run it: parsed into a
// fresh input, marked with the server's kind and the client's address (and, for subscribe and
// unsubscribe, with the subscribing connection), run through the controller and answered in the response's text form.
// A line the parser rejects answers "Operation not recognised" and runs nothing.
//
// Main thread (the controller's).

#include <QByteArray>
#include <QString>

class RemoteIoController;

QString runTextCommandLine(RemoteIoController &controller, const QString &line, quint8 serverKind, quint16 connectionId,
                           const QByteArray &clientAddress = QByteArray());
