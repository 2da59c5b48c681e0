/*
 * Builds object events on the stack and delivers them to the application object before returning.
 * The creation and removal senders fill in an event and share sendObjectEvent, and
 * sendFixturesRemoved goes through the general removal sender.
 */
#include "commands/FixtureObjectEvents.h"

#include "commands/ArchiveObjectEvent.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QCoreApplication>

void sendObjectEvent(ArchiveObjectEvent &event)
{
    if (QCoreApplication *application = QCoreApplication::instance())
        QCoreApplication::sendEvent(application, &event);
}

void sendObjectsCreated(Archive::ArrayId arrayId, const Bitvector &objectIds)
{
    ObjectCreatedEvent event(int(arrayId), Archive::INVALID_OBJECT);
    event.objectIds = objectIds;
    sendObjectEvent(event);
}

void sendObjectsRemoved(Archive::ArrayId arrayId, const Bitvector &objectIds,
                        const std::optional<Archive::ObjectBitvectorMap> &alongWith)
{
    // The static makes the registration run once, on the first removal.
    static const int registered = qRegisterMetaType<Archive::ObjectBitvectorMap>("Archive::ObjectBitvectorMap");
    Q_UNUSED(registered);
    ObjectRemovedEvent event(int(arrayId), Archive::INVALID_OBJECT);
    event.objectIds = objectIds;
    if (alongWith)
        event.data = QVariant::fromValue(*alongWith);
    sendObjectEvent(event);
}

void sendFixturesRemoved(const Bitvector &fixtureIds, const Bitvector &groupIds)
{
    std::optional<Archive::ObjectBitvectorMap> alongWith;
    // With no group bit set, the event's data stays unset instead of holding an empty map.
    if (groupIds.any())
        alongWith = Archive::ObjectBitvectorMap{{GROUP_ARRAY_ID, groupIds}};
    sendObjectsRemoved(FIXTURE_ARRAY_ID, fixtureIds, alongWith);
}
