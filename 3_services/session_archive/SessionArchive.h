#pragma once
// The session archive: database 65000, held in memory only, that mirrors the unit's run-time
// state to the connected management client through replication.
//
//   array 1  capacity 1      the SessionFixtureLibraryData of the engine's fixture library
//   array 2  capacity 65535  SessionNotificationEventData, one per stored notification
//   array 3  capacity 1      the SessionNotificationsSettings
//
// Every array is run-time state (never saved); no file is ever written. A new UUID names every
// start of the engine unless one is given (a client's replica is created with the unit's UUID).
//
// Replication. On the unit, startSynchronisation replicates the archive with the connected peer
// (the invalid QVariant) and takes edits from the peer for array 3 only, the settings that
// clients commit to: arrays 1 and 2 are the unit's own state, and a forged stored event would
// reach the logging and e-mail handlers. A client's replica uses startReplicaSynchronisation,
// which takes the unit's edits of every array.
//
// One archive per process; created, started, stopped and destroyed on the main thread. It must
// outlive the futures of pullRemoteData.

#include "archive/ArchiveTypes.h"

#include <QFuture>
#include <QUuid>
#include <QVariant>

#include <memory>
#include <optional>

class SessionArchiveInternals;

class SessionArchive
{
public:
    struct Detail
    {
        static constexpr Archive::DatabaseId databaseId = 65000;
        static constexpr Archive::ArrayId fixtureLibraryArray = 1;
        static constexpr Archive::ArrayId notificationEventsArray = 2;
        static constexpr Archive::ArrayId notificationSettingsArray = 3;
    };

    // Throws the database layer's exception (code 2) when database 65000 exists already.
    explicit SessionArchive(const std::optional<QUuid> &uuid = std::nullopt);
    ~SessionArchive();
    SessionArchive(const SessionArchive &) = delete;
    SessionArchive &operator=(const SessionArchive &) = delete;

    Archive::DatabaseId databaseId() const;
    QUuid uuid() const;

    // The unit's side: registers the database for replication with the connected peer, takes
    // remote edits of array 3 only, and switches sending on.
    void startSynchronisation();
    // A client's replica: the same with the unit as the named peer, taking every array's edits.
    void startReplicaSynchronisation(const QVariant &peer);
    // Sending off, replication disabled, the database unregistered.
    void stopSynchronisation();

    // The pull of the whole database from the peer, run on the global thread pool; its result is
    // the synchronisation's code, 3 when all three attempts fail. The unit itself never pulls.
    QFuture<int> pullRemoteData(const QVariant &peer = QVariant());

private:
    void startReplication(const QVariant &peer, bool unitSide);

    std::unique_ptr<SessionArchiveInternals> m_internals;
};
