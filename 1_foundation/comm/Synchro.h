#pragma once
// The program's replication, through the process-wide Replication instance (Replication.h has
// the contracts): the registry of replicated databases, the conduit's attachment, and the state
// synchronisation of a database with its peer.

#include "comm/SlotDiff.h"
#include "comm/SynchroCallback.h"

#include "archive/ArchiveTypes.h"

#include <QVariant>

#include <set>

namespace Comm {

class MessageConduit;

void registerSynchroDatabase(Archive::DatabaseId databaseId);
void unregisterSynchroDatabase(Archive::DatabaseId databaseId);
void enableSynchro(Archive::DatabaseId databaseId, const QVariant &peer, SynchroCallback callback);
void disableSynchro(Archive::DatabaseId databaseId);
void setSynchroSending(Archive::DatabaseId databaseId, bool sending);
// Only these arrays of the database take edits from the peer (Replication::setRemoteEditArrays).
void setSynchroRemoteEditArrays(Archive::DatabaseId databaseId, std::set<Archive::ArrayId> arrays);

void attachMessageConduit(MessageConduit *conduit);
void detachMessageConduit();

// SyncResult.h codes.
int synchroniseDatabase(int step2TimeoutMs, const QVariant &peer, Archive::DatabaseId databaseId);
int requestStateDiff(const QVariant &peer, Archive::DatabaseId databaseId, DifferenceMap &differences);
int exchangeObjects(int timeoutMs, const QVariant &peer, Archive::DatabaseId databaseId,
                    const DifferenceMap &differences);
int completeSync(const QVariant &peer, Archive::DatabaseId databaseId);

} // namespace Comm
