#include "remote_api/endpoints/EndPointHandlers.h"

// The unit's own endpoints: identity, clock, uptime, project file and the
// reboot and shutdown requests. None reads the project, so all answer with or
// without one.
//
// A reboot or shutdown request is checked here and queued to the application
// object, which runs it after the reply has gone and checks the password again.
// While the unit has a password, wrong ones count against the client's address
// on every kind of server together (RemoteIoController::powerLockOut); every
// request is logged with its server kind and address, never with its value.

#include "remote_api/RemoteIoController.h"
#include "remote_api/endpoints/EnumConversions.h"
#include "remote_api/endpoints/HandlerServices.h"
#include "remote_api/registry/Enumerations.h"

#include "os/threads/Clock.h"
#include "os/util/Duration.h"
#include "processor_status/ProcessorStatus.h"
#include "vortan_core/Log.h"
#include "zentavo_session_data/ProcessorProperties.h"

#include <QCryptographicHash>
#include <QDateTime>

namespace RemoteApi {
namespace {

TransactionResult systemValue(EndPointId id, const QVariant &value)
{
    TransactionResult result;
    EndPointResult record = valueResult(value);
    checkHandled(id, record);
    result.setEndPointResult(id, record);
    return result;
}

const RemoteIoController::Services *systemServices()
{
    const RemoteIoController::RunningOperation *operation = RemoteIoController::running();
    return operation ? &operation->controller.services() : nullptr;
}

const ProcessorStatus *systemStatusRecord()
{
    const RemoteIoController::Services *services = systemServices();
    return services && services->processorStatus ? services->processorStatus() : nullptr;
}

const char *systemSourceName(quint8 kind)
{
    switch (kind) {
    case ServerKind::LocalConsole:
        return "console";
    case ServerKind::Web:
        return "web";
    case ServerKind::Telnet:
        return "telnet";
    case ServerKind::Stacking:
        return "stacking";
    default:
        return "unknown";
    }
}

// Where the request came from, as the lock-out counts it: the client's address,
// or for a server that names none (the console) the server's kind.
QByteArray systemLockOutKey(const RemoteIoController::RunningOperation &operation)
{
    return operation.clientAddress.isEmpty() ? QByteArray("<") + systemSourceName(operation.source) + ">"
                                             : operation.clientAddress;
}

void logPowerRequest(const RemoteIoController::RunningOperation &operation, RemoteIoController::PowerAction action,
                     const char *outcome)
{
    logMessage(LogPriorities::Warning, "Remote control: %s request from %s client %s %s",
               action == RemoteIoController::PowerAction::Shutdown ? "shutdown" : "reboot",
               systemSourceName(operation.source),
               operation.clientAddress.isEmpty() ? "(no address)" : operation.clientAddress.constData(), outcome);
}

TransactionResult requestPower(RemoteIoController::PowerAction action, const QVariant &value)
{
    const RemoteIoController::RunningOperation *operation = RemoteIoController::running();
    if (!operation) {
        logMessage(LogPriorities::Warning, "Remote control: a reboot or shutdown request outside an operation");
        return TransactionResult(Code::OperationFailed);
    }
    const ProcessorProperties *properties = ProcessorProperties::instance();
    if (!properties) {
        logPowerRequest(*operation, action, "refused: no processor properties");
        return TransactionResult(Code::OperationFailed);
    }
    RemoteIoController &controller = operation->controller;
    QByteArray digest;
    if (properties->data().hasPassword) {
        LoginLockOut &lockOut = controller.powerLockOut();
        const QByteArray key = systemLockOutKey(*operation);
        if (lockOut.lockedForMs(key) > 0) {
            logPowerRequest(*operation, action, "refused: locked out after wrong passwords");
            return TransactionResult(Code::AccessDenied, QStringLiteral("Too many failed logins"));
        }
        QString password = value.toString();
        QByteArray text = password.toUtf8();
        digest = QCryptographicHash::hash(text, QCryptographicHash::Md5);
        text.fill('\0');
        password.fill(QLatin1Char('\0'));
        if (!properties->checkAuthDigest(digest)) {
            digest.fill('\0');
            lockOut.recordFailure(key);
            logPowerRequest(*operation, action, "refused: wrong password");
            return TransactionResult(Code::AccessDenied, QStringLiteral("Wrong password"));
        }
        lockOut.recordSuccess(key);
    }
    const bool queued = controller.queuePowerRequest(action, digest);
    digest.fill('\0');
    if (!queued) {
        logPowerRequest(*operation, action, "refused: nothing to hand it to");
        return TransactionResult(Code::OperationFailed);
    }
    logPowerRequest(*operation, action, "accepted");
    return TransactionResult(Code::Ok);
}

} // namespace

QString uptimeText(qint64 ms)
{
    return formatDuration(ms, 0, true);
}

QString dateTimeText(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

TransactionResult getUptime(const QVariant & /*key*/, EndPointId id)
{
    return systemValue(id, uptimeText(qint64(uptimeMs())));
}

TransactionResult getCurrentDateTime(const QVariant & /*key*/, EndPointId id)
{
    return systemValue(id, dateTimeText(QDateTime::currentDateTime()));
}

TransactionResult getProcessorName(const QVariant & /*key*/, EndPointId id)
{
    const ProcessorProperties *properties = ProcessorProperties::instance();
    return systemValue(id, properties ? properties->data().userName : QString());
}

TransactionResult getSerialNumber(const QVariant & /*key*/, EndPointId id)
{
    const ProcessorStatus *status = systemStatusRecord();
    return systemValue(id, status ? status->serialNumberText() : QString());
}

TransactionResult getSoftwareVersion(const QVariant & /*key*/, EndPointId id)
{
    const RemoteIoController::Services *services = systemServices();
    const SoftwareVersion version =
        services && services->softwareVersion ? services->softwareVersion() : SoftwareVersion();
    return systemValue(id, version.toString(false));
}

TransactionResult getProcessorType(const QVariant & /*key*/, EndPointId id)
{
    // Without a platform definition (before the platform configuration exists)
    // the type is unknown: "???".
    const std::shared_ptr<const PlatformDefinition> platform = currentPlatform();
    return systemValue(id, EnumNames<ProcessorType>::toString(toApiProcessorType(platform.get())));
}

TransactionResult getProjectName(const QVariant & /*key*/, EndPointId id)
{
    const RemoteIoController::Services *services = systemServices();
    return systemValue(id, services && services->projectFileName ? services->projectFileName() : QString());
}

TransactionResult getRebootRequest(const QVariant & /*key*/, EndPointId id)
{
    return systemValue(id, QStringLiteral("System reboot requested"));
}

TransactionResult requestReboot(const QVariant & /*key*/, EndPointId /*id*/, const QVariant &value)
{
    return requestPower(RemoteIoController::PowerAction::Reboot, value);
}

TransactionResult getShutdownRequest(const QVariant & /*key*/, EndPointId id)
{
    return systemValue(id, QStringLiteral("System shutdown requested"));
}

TransactionResult requestShutdown(const QVariant & /*key*/, EndPointId /*id*/, const QVariant &value)
{
    return requestPower(RemoteIoController::PowerAction::Shutdown, value);
}

} // namespace RemoteApi
