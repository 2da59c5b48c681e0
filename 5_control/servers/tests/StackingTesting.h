#pragma once
// The stacking server's test fixture: a project with the stacking objects, the registry of real
// stacked paths, a manual clock and a fake segment; units are controllers with their server of
// kind 4, on the fake segment or (overUdp) on the UDP link. Main thread.

#include "servers/StackingServer.h"

#include "FakeStackingLink.h"
#include "StackingRegistry.h"

#include "platform_definitions/VarroPlatformDefinition.h"
#include "remote_api/RemoteIoController.h"
#include "zentavo_objects/StackingCommunicationState.h"
#include "zentavo_objects/StackingMemberState.h"
#include "zentavo_objects/StackingProperties.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "ProjectTestDatabase.h"
#include "os/threads/WaitClock.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace stacking_test {

using namespace RemoteApi;

inline QJsonObject valuesTree(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

inline std::string compactText(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

template<class T> T committed(const Archive::ObjectRef &ref)
{
    return *Archive::getObject(ref).as<T>();
}

// A stacking unit: its controller with the server of kind 4 on the link.
struct Unit
{
    std::unique_ptr<RemoteIoController> controller;

    StackingServer &server() const { return *dynamic_cast<StackingServer *>(controller->stackingServer()); }
    Response set(const QString &path, const QVariant &value, quint8 source = ServerKind::LocalConsole) const
    {
        OperationInput input;
        input.operation = Operation::Set;
        input.path = splitPath(path, QLatin1Char('/'));
        input.body.insert(QStringLiteral("data"), value);
        input.source = source;
        return controller->handleOperation(input);
    }
};

class StackingFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        stacking_test::installStackingRegistry(2);
        project.add(MISC_ARRAY_ID, std::make_unique<StackingProperties>(), stackingPropertiesRef.objectId);
        project.add(MISC_STATE_ARRAY_ID, std::make_unique<StackingMemberState>(), stackingMemberStateRef.objectId);
        project.add(MISC_STATE_ARRAY_ID, std::make_unique<StackingCommunicationState>(),
                    stackingCommunicationStateRef.objectId);
    }

    Unit unit(const QString &serial, const QString &name, StackingMode mode,
              const StackGroupSet &groups = {StackGroup::Blackout, StackGroup::Freeze, StackGroup::GlobalColour},
              std::shared_ptr<const PlatformDefinition> platform = std::make_shared<VarroPlatformDefinition>())
    {
        RemoteIoController::Services services;
        services.serialNumber = [serial] { return serial; };
        Unit made{std::make_unique<RemoteIoController>(std::set<int>{}, services)};
        made.controller->setProcessorName(name);
        made.controller->setServerFactory(RemoteIoController::StackingServer,
                                          [this, platform](RemoteIoController &controller) {
                                              StackingServer::Options options;
                                              options.clock = &clock;
                                              options.platform = [platform] { return platform; };
                                              options.softwareVersion = SoftwareVersion(2, 4, 0, 0x43);
                                              if (!overUdp)
                                                  options.transport = link.factory();
                                              return std::make_unique<StackingServer>(controller, std::move(options));
                                          });
        StackingProperties properties;
        properties.mode = mode;
        properties.stackingId = 7;
        properties.enabledGroups = groups;
        made.controller->applyStacking(properties);
        QThreadPool::globalInstance()->waitForDone();
        return made;
    }

    // Time passes in steps of 100 ms; timers fire and datagrams are delivered after each.
    void pass(int ms)
    {
        for (int step = 0; step < ms; step += 100) {
            clock.advanceMs(100);
            QCoreApplication::processEvents();
            link.deliver();
        }
    }

    static QByteArray leaderPacket(const QString &serial, const QJsonObject &values,
                                   const StackGroupSet &groups = {StackGroup::Blackout, StackGroup::GlobalColour},
                                   int type = 3)
    {
        Stacking::Identity sender;
        sender.processorType = type;
        sender.serial = serial;
        sender.processorName = QStringLiteral("Leader ") + serial;
        sender.stackingName = QStringLiteral("Main");
        sender.stackingId = 7;
        sender.softwareVersion = QStringLiteral("2.3");
        return Stacking::dataPacket(sender, groups, values);
    }

    static StackingErrorFlags errorFlags()
    {
        return committed<StackingCommunicationState>(stackingCommunicationStateRef).errorFlags;
    }

    // The data packets among the datagrams.
    static std::vector<QJsonObject> dataPackets(const std::vector<QByteArray> &datagrams)
    {
        std::vector<QJsonObject> packets;
        for (const QByteArray &datagram : datagrams) {
            const QJsonObject packet = QJsonDocument::fromJson(datagram).object();
            if (packet.value(QStringLiteral("packetTypeKey")).toInt(-1) == 0)
                packets.push_back(packet);
        }
        return packets;
    }

    ManualWaitClock clock;
    stacking_test::FakeStackingLink link;
    bool overUdp = false;
    object_test::ProjectTestDatabase project;
};

} // namespace stacking_test
