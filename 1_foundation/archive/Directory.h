#pragma once
// A numbered directory whose ids are objects of class T held in array N of the same database.
//
// removeByNumber and insertRestored take an object out of array N or put it back together with
// its entry, and add files a new object; they run inside the calling thread's open edit
// transaction of that database and the caller edits the directory object itself. Database
// failures throw Archive::archive_exception. An iterator walks the entries by ascending number
// with the objects they name.

#include "archive/Archive.h"
#include "archive/DirectoryBase.h"

#include <cmath>
#include <limits>

template<class T, Archive::ArrayId N> class Directory : public DirectoryBase
{
public:
    using ObjectType = T;
    static constexpr Archive::ArrayId arrayId = N;

    // Stands on one entry of the by-number map with the object it names, as committed or as the
    // calling thread's open transaction sees it (empty when the slot holds no T); at the end it
    // holds nothing. The directory must outlive it. Two iterators are equal when they stand on
    // the same entry.
    class iterator
    {
    public:
        iterator(const std::map<decimal, Archive::ObjectId> &map,
                 std::map<decimal, Archive::ObjectId>::const_iterator position, Archive::DatabaseId databaseId,
                 bool pending)
            : m_map(&map), m_position(position), m_databaseId(databaseId), m_pending(pending)
        {
            load();
        }

        const T *object() const { return m_object.template as<T>(); }
        const Archive::ConstObjectPtr &handle() const { return m_object; }
        decimal number() const { return m_position->first; }
        bool atEnd() const { return m_position == m_map->end(); }

        iterator &operator++()
        {
            ++m_position;
            load();
            return *this;
        }
        bool operator==(const iterator &other) const { return m_position == other.m_position; }
        bool operator!=(const iterator &other) const { return !(*this == other); }

    private:
        void load()
        {
            m_object.reset();
            if (atEnd())
                return;
            m_object = m_pending ? Archive::getPendingObject(N, m_position->second, m_databaseId)
                                 : Archive::getObject(N, m_position->second, m_databaseId);
            if (!m_object.template as<T>())
                m_object.reset();
        }

        const std::map<decimal, Archive::ObjectId> *m_map;
        std::map<decimal, Archive::ObjectId>::const_iterator m_position;
        Archive::DatabaseId m_databaseId;
        bool m_pending;
        Archive::ConstObjectPtr m_object;
    };

    iterator begin(Archive::DatabaseId databaseId, bool pending = false) const
    {
        return iterator(m_byNumber, m_byNumber.begin(), databaseId, pending);
    }
    iterator end(Archive::DatabaseId databaseId) const
    {
        return iterator(m_byNumber, m_byNumber.end(), databaseId, false);
    }
    // The entry of exactly that number; the end when none (or the number is not finite).
    iterator find(decimal number, Archive::DatabaseId databaseId, bool pending = false) const
    {
        return iterator(m_byNumber, findNumber(number), databaseId, pending);
    }

    // Files the new object under the next free id of array N and enters number <-> id. A number
    // of +infinity stands for the lowest free whole number (1, 2, 3 ...). Returns the number used
    // and writes the id into objectId. Code DirectoryNumberAlreadyUsed (28), and nothing changed,
    // when the number is taken or is not finite (NaN, -infinity); a full array throws from
    // Archive::addObject.
    decimal add(const Archive::ObjectPtr &object, Archive::ObjectId &objectId, Archive::DatabaseId databaseId,
                decimal number)
    {
        objectId = Archive::INVALID_OBJECT;
        return addAs(object, objectId, databaseId, number);
    }

    // The same under the id requested in objectId (INVALID_OBJECT: the next free one), for
    // objects that share their id with a companion object of another array.
    decimal addAs(const Archive::ObjectPtr &object, Archive::ObjectId &objectId, Archive::DatabaseId databaseId,
                  decimal number)
    {
        if (number == std::numeric_limits<decimal>::infinity())
            number = lowestFreeWholeNumber();
        if (!std::isfinite(number) || objectIdOf(number) != Archive::INVALID_OBJECT)
            throw Archive::archive_exception(Archive::DirectoryNumberAlreadyUsed, databaseId, N,
                                             Archive::INVALID_OBJECT);
        Archive::addObject(N, objectId, object, databaseId);
        enter(number, objectId);
        return number;
    }

    // Files the entry of `from` under `to`. Code DirectoryNumberNotUsed (31) when no entry has
    // `from`, DirectoryNumberAlreadyUsedAgain (30) when one has `to` or `to` is not finite;
    // nothing changes then.
    void renumber(decimal from, decimal to, Archive::DatabaseId databaseId)
    {
        const Archive::ObjectId id = objectIdOf(from);
        if (id == Archive::INVALID_OBJECT)
            throw Archive::archive_exception(Archive::DirectoryNumberNotUsed, databaseId, N, Archive::INVALID_OBJECT);
        if (!std::isfinite(to) || objectIdOf(to) != Archive::INVALID_OBJECT)
            throw Archive::archive_exception(Archive::DirectoryNumberAlreadyUsedAgain, databaseId, N, id);
        eraseNumber(from);
        enter(to, id);
    }

    // The lowest whole number from 1 up that has no entry.
    decimal lowestFreeWholeNumber() const
    {
        decimal number = 1;
        while (objectIdOf(number) != Archive::INVALID_OBJECT)
            number += 1;
        return number;
    }

    // Finds the entry with that number, removes the committed object it names from array N and
    // erases the number in both directions. Returns the removed object (with its ids, as
    // Archive::restoreObject needs it); an empty reference, and nothing changed, when no entry
    // has the number.
    Archive::ConstObjectPtr removeByNumber(Archive::DatabaseId databaseId, decimal number)
    {
        const Archive::ObjectId id = objectIdOf(number);
        if (id == Archive::INVALID_OBJECT)
            return Archive::ConstObjectPtr();
        Archive::ConstObjectPtr removed = Archive::getObject(N, id, databaseId);
        Archive::removeObject(N, removed, databaseId);
        eraseNumber(number);
        return removed;
    }

    // Restores the removed object into array N under its old id and enters number <-> id. Code
    // DirectoryRestoredInvalidObject (29), and nothing changed, when the reference is empty or the
    // number or the id already has an entry, or the number is not finite.
    void insertRestored(const Archive::ConstObjectPtr &removed, Archive::DatabaseId databaseId, decimal number)
    {
        if (!removed || !std::isfinite(number) || objectIdOf(number) != Archive::INVALID_OBJECT ||
            numberOf(removed.id()))
            throw Archive::archive_exception(Archive::DirectoryRestoredInvalidObject, databaseId, N,
                                             removed ? removed.id() : Archive::INVALID_OBJECT);
        Archive::restoreObject(N, removed, databaseId);
        enter(number, removed.id());
    }
};
