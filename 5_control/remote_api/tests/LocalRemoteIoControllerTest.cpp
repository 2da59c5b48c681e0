// The processor's remote control over a project database with its fixed objects: the IP servers
// follow the control profile and the open project, the stacking server the stacking settings,
// shutdown removes every server; the device counts and the fade time are published on change.

#include "ProcessFixtureLibrary.h"

#include "remote_api/controller/LocalRemoteIoController.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"
#include "fixture_library/internals/FixTemplateCache.h"
#include "zentavo_objects/ConfiguredFixtures.h"
#include "zentavo_objects/IpControlProfile.h"
#include "zentavo_objects/Panel.h"
#include "zentavo_objects/Parameter.h"
#include "zentavo_objects/ProjectProperties.h"
#include "zentavo_objects/StackingProperties.h"
#include "zentavo_objects/TypeRegistry.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace RemoteApi;

namespace {

// A server that logs what is done to it; one made with a taken port never starts.
class LoggingServer : public StackingServerInterface
{
public:
    // The log is held by reference and written to by the destructor as well, so it must outlive
    // the server.
    LoggingServer(QStringList &log, quint8 kind, bool portTaken) : m_portTaken(portTaken), m_log(log), m_kind(kind)
    {
        m_log << QStringLiteral("create %1").arg(kind);
    }
    ~LoggingServer() override { m_log << QStringLiteral("delete %1").arg(m_kind); }
    void start() override
    {
        // The call is logged before the port matters, so a start that fails still appears as
        // "start"; only isRunning tells the two apart.
        m_log << QStringLiteral("start %1").arg(m_kind);
        m_running = !m_portTaken;
    }
    void stop() override
    {
        m_log << QStringLiteral("stop %1").arg(m_kind);
        m_running = false;
    }
    bool isRunning() override { return m_running; }
    void publish(quint16 connectionId, const PathElementList &path, const QJsonObject &json) override
    {
        // Publishing to the stacking server is left out of the log, so the stacking test sees only
        // creation, starts, stops, deletion, groups and sends.
        if (m_kind == ServerKind::Stacking)
            return;
        // The line reads "publish kind:connection path json", separated by spaces. The counting
        // test below cuts out the second and third fields, so changing this layout breaks it.
        m_log << QStringLiteral("publish %1:%2 %3 %4")
                     .arg(m_kind)
                     .arg(connectionId)
                     .arg(joinPath(path, nullptr, QLatin1Char('/')))
                     .arg(QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact)));
    }
    bool isEndPointStacked(quint16) override { return false; }
    void setEnabledGroups(const StackGroupSet &groups) override
    {
        // Only the number of enabled groups is logged, not which ones.
        m_log << QStringLiteral("groups %1").arg(groups.size());
    }
    void sendChangedValues() override { m_log << QStringLiteral("send"); }

    bool m_portTaken;

private:
    QStringList &m_log;
    quint8 m_kind;
    bool m_running = false;
};

constexpr FixTemplateKey tileKey{1, 1, 0x0100};
constexpr FixTemplateKey rootKey{2, 1, 0x0100};
// No template is added for this key, so a panel using it has a type that the fixture cache does
// not know.
constexpr FixTemplateKey unknownKey{3, 1, 0x0100};

void addTemplate(const FixTemplateKey &key, FixtureClass fixtureClass)
{
    FixTemplateCache::Entry entry;
    entry.fixtureTemplate = std::make_unique<FixtureTemplate>();
    entry.fixtureTemplate->fixtureClass = fixtureClass;
    entry.loaded = true;
    remote_test::processFixtureLibrary().insertFixtureCacheEntry(key, entry);
}

quint16 errorParameter()
{
    // The id is searched for through the severity function instead of being fixed here, and the
    // first one of Error severity is used. If none of the 4096 ids had it, the result would be 0
    // and a panel built with it would not carry an Error.
    for (quint16 id = 0; id < 4096; ++id) {
        if (panelErrorSeverity(id) == SeverityLevel::Error)
            return id;
    }
    return 0;
}

class LocalRemoteIoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZentavoObjects::registerTypes();
        addTemplate(tileKey, FixtureClass::Fixture);
        addTemplate(rootKey, FixtureClass::RootNode);
        open();
        for (const quint8 kind : {ServerKind::Web, ServerKind::Telnet, ServerKind::Stacking})
            remote.remoteIo().setServerFactory(kind, [this, kind](RemoteIoController &) {
                return std::make_unique<LoggingServer>(log, kind, kind == takenPortKind);
            });
    }
    void TearDown() override
    {
        if (databaseId != Archive::INVALID_ID)
            Archive::destroyDatabase(databaseId);
    }

    // A project with its fixed objects: profile disabled, stacking disabled, fade time 1.0 s.
    void open()
    {
        // A test may call open again in the middle to switch projects, so the earlier database is
        // destroyed first.
        if (databaseId != Archive::INVALID_ID)
            Archive::destroyDatabase(databaseId);
        databaseId = remote_test::createPanelProjectDatabase(QStringLiteral("remote-local"));
        auto properties = std::make_unique<ProjectProperties>();
        // The fade time is stored in tenths of a second: 10 is 1.0 s, and the 15 set later is 1.5
        // s.
        properties->blackoutFadeTime = 10;
        add(MISC_ARRAY_ID, ipControlProfileRef.objectId, std::make_unique<IpControlProfile>());
        add(MISC_ARRAY_ID, stackingPropertiesRef.objectId, std::make_unique<StackingProperties>());
        add(MISC_ARRAY_ID, projectPropertiesRef.objectId, std::move(properties));
        add(MISC_STATE_ARRAY_ID, configuredFixturesRef.objectId, std::make_unique<ConfiguredFixtures>());
    }
    void add(Archive::ArrayId array, Archive::ObjectId id, std::unique_ptr<Archive::ObjectBase> object)
    {
        Archive::EditTransaction transaction;
        Archive::addObject(array, id, Archive::ObjectPtr(std::move(object)));
        transaction.commit();
    }
    void addPanel(Archive::ObjectId id, const FixTemplateKey &key, bool error = false)
    {
        // Adding the object id to the address gives each panel its own node address.
        auto panel = std::make_unique<Panel>(NodeAddress(0x100 + id), key);
        if (error)
            panel->errorStatus[0][PID(errorParameter())] = QByteArray(1, '\1');
        add(PANEL_ARRAY_ID, id, std::move(panel));
    }
    template<typename Object>
    Archive::ObjectChangeSignal change(const Archive::ObjectRef &ref, const std::function<void(Object &)> &edit)
    {
        // The old state has to be fetched before the edit, because the signal carries the object
        // both after and before the change. The signal is only returned; each test passes it to
        // the controller by hand.
        Archive::ConstObjectPtr before = Archive::getObject(ref);
        Archive::EditTransaction transaction;
        auto object = Archive::editObject(ref).shareAs<Object>();
        edit(*object);
        transaction.commit();
        return Archive::ObjectChangeSignal(databaseId, ref.arrayId, ref.objectId, Archive::getObject(ref), before);
    }
    // Reading empties the log, so each expectation covers just what happened since the previous
    // one.
    std::string take() { return std::exchange(log, {}).join(QStringLiteral(", ")).toStdString(); }

    Archive::DatabaseId databaseId = Archive::INVALID_ID;
    // The value -1 equals no server kind, so by default every port is free.
    int takenPortKind = -1;
    QStringList log;
    // Declared after the log so that it is destroyed first: servers still alive at the end write
    // their deletion into a log that still exists.
    LocalRemoteIoController remote{{ServerKind::Web, ServerKind::Telnet}};
};

TEST_F(LocalRemoteIoTest, TheServersFollowTheProfileAndTheProject)
{
    remote.createServers();
    // The second call must create nothing, as the servers of both kinds exist already.
    remote.createServers();
    EXPECT_EQ(take(), "create 1, create 2");
    // Only the kinds passed to the constructor, Web and Telnet, get a server.
    EXPECT_EQ(remote.server(ServerKind::LocalConsole), nullptr);

    // The project opens with its profile disabled, so the servers exist but nothing is started.
    remote.onProjectOpened();
    EXPECT_EQ(take(), "");
    const auto enable = [](bool on) { return [on](IpControlProfile &profile) { profile.enabled = on; }; };
    remote.onIpControlProfileChanged(change<IpControlProfile>(ipControlProfileRef, enable(true)));
    EXPECT_EQ(take(), "start 1, start 2");
    remote.onIpControlProfileChanged(change<IpControlProfile>(ipControlProfileRef, enable(false)));
    EXPECT_EQ(take(), "stop 1, stop 2");
    // Disabling the profile stops the servers but keeps them, so enabling it again starts the same
    // ones without a new creation.
    EXPECT_NE(remote.server(ServerKind::Web), nullptr);

    remote.onIpControlProfileChanged(change<IpControlProfile>(ipControlProfileRef, enable(true)));
    take();
    remote.onProjectClosed();
    EXPECT_EQ(take(), "stop 1, stop 2");
    remote.removeAllServers();
    // Sorting keeps the test from depending on the order in which the servers are deleted.
    log.sort();
    EXPECT_EQ(take(), "delete 1, delete 2");
    EXPECT_EQ(remote.server(ServerKind::Web), nullptr);
}

TEST_F(LocalRemoteIoTest, AServerWhosePortIsTakenIsNotRunningAndIsTriedAgain)
{
    takenPortKind = ServerKind::Telnet;
    remote.createServers();
    take();
    // The stored profile is disabled. Applying it to servers that are not running logs nothing,
    // which the expectation after the next call also proves.
    remote.applyIpControlProfile(*Archive::getObject(ipControlProfileRef).shareAs<IpControlProfile>());
    IpControlProfile enabled;
    enabled.enabled = true;
    remote.applyIpControlProfile(enabled);
    EXPECT_EQ(take(), "start 1, start 2");
    EXPECT_TRUE(remote.server(ServerKind::Web)->isRunning());
    EXPECT_FALSE(remote.server(ServerKind::Telnet)->isRunning());
    // The result reports whether the server runs, not whether a start was attempted.
    EXPECT_FALSE(remote.remoteIo().startServer(ServerKind::Telnet));
    take();
    // The port is free again: the next change starts it.
    static_cast<LoggingServer *>(remote.server(ServerKind::Telnet))->m_portTaken = false;
    // The same profile is applied again, yet only server 2 is started. What counts is whether each
    // server is running, not whether the profile has changed.
    remote.applyIpControlProfile(enabled);
    EXPECT_EQ(take(), "start 2");
    EXPECT_TRUE(remote.server(ServerKind::Telnet)->isRunning());
}

TEST_F(LocalRemoteIoTest, TheStackingServerFollowsModeAndIdNotGroupsAlone)
{
    using Edit = std::function<void(StackingProperties &)>;
    const auto stacking = [this](const Edit &edit) {
        remote.onStackingPropertiesChanged(change<StackingProperties>(stackingPropertiesRef, edit));
        return take();
    };
    EXPECT_EQ(stacking([](StackingProperties &p) { p.mode = StackingMode::Member; }), "create 4, start 4");
    // A change of groups alone is passed to the living server without a restart, so its
    // connections need not be dropped.
    EXPECT_EQ(stacking([](StackingProperties &p) { p.setStackGroupEnabled(1, true); }), "groups 1");
    EXPECT_EQ(stacking([](StackingProperties &p) { p.stackingName = QStringLiteral("other"); }), "");
    // A new id replaces the server, and the old one is stopped and deleted before its successor is
    // created. Group 1 is still enabled, yet no groups are passed on in Member mode; the change to
    // Leader below does pass them, after the start.
    EXPECT_EQ(stacking([](StackingProperties &p) { p.stackingId = 3; }), "stop 4, delete 4, create 4, start 4");
    EXPECT_EQ(remote.remoteIo().stackingId(), 3);
    EXPECT_EQ(stacking([](StackingProperties &p) { p.mode = StackingMode::Leader; }),
              "stop 4, delete 4, create 4, start 4, groups 1");
    EXPECT_EQ(stacking([](StackingProperties &p) { p.mode = StackingMode::Disabled; }), "stop 4, delete 4");

    stacking([](StackingProperties &p) { p.mode = StackingMode::Member; });
    // Closing the project deletes the stacking server, unlike the Web and Telnet servers, which
    // are only stopped.
    remote.onProjectClosed();
    EXPECT_EQ(take(), "stop 4, delete 4");
    EXPECT_EQ(remote.remoteIo().stackingServer(), nullptr);
}

TEST_F(LocalRemoteIoTest, CountsArePublishedWhenTheyChange)
{
    remote.createServers();
    // Subscribing to a parent path covers the endpoints below it. The two subscribers differ in
    // kind and connection, so "1:1" marks device counts and "2:2" the override branch.
    ASSERT_EQ(remote.remoteIo()
                  .subscribe(splitPath(QStringLiteral("devices"), QLatin1Char('/')), Subscriber{ServerKind::Web, 1})
                  .code,
              Code::Ok);
    ASSERT_EQ(remote.remoteIo()
                  .subscribe(splitPath(QStringLiteral("override"), QLatin1Char('/')), Subscriber{ServerKind::Telnet, 2})
                  .code,
              Code::Ok);
    take();
    const auto published = [this] {
        QStringList paths;
        for (const QString &line : std::exchange(log, {})) {
            if (line.startsWith(QStringLiteral("publish ")))
                paths << line.section(QLatin1Char(' '), 1, 2);
        }
        return paths.join(QStringLiteral(", ")).toStdString();
    };

    // The first change publishes both, even at 0, online first.
    remote.onPanelsChanged();
    EXPECT_EQ(published(), "1:1 devices/statistics/online-count, 1:1 devices/statistics/error-count");
    // Neither count has changed since the last call, so nothing is published again.
    remote.onPanelsChanged();
    EXPECT_EQ(published(), "");

    addPanel(1, tileKey);
    addPanel(2, rootKey, true);
    addPanel(3, unknownKey, true);
    remote.onPanelsChanged();
    EXPECT_EQ(published(), "1:1 devices/statistics/online-count, 1:1 devices/statistics/error-count");
    // The tile is the one panel online: neither the root node nor the panel with the unknown
    // template is counted. Two panels carry an error, but only one of them counts as a device in
    // error.
    EXPECT_EQ(remote.onlineDeviceCount(), 1u);
    EXPECT_EQ(remote.errorDeviceCount(), 1u);

    addPanel(4, tileKey, true);
    remote.onPanelsChanged();
    EXPECT_EQ(published(), "1:1 devices/statistics/online-count, 1:1 devices/statistics/error-count");
    // A root node without an error alters neither count, so a changed panel list alone does not
    // cause publishing.
    addPanel(5, rootKey);
    remote.onPanelsChanged();
    EXPECT_EQ(published(), "");

    // Fade time 1.0 s to 1.5 s: once; another change of the properties: nothing, still forwarded.
    remote.onProjectPropertiesChanged(
        change<ProjectProperties>(projectPropertiesRef, [](ProjectProperties &p) { p.blackoutFadeTime = 15; }));
    EXPECT_EQ(published(), "2:2 override/blackout/fade-time");
    remote.onProjectPropertiesChanged(change<ProjectProperties>(
        projectPropertiesRef, [](ProjectProperties &p) { p.buttonsEnabled = !p.buttonsEnabled; }));
    EXPECT_EQ(published(), "");

    // The counts after closing and opening another project are that project's.
    remote.onProjectClosed();
    // The order matters: the old project is closed, the database replaced, and only then is the
    // controller told of the new project. The counts must come from the new panels, 1 online and 0
    // in error, and closing must publish nothing of its own.
    open();
    addPanel(1, tileKey);
    remote.onProjectOpened();
    EXPECT_EQ(remote.onlineDeviceCount(), 1u);
    EXPECT_EQ(remote.errorDeviceCount(), 0u);
    EXPECT_EQ(published(), "1:1 devices/statistics/online-count, 1:1 devices/statistics/error-count");
}

} // namespace
