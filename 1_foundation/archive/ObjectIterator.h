#pragma once
// Steps an array iterator over the objects of one class T only, skipping objects of other
// classes: ObjectIterator<Fixture> it(ConstArrayIterator::committed(2)); while (it.next()) ...

#include "archive/ConstArrayIterator.h"

#include <utility>

namespace Archive {

template<class T, class Iterator = ConstArrayIterator> class ObjectIterator
{
public:
    explicit ObjectIterator(Iterator iterator) : m_iterator(std::move(iterator)) { }

    // Moves to the next object that is a T; false after the last one.
    bool next()
    {
        while (m_iterator.next()) {
            if (m_iterator.object().template as<T>())
                return true;
        }
        return false;
    }
    const T *object() const { return m_iterator.object().template as<T>(); }
    std::shared_ptr<const T> shared() const { return m_iterator.object().template shareAs<T>(); }
    const ConstObjectPtr &pointer() const { return m_iterator.object(); }
    ObjectId id() const { return m_iterator.id(); }
    Iterator &iterator() { return m_iterator; }

private:
    Iterator m_iterator;
};

} // namespace Archive
