#pragma once
// The commands that exchange one field of one of the project's single settings objects (the
// failover, project, stacking and seam-adjustment settings, the live-control profile): the
// command holds the value the field is to get, and one routine serves redo and undo by swapping
// it with the stored one, so that after a redo the command holds the old value.
//
// prepare is true when the committed object exists and its field differs from the value (compared
// with ==, so a NaN never equals); a subclass that pushes unchanged values overrides it with
// settingsExist. An apply on a project without the object throws Archive::archive_exception
// (FindError), which the framework rolls back. Main thread only.

#include "commands/ArchiveCommand.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"
#include "archive/ObjectRef.h"

#include <memory>
#include <utility>

// The committed object at ref when it is an Object, else null; holder keeps it alive.
template<class Object> const Object *committedSettings(const Archive::ObjectRef &ref, Archive::ConstObjectPtr &holder)
{
    holder = Archive::getObject(ref);
    return holder.as<Object>();
}

// The open transaction's writable copy of the Object at ref; throws Archive::archive_exception
// (FindError) when the project holds none there.
template<class Object> Object &editedSettings(const Archive::ObjectRef &ref, Archive::ObjectPtr &holder)
{
    if (Archive::getPendingObject(ref).as<Object>()) {
        holder = Archive::editObject(ref);
        if (auto *object = holder.as<Object>())
            return *object;
    }
    throw Archive::archive_exception(Archive::FindError, Archive::CURRENT_DATABASE, ref.arrayId, ref.objectId);
}

// Puts the held object in place of the one at ref and keeps the one it replaced, inside the open
// transaction; throws Archive::archive_exception when nothing is held. The database takes the held
// object itself: committed objects are never changed in place (an edit works on a copy), so the
// command may share it.
inline void exchangeSettingsObject(const Archive::ObjectRef &ref, Archive::ConstObjectPtr &held)
{
    if (!held)
        throw Archive::archive_exception(Archive::FindError, Archive::CURRENT_DATABASE, ref.arrayId, ref.objectId);
    Archive::ConstObjectPtr current = Archive::getObject(ref);
    const Archive::ObjectPtr replacement(std::const_pointer_cast<Archive::ObjectBase>(held.shared()));
    Archive::replaceObject(ref.arrayId, ref.objectId, current.sequence(), replacement);
    held = std::move(current);
}

template<class Object, class Value> class SettingsFieldCommand : public ArchiveCommand
{
public:
    using Field = Value Object::*;

    bool prepare() override
    {
        Archive::ConstObjectPtr holder;
        const Object *object = committedSettings<Object>(m_ref, holder);
        return object && !(object->*m_field == m_value);
    }

protected:
    SettingsFieldCommand(const TextProvider &textProvider, const Archive::ObjectRef &ref, Field field, Value value,
                         QUndoCommand *parent = nullptr)
        : ArchiveCommand(textProvider, parent), m_ref(ref), m_field(field), m_value(std::move(value))
    { }

    void redoApply() override { exchange(); }
    void undoApply() override { exchange(); }
    void exchange()
    {
        Archive::ObjectPtr holder;
        std::swap(editedSettings<Object>(m_ref, holder).*m_field, m_value);
    }

    // Whether the project holds the object (the prepare of commands pushed without a change).
    bool settingsExist() const
    {
        Archive::ConstObjectPtr holder;
        return committedSettings<Object>(m_ref, holder) != nullptr;
    }

    Archive::ObjectRef m_ref;
    Field m_field;
    Value m_value;
};
