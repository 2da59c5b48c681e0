#pragma once
// Shared handles on stored objects, with the sequence number of the object's slot when the handle
// was taken and the stamp (seconds since the Unix epoch) of the commit that last changed it.
//  - ConstObjectPtr: read-only, on an object as committed. The object lives while any handle
//    holds it, also after the database has replaced or removed it.
//  - ObjectPtr: writable, on the calling thread's private copy inside its open transaction (from
//    editObject) or on a new object to be added. The copy becomes the committed object at
//    commit; change it only before that.
// An empty handle holds no object and may still carry a slot's sequence and stamp. Handles may
// be copied and released on any thread.

#include "archive/ArchiveTypes.h"
#include "archive/ObjectBase.h"

#include <cstdint>
#include <memory>
#include <type_traits>

namespace Archive {

template<class T> class ObjectHandle
{
public:
    ObjectHandle() = default;
    explicit ObjectHandle(std::shared_ptr<T> object, uint32_t sequence = 0, uint32_t stamp = 0)
        : m_object(std::move(object)), m_sequence(sequence), m_stamp(stamp)
    { }
    // Takes ownership of a new object.
    template<class U, class = std::enable_if_t<std::is_convertible_v<U *, T *>>>
    explicit ObjectHandle(std::unique_ptr<U> object) : m_object(std::move(object))
    { }
    // A writable handle also serves as a read-only one.
    template<class U, class = std::enable_if_t<std::is_convertible_v<U *, T *> && !std::is_same_v<U, T>>>
    ObjectHandle(const ObjectHandle<U> &other)
        : m_object(other.shared()), m_sequence(other.sequence()), m_stamp(other.stamp())
    { }

    T *get() const { return m_object.get(); }
    T *operator->() const { return m_object.get(); }
    T &operator*() const { return *m_object; }
    // True when the handle holds an object.
    explicit operator bool() const { return bool(m_object); }
    const std::shared_ptr<T> &shared() const { return m_object; }

    // The object as a D (const when the handle is), or null when there is none or it is of
    // another class.
    template<class D> auto as() const
    {
        using Target = std::conditional_t<std::is_const_v<T>, const D, D>;
        return dynamic_cast<Target *>(m_object.get());
    }
    template<class D> auto shareAs() const
    {
        using Target = std::conditional_t<std::is_const_v<T>, const D, D>;
        return std::dynamic_pointer_cast<Target>(m_object);
    }

    // The held object's id, INVALID_OBJECT without one.
    ObjectId id() const { return m_object ? m_object->id() : INVALID_OBJECT; }

    uint32_t sequence() const { return m_sequence; }
    void setSequence(uint32_t sequence) { m_sequence = sequence; }
    uint32_t stamp() const { return m_stamp; }
    void setStamp(uint32_t stamp) { m_stamp = stamp; }

    void reset() { *this = ObjectHandle(); }

private:
    std::shared_ptr<T> m_object;
    uint32_t m_sequence = 0;
    uint32_t m_stamp = 0;
};

using ConstObjectPtr = ObjectHandle<const ObjectBase>;
using ObjectPtr = ObjectHandle<ObjectBase>;

} // namespace Archive
