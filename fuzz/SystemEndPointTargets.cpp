// The target of the reboot and shutdown requests as a remote client sends them: any value, as a
// set through the controller over the program's registry, with or without the unit's password.
// The answer is code 3 or code 0 and nothing else; a request is queued only with code 3, runs only
// once the operation has returned, and carries the MD5 digest of the value exactly when the unit
// has a password; only the right password passes.
//
// An input is one byte of options (bit 0 shutdown, bit 1 a password is set, bits 2 and 3 the
// server kind), then the value as UTF-8.

#include "FuzzTarget.h"

#include "remote_api/RemoteIoController.h"
#include "remote_api/controller/EndPointRegistry.h"

#include "os/threads/WaitClock.h"
#include "zentavo_session_data/ProcessorProperties.h"

#include <QCoreApplication>
#include <QCryptographicHash>

#include <vector>

namespace fuzz {
namespace {

const QByteArray PowerPassword = "secret";

struct PowerCall
{
    RemoteIoController::PowerAction action;
    QByteArray digest;
};

void installProgramRegistry()
{
    static RemoteApi::PathTree tree;
    static const bool built = [] {
        RemoteApi::buildPathTree(tree, RemoteApi::endPointPaths(), RemoteApi::groupPaths(), RemoteApi::collections());
        if (!ProcessorProperties::instance())
            ProcessorProperties::create();
        return true;
    }();
    (void)built;
    RemoteApi::installRegistry(RemoteApi::enumTypes(), RemoteApi::endPointDescriptors(), RemoteApi::groupHandlers(),
                               tree);
}

void runSystemPowerSet(const uint8_t *data, size_t size)
{
    if (size < 1)
        return;
    installProgramRegistry();
    const bool shutdown = data[0] & 1;
    const bool password = data[0] & 2;
    static const quint8 kinds[] = {RemoteApi::ServerKind::LocalConsole, RemoteApi::ServerKind::Web,
                                   RemoteApi::ServerKind::Telnet, RemoteApi::ServerKind::Stacking};
    const QByteArray text(reinterpret_cast<const char *>(data + 1), int(size - 1));
    const QString value = QString::fromUtf8(text);

    // The stored hash is slow to make by design: it is made again only when the option changes.
    static int passwordSet = -1;
    if (passwordSet != int(password)) {
        ProcessorProperties::instance()->setAuthDigest(
            password ? QCryptographicHash::hash(PowerPassword, QCryptographicHash::Md5) : QByteArray());
        passwordSet = int(password);
    }
    ManualWaitClock clock;
    std::vector<PowerCall> calls;
    RemoteIoController::Services services;
    services.lockOutClock = &clock;
    services.powerRequest = [&calls](RemoteIoController::PowerAction action, const QByteArray &digest) {
        calls.push_back({action, digest});
    };
    RemoteIoController controller({}, services);

    OperationInput input;
    input.operation = RemoteApi::Operation::Set;
    input.path = RemoteApi::splitPath(shutdown ? QStringLiteral("system/actions/shutdown")
                                               : QStringLiteral("system/actions/reboot"),
                                      QLatin1Char('/'));
    input.body = {{QString(), value}};
    input.source = kinds[(data[0] >> 2) & 3];
    input.clientAddress = "192.0.2.1";
    const RemoteApi::Response response = controller.handleOperation(input);
    if (!calls.empty())
        fail("the request ran inside the operation");
    QCoreApplication::processEvents();

    const bool right = !password || value.toUtf8() == PowerPassword;
    if (response.code != (right ? RemoteApi::Code::Ok : RemoteApi::Code::AccessDenied))
        fail("a request answered with the wrong code");
    if (calls.size() != (right ? 1u : 0u))
        fail("a request queued when refused, or not queued when accepted");
    if (right) {
        const RemoteIoController::PowerAction expected =
            shutdown ? RemoteIoController::PowerAction::Shutdown : RemoteIoController::PowerAction::Reboot;
        if (calls[0].action != expected)
            fail("the other action was queued");
        const QByteArray digest =
            password ? QCryptographicHash::hash(value.toUtf8(), QCryptographicHash::Md5) : QByteArray();
        if (calls[0].digest != digest)
            fail("the queued digest is not the value's");
    }
    response.toJson();
    response.toText(true);
}

std::vector<NamedInput> systemPowerSetSeeds()
{
    const auto input = [](const char *name, char options, const QByteArray &value) {
        return NamedInput{QString::fromLatin1(name), QByteArray(1, options) + value};
    };
    return {
        input("reboot-no-password", 0x04, "anything"),          input("shutdown-no-password-empty", 0x09, ""),
        input("reboot-right-password", 0x06, PowerPassword),    input("shutdown-wrong-password", 0x0b, "guess"),
        input("reboot-console-utf8", 0x02, "s\xc3\xa9\x63ret"),
    };
}

} // namespace

std::vector<Target> systemEndPointTargets()
{
    return {
        {"system-power-set", runSystemPowerSet, systemPowerSetSeeds, nullptr},
    };
}

} // namespace fuzz
