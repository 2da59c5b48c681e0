/*
 * Delivers object events synchronously through the Qt application object, so an event may live on
 * the caller's stack. Without an application instance the event is dropped silently.
 */
#include "commands/FixtureObjectEvents.h"

#include "appengine/object_models/ArchiveObjectEvent.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QCoreApplication>

void sendObjectEvent(ArchiveObjectEvent &event)
{
    if (QCoreApplication *application = QCoreApplication::instance())
        QCoreApplication::sendEvent(application, &event);
}

void sendFixturesRemoved(const Bitvector &fixtureIds, const Bitvector &groupIds)
{
    static const int registered = qRegisterMetaType<Archive::ObjectBitvectorMap>("Archive::ObjectBitvectorMap");
    Q_UNUSED(registered);
    ObjectRemovedEvent event(FIXTURE_ARRAY_ID, Archive::INVALID_OBJECT);
    event.objectIds = fixtureIds;
    // Receivers find removed groups in the event's data, which stays unset when no group went.
    if (groupIds.any())
        event.data = QVariant::fromValue(Archive::ObjectBitvectorMap{{GROUP_ARRAY_ID, groupIds}});
    sendObjectEvent(event);
}
