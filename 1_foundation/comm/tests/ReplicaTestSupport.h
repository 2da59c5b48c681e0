#pragma once
// Two replicas of one database (same UUID) in one process, each with its own replication
// endpoint, joined by an in-process conduit pair: side A's conduit is named "A", side B's "B",
// and each database is enabled for the other side's name. Helpers edit a side and compare the
// two replicas; every wait is bounded.

#include "ReplicaContent.h"

#include "comm/LocalMessageConduit.h"
#include "comm/MessageKind.h"
#include "comm/MessageWriter.h"
#include "comm/NetController.h"
#include "comm/Replication.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"
#include "archive/Array.h"
#include "archive/Database.h"
#include "archive/EditTransaction.h"
#include "os/threads/WaitClock.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QUuid>
#include <QtEndian>

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace comm_test {

// One side of the pair: a database, its conduit end and its replication endpoint.
struct ReplicaSide
{
    explicit ReplicaSide(const QString &name) : conduit(name) { }

    Archive::DatabaseId databaseId = Archive::INVALID_ID;
    // The hold limit runs on it; it moves only when a test advances it.
    ManualWaitClock clock;
    Comm::LocalMessageConduit conduit;
    Comm::Replication replication;

    std::mutex eventMutex;
    std::vector<std::pair<Comm::RemoteEvent, Comm::ChangeMap>> events;

    std::shared_ptr<Comm::NetController> controller() { return replication.controllerOf(databaseId); }
    size_t eventCount()
    {
        std::lock_guard<std::mutex> guard(eventMutex);
        return events.size();
    }
};

class ReplicaPairTest : public ::testing::Test
{
protected:
    ReplicaPairTest() : a(QStringLiteral("A")), b(QStringLiteral("B")) { }

    void SetUp() override
    {
        ProbeObject::registerClass();
        createSide(a, replicaTable());
        createSide(b, replicaTable(bSmallCapacity));
        Comm::LocalMessageConduit::connect(a.conduit, b.conduit);
        startSide(a, b.conduit.name());
        startSide(b, a.conduit.name());
    }

    void TearDown() override
    {
        for (ReplicaSide *side : {&a, &b}) {
            side->replication.setSending(side->databaseId, false);
            side->replication.disable(side->databaseId);
            side->replication.unregisterDatabase(side->databaseId);
            side->replication.detachConduit();
        }
        a.conduit.disconnect();
        for (ReplicaSide *side : {&a, &b})
            Archive::destroyDatabase(side->databaseId);
        Archive::setCurrentDatabaseId(Archive::INVALID_ID);
    }

    void createSide(ReplicaSide &side, const std::vector<Archive::ArrayDefinition> &table)
    {
        side.databaseId = Archive::createDatabase(replicaSettings(), table);
        Archive::setDatabaseUuid(uuid, side.databaseId);
        side.replication.setStepTimeoutMs(stepTimeoutMs);
    }

    void startSide(ReplicaSide &side, const QString &peer)
    {
        side.replication.registerDatabase(side.databaseId);
        side.replication.enable(
            side.databaseId, peer,
            [&side](uint32_t, const Comm::ChangeMap &changes, Comm::RemoteEvent event, const QVariant &) {
                std::lock_guard<std::mutex> guard(side.eventMutex);
                side.events.emplace_back(event, changes);
            });
        side.replication.setSending(side.databaseId, true);
        side.replication.setClock(side.clock);
        side.replication.attachConduit(&side.conduit);
    }

    // Both replicas hold the same content (and state checksums) within the time-out.
    ::testing::AssertionResult convergeWithin(int timeoutMs = 30000)
    {
        waitUntil([&] { return checksumsOf(a.databaseId) == checksumsOf(b.databaseId); }, timeoutMs);
        const QString left = describeDatabase(a.databaseId);
        const QString right = describeDatabase(b.databaseId);
        if (left == right && checksumsOf(a.databaseId) == checksumsOf(b.databaseId))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "A: " << left.toStdString() << "\nB: " << right.toStdString();
    }

    // Both conduits have delivered everything handed to them.
    bool idle() { return a.conduit.waitUntilIdle(5000) && b.conduit.waitUntilIdle(5000); }

    int synchroniseFromA(int step2TimeoutMs = 2000)
    {
        return a.replication.synchronise(step2TimeoutMs, QVariant(b.conduit.name()), a.databaseId);
    }

    QUuid uuid = QUuid::createUuid();
    uint64_t bSmallCapacity = 3;
    int stepTimeoutMs = 2000;
    ReplicaSide a;
    ReplicaSide b;
};

} // namespace comm_test
