#pragma once
// What stands behind a SessionArchive: it creates database 65000 with the session archive's
// settings and array table, deletes it again, and receives the replication layer's reports of
// edits applied from the peer.
//
// Created and destroyed on the main thread; onRemoteEdit runs on the replication layer's
// applying thread and only logs; pullRemoteData's task reads only the database id.

#include "comm/SynchroCallback.h"

#include "archive/ArchiveTypes.h"

#include <QFuture>
#include <QUuid>
#include <QVariant>

#include <optional>

class SessionArchiveInternals
{
public:
    // Creates the database under id 65000 and gives it the UUID, or a new random one. Throws the
    // database layer's exception when 65000 exists already. The current database id stays as it
    // was: the session archive never becomes the current database.
    explicit SessionArchiveInternals(const std::optional<QUuid> &uuid = std::nullopt);
    // Clears and deletes the database when its id is 65000; nothing otherwise. Never throws.
    ~SessionArchiveInternals();
    SessionArchiveInternals(const SessionArchiveInternals &) = delete;
    SessionArchiveInternals &operator=(const SessionArchiveInternals &) = delete;

    Archive::DatabaseId databaseId() const { return m_databaseId; }

    // The replication callback: edits of this database applied from the peer are logged; an edit
    // of another database is an internal fault and ends the program.
    void onRemoteEdit(uint32_t databaseId, const Comm::ChangeMap &changes, Comm::RemoteEvent event,
                      const QVariant &peer);

    // The whole database pulled from the peer on a thread of the global pool: the replication's
    // synchronisation result (3 when all three attempts fail).
    QFuture<int> pullRemoteData(const QVariant &peer);

private:
    Archive::DatabaseId m_databaseId = Archive::INVALID_ID;
};
