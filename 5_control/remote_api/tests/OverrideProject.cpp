/*
 * Builds the project and the installed registry that the endpoint tests run against, and turns
 * short calls into full controller requests. SetUp fills the database, then the descriptors and
 * the path tree, and installs the registry from them last; set() and get() go through run(), which
 * splits the path and hands the input to the controller. The stored state is read back straight
 * from the archive, past the API.
 */
#include "OverrideProject.h"

#include "OverrideProjectObjects.h"

#include "remote_api/controller/TextCommand.h"
#include "remote_api/registry/RegistryTables.h"

#include "commands/FrameCaptureRequest.h"

#include <QJsonDocument>

using namespace RemoteApi;

namespace endpoint_test {

void OverrideProjectTest::SetUp()
{
    project = std::make_unique<object_test::ProjectTestDatabase>(frameStoreArrays());
    addOverrideProjectObjects(*project);
    // The clock reads the fixture's now at each call, so a test moves time by assigning to it.
    ZentavoOperations::setSnapshotRequestClock([this] { return now; });
    setPlatform(platformOf("Varro"));
    CommandExecutor::setInstance(&executor);
    descriptors = endPointDescriptors();
    buildPathTree(tree, endPointPaths(), groupPaths(), collections());
    installRegistry(enumTypes(), descriptors, groupHandlers(), tree);
}

void OverrideProjectTest::TearDown()
{
    // The installed clock holds a pointer to this fixture, so it must be cleared before the
    // fixture goes away.
    ZentavoOperations::setSnapshotRequestClock({});
    EndPointProjectTest::TearDown();
}

Response OverrideProjectTest::run(quint8 operation, const QString &path, const QVariantMap &body)
{
    OperationInput input;
    input.operation = operation;
    input.path = splitPath(path, QLatin1Char('/'));
    input.body = body;
    input.source = ServerKind::Telnet;
    input.clientAddress = QByteArrayLiteral("192.0.2.7");
    return controller.handleOperation(input);
}

Response OverrideProjectTest::set(const QString &path, const QVariant &value)
{
    return run(Operation::Set, path, {{QStringLiteral("value"), value}});
}

std::string OverrideProjectTest::json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

Archive::ObjectId OverrideProjectTest::storeFrame(double number, const QString &name)
{
    return storeTestFrame(number, name);
}

VideoModeState OverrideProjectTest::videoMode()
{
    const Archive::ConstObjectPtr holder = Archive::getObject(videoModeStateRef);
    const auto *state = holder.as<VideoModeState>();
    // Returns a copy, or a default state when the object is not found, so a missing object does
    // not show as an error.
    return state ? *state : VideoModeState();
}

} // namespace endpoint_test
