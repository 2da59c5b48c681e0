#pragma once
// Watches one object of one array: each commit that changes the object delivers an
// ObjectChangeSignal, re-emitted as the Qt signal objectChanged and passed to the optional
// callback. Delivery runs synchronously on the committing thread (with the database's
// notifierLock held): a directly connected slot runs there and may read the database but not
// edit it (code 15); a queued connection carries a copy to the receiver's thread.
//
// Attached from construction to destruction; may be created and destroyed on any thread, also
// from inside a delivery. The database and the array must outlive the transponder.

#include "archive/ArchiveTypes.h"
#include "archive/ObjectChangeSignal.h"

#include "os/threads/Transponder.h"

#include <QObject>

namespace Archive {

class ObjectTransponder : public QObject, public Transponder
{
    Q_OBJECT

public:
    using Callback = void (*)(void *userData, const ObjectChangeSignal &signal);

    // Database id 0 is resolved to the current database now and kept. Code 3 for an unknown
    // database, 8 for an unknown array; nothing is attached then.
    ObjectTransponder(ArrayId arrayId, ObjectId objectId, DatabaseId databaseId = CURRENT_DATABASE);
    ~ObjectTransponder() override;

    // Emits objectChanged, then calls the callback, for a change of this transponder's object;
    // ignores anything else.
    void receive(const Transponder::Signal &signal) override;

    DatabaseId databaseId() const { return m_databaseId; }
    ArrayId arrayId() const { return m_arrayId; }
    ObjectId objectId() const { return m_objectId; }
    // Set before changes are expected (not while a delivery may run).
    void setCallback(Callback callback, void *userData);

signals:
    void objectChanged(Archive::ObjectChangeSignal signal);

private:
    DatabaseId m_databaseId;
    ArrayId m_arrayId;
    ObjectId m_objectId;
    Callback m_callback = nullptr;
    void *m_userData = nullptr;
};

} // namespace Archive
