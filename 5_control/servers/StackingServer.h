#pragma once
// The protocol server of kind 4: makes this unit the leader or a member of a stack of units on
// the multicast group of its stacking id.
//
// A leader sends every value of its enabled stack groups every 2 s (and at once when the groups
// are set) and the values that changed after each project change; a member joins the first
// leader it hears, applies that leader's values through the controller as a stacked peer, locks
// those endpoints against every other source and falls back to no leader after 5 s without
// values. Members report their error flags every 2 s; every unit lists the members it heard in
// the last 5 to 10 s. Errors clear 5 s after they were last raised.
//
// A member applies only the leaves whose endpoints lie in its own table of the groups the packet
// declares, and never a write-only action; the rest is dropped, counted and logged. Packets are
// not authenticated (units of other software versions speak the same format): any host on the
// segment can lead a stack whose id it knows, within the stacked groups.
//
// Members send no data packets, since the others would read them as a second leader.
//
// Main thread: the link, the timers, the controller's calls. The leader's start writes its own
// name into the member state from one task on the global thread pool.

#include "servers/StackGroups.h"
#include "servers/StackingPackets.h"
#include "servers/StackingTransport.h"

#include "platform_definitions/PlatformDefinition.h"
#include "remote_api/controller/ProtocolServer.h"
#include "vortan_core/SoftwareVersion.h"

#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <map>
#include <memory>

class ClockTimer;
class RemoteIoController;
class WaitClock;

class StackingServer : public QObject, public StackingServerInterface
{
public:
    static constexpr int FullResendMs = 2000;
    static constexpr int LeaderTimeOutMs = 5000;
    static constexpr int ErrorReportMs = 2000;
    static constexpr int MemberPruneMs = 5000;
    static constexpr int ErrorResetMs = 5000;
    // The online members listed at most: a flood of made-up serials does not grow the table.
    static constexpr std::size_t MaxOnlineMembers = 256;

    struct Options
    {
        // The timers' clock; null is the system's.
        WaitClock *clock = nullptr;
        // The unit's current platform definition (null: none), asked at every start.
        std::function<std::shared_ptr<const PlatformDefinition>()> platform;
        SoftwareVersion softwareVersion;
        // Null: the UDP link.
        std::function<std::unique_ptr<StackingTransport>()> transport;
    };

    StackingServer(RemoteIoController &controller, Options options);
    ~StackingServer() override;
    StackingServer(const StackingServer &) = delete;
    StackingServer &operator=(const StackingServer &) = delete;

    void start() override;
    void stop() override;
    bool isRunning() override { return m_running; }
    // Subscriptions are never served over the stack.
    void publish(quint16, const RemoteApi::PathElementList &, const QJsonObject &) override { }

    bool isEndPointStacked(quint16 endPointId) override;
    void setEnabledGroups(const StackGroupSet &groups) override;
    void sendChangedValues() override { publishChanges(); }
    // On the leader: sends the values that changed since the last packet, when any did.
    void publishChanges();

    // The current values tree of the enabled groups.
    QJsonObject collectStackedValues();
    const Stacking::GroupTable &groupTable() const { return m_groupTable; }
    const StackGroupSet &enabledGroups() const { return m_enabledGroups; }
    int processorType() const { return m_processorType; }
    bool isJoined() const { return m_joined; }
    const QString &leaderSerial() const { return m_leaderSerial; }
    const std::map<QString, QString> &onlineMembers() const { return m_onlineMembers; }
    // Leaves of received data packets that were not applied, since construction.
    quint64 droppedValues() const { return m_droppedValues; }

private:
    void readPendingDatagrams();
    void handleDatagram(const QByteArray &datagram);
    void handleErrorPacket(const QJsonObject &root, const QJsonObject &header);
    void handleDataPacket(const QJsonObject &root, const QJsonObject &header);
    bool parseHeader(const QJsonObject &header);
    void applyValues(const QString &prefix, const QJsonObject &tree);
    void unjoinFromMaster();
    void pruneOnlineMembers();
    void updateStackingOnlineMembers();
    void addErrors(StackingErrorFlags errors);
    void resetErrorFlags();
    void sendAllValues();
    void sendDataPacket(const QJsonObject &values);
    void sendErrorPacket();
    Stacking::Identity identity() const;
    ClockTimer *makeTimer(int intervalMs, bool singleShot, void (StackingServer::*expiry)());

    RemoteIoController &m_controller;
    Options m_options;
    std::unique_ptr<StackingTransport> m_transport;

    bool m_leader = false;
    quint8 m_stackingId = 0;
    bool m_running = false;
    Stacking::GroupTable m_groupTable;
    StackGroupSet m_enabledGroups;
    QString m_groupAddress;
    int m_processorType = Stacking::NoProcessorType;
    bool m_joined = false;
    QString m_leaderSerial;

    ClockTimer *m_fullResendTimer = nullptr;
    ClockTimer *m_leaderTimeOutTimer = nullptr;
    ClockTimer *m_errorReportTimer = nullptr;
    ClockTimer *m_memberPruneTimer = nullptr;
    ClockTimer *m_errorResetTimer = nullptr;

    QJsonObject m_lastSentValues;
    std::map<QString, QString> m_onlineMembers;
    QSet<QString> m_heard;

    // The accepted endpoints for the groups of the last applied packet.
    StackGroupSet m_filterGroups;
    Stacking::StackedPaths m_filter;
    bool m_filterBuilt = false;
    quint64 m_droppedValues = 0;
    quint64 m_packetDrops = 0; // leaves dropped from the packet being applied
};
