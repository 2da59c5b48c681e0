#pragma once
// An undoable change of one property of one archived object, for properties simple enough to need
// no command class of their own: a Property names the object class and how the value is read and
// written, and SetPropertyCommand swaps the held value with the stored one on redo and undo.
//
// The getter and setter are member function pointers (a const getter returning the value or a
// reference to it, a setter taking it) or a pointer to the data member itself, which then serves
// as both. The object of an id lives in the array that ObjectArray<Object> names, in the current
// database. Main thread only.

#include "commands/ArchiveCommand.h"

#include "archive/Archive.h"
#include "archive/ArchiveTypes.h"

#include <functional>
#include <map>
#include <memory>
#include <type_traits>
#include <utility>

namespace GenericCommands {

// Specialised per object class: static constexpr Archive::ArrayId id, the class's array.
template<class Object> struct ObjectArray;

template<class ObjectT, class GetterT, class SetterT> struct Property
{
    using Object = ObjectT;
    using Getter = GetterT;
    using Setter = SetterT;
    using Value = std::decay_t<std::invoke_result_t<Getter, const Object &>>;

    static Value read(const Object &object, Getter getter) { return std::invoke(getter, object); }
    static void write(Object &object, Setter setter, const Value &value)
    {
        if constexpr (std::is_member_object_pointer_v<Setter>)
            object.*setter = value;
        else
            std::invoke(setter, object, value);
    }

    Getter getter;
    Setter setter;
};

template<class PropertyT, bool Merging = false> class SetPropertyCommand : public ArchiveCommand
{
    static_assert(!Merging, "no property command merges");

public:
    using Object = typename PropertyT::Object;
    using Value = typename PropertyT::Value;

    // Records the value only when the committed object exists and its value differs.
    SetPropertyCommand(const TextProvider &textProvider, quint32 objectId, const Value &value, QUndoCommand *parent,
                       const PropertyT &property)
        : ArchiveCommand(textProvider, parent), m_getter(property.getter), m_setter(property.setter)
    {
        const Archive::ConstObjectPtr committed = Archive::getObject(ObjectArray<Object>::id, objectId);
        const auto *object = committed.template as<Object>();
        if (object && !(PropertyT::read(*object, m_getter) == value))
            m_values.emplace(objectId, value);
    }

    int id() const override { return mergeIdOf<SetPropertyCommand>(); }
    bool mergeWith(const QUndoCommand *) override { return false; }
    // Refuses an edit that changes nothing silently.
    bool prepare() override { return !m_values.empty(); }

protected:
    void redoApply() override { swap(); }
    void undoApply() override { swap(); }

private:
    void swap()
    {
        for (auto &[objectId, value] : m_values) {
            const Archive::ObjectPtr edited = Archive::editObject(ObjectArray<Object>::id, objectId);
            auto *object = edited.template as<Object>();
            if (!object)
                continue;
            Value stored = PropertyT::read(*object, m_getter);
            PropertyT::write(*object, m_setter, value);
            value = std::move(stored);
        }
    }

    typename PropertyT::Getter m_getter;
    typename PropertyT::Setter m_setter;
    std::map<quint32, Value> m_values;
};

// The command of the property for one object.
template<class PropertyT>
std::unique_ptr<SetPropertyCommand<PropertyT>>
makeSetPropertyCommand(const ArchiveCommand::TextProvider &textProvider, quint32 objectId,
                       const typename PropertyT::Value &value, QUndoCommand *parent, const PropertyT &property)
{
    return std::make_unique<SetPropertyCommand<PropertyT>>(textProvider, objectId, value, parent, property);
}

} // namespace GenericCommands
