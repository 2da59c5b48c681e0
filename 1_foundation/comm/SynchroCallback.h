#pragma once
// How replication reports changes that came from the peer: the database id, the changed object
// ids by array, what happened, and the peer they came from. Called on the "CommSynchro" thread
// (received commits and answered synchronisations) or on the thread that synchronises.

#include "archive/ArchiveTypes.h"

#include <QVariant>

#include <cstdint>
#include <functional>
#include <map>
#include <set>

namespace Comm {

enum class RemoteEvent : uint32_t {
    // Changes from the peer were applied to the database.
    Applied = 0,
    // A commit came while sending was off; it was not applied.
    NotApplied = 1,
};

using ChangeMap = std::map<Archive::ArrayId, std::set<Archive::ObjectId>>;
using SynchroCallback =
    std::function<void(uint32_t databaseId, const ChangeMap &changes, RemoteEvent event, const QVariant &peer)>;

} // namespace Comm
