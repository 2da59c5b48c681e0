#pragma once
// The event that names objects of one archive type: commands send its subclasses to the
// application object, synchronously (QCoreApplication::sendEvent), when they create, remove or
// apply objects. Each subclass has its own event type, registered on first use.

#include "archive/ArchiveTypes.h"

#include "os/util/Bitvector.h"

#include <QEvent>
#include <QVariant>

#include <optional>
#include <set>

class ArchiveObjectEvent : public QEvent
{
public:
    // The bitset holds objectId + 1 bits with only the object's bit set; INVALID_OBJECT gives an
    // empty bitset.
    ArchiveObjectEvent(QEvent::Type type, int archiveTypeId, Archive::ObjectId objectId);

    // The one id whose bit is set, or INVALID_OBJECT when none or several are.
    Archive::ObjectId singleSelectedId() const;

    QVariant data;
    // The array id of the objects (2 fixtures, 4 presets, 10 layers, ...).
    int archiveTypeId;
    Bitvector objectIds;
};

// An ArchiveObjectEvent with an event type of its own, registered once on first use.
template<class Derived> class TypedArchiveObjectEvent : public ArchiveObjectEvent
{
public:
    TypedArchiveObjectEvent(int archiveTypeId, Archive::ObjectId objectId)
        : ArchiveObjectEvent(eventType(), archiveTypeId, objectId)
    { }

    static QEvent::Type eventType()
    {
        static const auto type = QEvent::Type(QEvent::registerEventType());
        return type;
    }
};

// Objects were created.
class ObjectCreatedEvent : public TypedArchiveObjectEvent<ObjectCreatedEvent>
{
public:
    using TypedArchiveObjectEvent::TypedArchiveObjectEvent;

    // Part of the event's layout; every sender leaves it false.
    bool flag = false;
};

// Objects were removed.
class ObjectRemovedEvent : public TypedArchiveObjectEvent<ObjectRemovedEvent>
{
public:
    using TypedArchiveObjectEvent::TypedArchiveObjectEvent;
};

// Fixtures left a group.
class FixturesRemovedFromGroupEvent : public TypedArchiveObjectEvent<FixturesRemovedFromGroupEvent>
{
public:
    using TypedArchiveObjectEvent::TypedArchiveObjectEvent;
};

// A preset was recorded.
class PresetRecordedEvent : public TypedArchiveObjectEvent<PresetRecordedEvent>
{
public:
    using TypedArchiveObjectEvent::TypedArchiveObjectEvent;
};

// A preset was applied.
class PresetAppliedEvent : public TypedArchiveObjectEvent<PresetAppliedEvent>
{
public:
    using TypedArchiveObjectEvent::TypedArchiveObjectEvent;

    // The groups whose placement the apply touched; none when it placed no group.
    std::optional<std::set<quint32>> groupIds;
};
