#include "servers/TextCommandLine.h"

#include "remote_api/RemoteIoController.h"
#include "remote_api/controller/TextCommand.h"

using namespace RemoteApi;

QString runTextCommandLine(RemoteIoController &controller, const QString &line, quint8 serverKind, quint16 connectionId,
                           const QByteArray &clientAddress)
{
    OperationInput input;
    if (!parseTextCommand(line, input))
        return QStringLiteral("Operation not recognised");
    if (input.operation == Operation::Subscribe || input.operation == Operation::Unsubscribe)
        input.subscriber = Subscriber{serverKind, connectionId};
    input.source = serverKind;
    input.clientAddress = clientAddress;
    const bool assignmentStyle = input.operation == Operation::Get || input.operation == Operation::Set;
    return controller.handleOperation(input).toText(assignmentStyle);
}
