/*
 * Forwards each call to the single Replication instance of the process and hands its result back
 * unchanged; nothing is stored or checked here. The three separate synchronisation steps build on
 * one another: requestStateDiff yields the differences, exchangeObjects takes them, and
 * completeSync ends the sequence.
 */
#include "comm/Synchro.h"

#include "comm/Replication.h"

namespace Comm {

void registerSynchroDatabase(Archive::DatabaseId databaseId)
{
    Replication::instance().registerDatabase(databaseId);
}

void unregisterSynchroDatabase(Archive::DatabaseId databaseId)
{
    Replication::instance().unregisterDatabase(databaseId);
}

// The callback arrives by value and is moved on, so a caller that wants to keep its own copy
// passes a copy.
void enableSynchro(Archive::DatabaseId databaseId, const QVariant &peer, SynchroCallback callback)
{
    Replication::instance().enable(databaseId, peer, std::move(callback));
}

void disableSynchro(Archive::DatabaseId databaseId)
{
    Replication::instance().disable(databaseId);
}

void setSynchroSending(Archive::DatabaseId databaseId, bool sending)
{
    Replication::instance().setSending(databaseId, sending);
}

void attachMessageConduit(MessageConduit *conduit)
{
    Replication::instance().attachConduit(conduit);
}

void detachMessageConduit()
{
    Replication::instance().detachConduit();
}

void setSynchroRemoteEditArrays(Archive::DatabaseId databaseId, std::set<Archive::ArrayId> arrays)
{
    Replication::instance().setRemoteEditArrays(databaseId, std::move(arrays));
}

int synchroniseDatabase(int step2TimeoutMs, const QVariant &peer, Archive::DatabaseId databaseId)
{
    return Replication::instance().synchronise(step2TimeoutMs, peer, databaseId);
}

// The differences come back through the last parameter; the return value is only the SyncResult
// code, to be checked before using them.
int requestStateDiff(const QVariant &peer, Archive::DatabaseId databaseId, DifferenceMap &differences)
{
    return Replication::instance().requestStateDiff(peer, databaseId, differences);
}

int exchangeObjects(int timeoutMs, const QVariant &peer, Archive::DatabaseId databaseId,
                    const DifferenceMap &differences)
{
    return Replication::instance().exchangeObjects(timeoutMs, peer, databaseId, differences);
}

int completeSync(const QVariant &peer, Archive::DatabaseId databaseId)
{
    return Replication::instance().completeSync(peer, databaseId);
}

} // namespace Comm
