/*
 * Passes the archive's public calls on to the internals object and switches replication of its
 * database on and off. Both start calls run startReplication, whose flag limits the peer's edits
 * to array 3 on the unit's side. stopSynchronisation undoes the start, with sending switched off
 * first.
 */
#include "session_archive/SessionArchive.h"

#include "session_archive/SessionArchiveInternals.h"

#include "archive/Archive.h"
#include "comm/Synchro.h"

#include <functional>

SessionArchive::SessionArchive(const std::optional<QUuid> &uuid)
    : m_internals(std::make_unique<SessionArchiveInternals>(uuid))
{ }

SessionArchive::~SessionArchive() = default;

Archive::DatabaseId SessionArchive::databaseId() const
{
    return m_internals->databaseId();
}

QUuid SessionArchive::uuid() const
{
    return Archive::databaseUuid(databaseId());
}

void SessionArchive::startSynchronisation()
{
    startReplication(QVariant(), true);
}

void SessionArchive::startReplicaSynchronisation(const QVariant &peer)
{
    startReplication(peer, false);
}

void SessionArchive::startReplication(const QVariant &peer, bool unitSide)
{
    using namespace std::placeholders;
    const Archive::DatabaseId id = databaseId();
    Comm::registerSynchroDatabase(id);
    // The limit is set before replication is enabled, so that no peer edit can arrive ahead of it.
    if (unitSide)
        Comm::setSynchroRemoteEditArrays(id, {Detail::notificationSettingsArray});
    // The callback holds a plain pointer to the internals, so stopSynchronisation has to run
    // before the archive is destroyed.
    Comm::enableSynchro(id, peer, std::bind(&SessionArchiveInternals::onRemoteEdit, m_internals.get(), _1, _2, _3, _4));
    Comm::setSynchroSending(id, true);
}

void SessionArchive::stopSynchronisation()
{
    const Archive::DatabaseId id = databaseId();
    Comm::setSynchroSending(id, false);
    Comm::disableSynchro(id);
    Comm::unregisterSynchroDatabase(id);
}

QFuture<int> SessionArchive::pullRemoteData(const QVariant &peer)
{
    return m_internals->pullRemoteData(peer);
}
