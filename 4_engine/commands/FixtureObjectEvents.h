#pragma once
// The object events the fixture commands send to the application object, synchronously, so that
// it keeps the selection in step: removal goes out before the objects go.

#include "archive/ArchiveTypes.h"
#include "os/util/Bitvector.h"

#include <QMetaType>

#include <map>
#include <optional>

class ArchiveObjectEvent;

namespace Archive {
// Array id -> ids: the further objects an event names in its data.
using ObjectBitvectorMap = std::map<ArrayId, Bitvector>;
} // namespace Archive
Q_DECLARE_METATYPE(Archive::ObjectBitvectorMap)

// Sends the event to the application object, synchronously; nothing without an application.
void sendObjectEvent(ArchiveObjectEvent &event);

// The events for objects of any array: creation (its flag false) and removal, the removal with
// the further objects it takes along as its data when given.
void sendObjectsCreated(Archive::ArrayId arrayId, const Bitvector &objectIds);
void sendObjectsRemoved(Archive::ArrayId arrayId, const Bitvector &objectIds,
                        const std::optional<Archive::ObjectBitvectorMap> &alongWith = std::nullopt);

// An ObjectRemovedEvent for the fixtures; groups removed with them (200 bits, any set) go into
// its data under the group array.
void sendFixturesRemoved(const Bitvector &fixtureIds, const Bitvector &groupIds = Bitvector());
