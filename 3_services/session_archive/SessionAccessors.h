#pragma once
// The typed write access through which a component edits its objects of the session archive
// without touching the database: a write accessor opens a transaction of the calling thread on
// the archive, and the transaction adds, removes and modifies objects of one type T in T's array,
// then commits them together. A transaction destroyed without a commit drops its edits.
//
// The typed read access follows the array instead: a read accessor calls its subscribed functions
// with every commit's changes of T's array, on the committing thread, and reads committed objects.
// Destroying it ends the subscriptions.
//
// These are the interfaces; ArchiveInterface::WriteAccessor is the plain implementation over an
// archive edit transaction, ArchiveInterface::ReadAccessor the one over an array transponder. Failures of the object
// database (Archive::archive_exception) pass through; a missing object is reported by the result of modify, never
// thrown. One thread per transaction.

#include "session_archive/SessionArchive.h"
#include "session_archive/SessionFixtureLibraryData.h"
#include "session_archive/SessionNotificationEventData.h"
#include "session_archive/SessionNotificationsSettings.h"

#include "archive/Archive.h"
#include "archive/ArrayChange.h"
#include "archive/ArrayTransponder.h"
#include "archive/EditTransaction.h"
#include "archive/ObjectIterator.h"
#include "os/util/Bitvector.h"

#include <functional>
#include <memory>
#include <vector>

namespace DatabaseWrapper {

// The array each session type lives in.
template<class T> constexpr Archive::ArrayId sessionArrayOf();
template<> constexpr Archive::ArrayId sessionArrayOf<SessionFixtureLibraryData>()
{
    return SessionArchive::Detail::fixtureLibraryArray;
}
template<> constexpr Archive::ArrayId sessionArrayOf<SessionNotificationEventData>()
{
    return SessionArchive::Detail::notificationEventsArray;
}
template<> constexpr Archive::ArrayId sessionArrayOf<SessionNotificationsSettings>()
{
    return SessionArchive::Detail::notificationSettingsArray;
}

template<class T> class SessionTransaction
{
public:
    using Modifier = std::function<void(const Archive::ObjectId &id, T &object)>;
    // Results of modify and modifyAll.
    enum Result { Modified = 0, NotFound = 1 };

    virtual ~SessionTransaction() = default;
    // Moves the object into the archive under the next free id, which it returns.
    virtual Archive::ObjectId add(T &&object) = 0;
    // Removes the committed object of that id; nothing when there is none.
    virtual void remove(Archive::ObjectId id) = 0;
    // Runs the function on the transaction's writable copy of the object; NotFound, with nothing
    // run, when no T is stored under the id or it was removed in this transaction.
    virtual int modify(Archive::ObjectId id, const Modifier &modifier) = 0;
    // modify for every set bit, lowest first; NotFound when any of them was.
    virtual int modifyAll(const Bitvector &ids, const Modifier &modifier) = 0;
    // At most once.
    virtual void commit() = 0;
};

template<class T> class WriteAccessorInterface
{
public:
    virtual ~WriteAccessorInterface() = default;
    virtual std::unique_ptr<SessionTransaction<T>> beginTransaction() = 0;
};

template<class T> class ReadAccessorInterface
{
public:
    using Subscriber = std::function<void(const Archive::ArrayChange<T> &changes)>;

    virtual ~ReadAccessorInterface() = default;
    // Appends the function to those called with each change of T's array, in subscription order.
    virtual void subscribe(Subscriber subscriber) = 0;
    // The committed object of that id, null when there is none or it is of another class.
    virtual std::shared_ptr<const T> object(Archive::ObjectId id) const = 0;
    // The ids of the committed objects of type T, as 65535 bits (ids 0 to 65534).
    virtual Bitvector ids() const = 0;
};

namespace ArchiveInterface {

template<class T> class Transaction : public SessionTransaction<T>
{
public:
    using typename SessionTransaction<T>::Modifier;

    explicit Transaction(Archive::DatabaseId databaseId)
        : m_databaseId(databaseId), m_editTransaction(std::make_unique<Archive::EditTransaction>(databaseId))
    { }

    Archive::ObjectId add(T &&object) override
    {
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(sessionArrayOf<T>(), id, Archive::ObjectPtr(std::make_shared<T>(std::move(object))),
                           m_databaseId);
        return id;
    }
    void remove(Archive::ObjectId id) override
    {
        // An id that names no committed object has nothing to remove (as modify reports it).
        Archive::ConstObjectPtr committed = Archive::getObject(sessionArrayOf<T>(), id, m_databaseId);
        if (!committed)
            return;
        Archive::removeObject(sessionArrayOf<T>(), committed, m_databaseId);
    }
    int modify(Archive::ObjectId id, const Modifier &modifier) override
    {
        if (!Archive::getPendingObject(sessionArrayOf<T>(), id, m_databaseId))
            return SessionTransaction<T>::NotFound;
        Archive::ObjectPtr object = Archive::editObject(sessionArrayOf<T>(), id, m_databaseId);
        T *typed = object ? object.template as<T>() : nullptr;
        if (!typed)
            return SessionTransaction<T>::NotFound;
        modifier(id, *typed);
        return SessionTransaction<T>::Modified;
    }
    int modifyAll(const Bitvector &ids, const Modifier &modifier) override
    {
        int result = SessionTransaction<T>::Modified;
        for (size_t id = ids.find_first(); id != Bitvector::npos; id = ids.find_next(id)) {
            if (modify(Archive::ObjectId(id), modifier) != SessionTransaction<T>::Modified)
                result = SessionTransaction<T>::NotFound;
        }
        return result;
    }
    void commit() override
    {
        if (!m_editTransaction)
            return;
        // A commit that throws leaves the transaction to be aborted by the destructor.
        m_editTransaction->commit();
        m_editTransaction.reset();
    }

private:
    Archive::DatabaseId m_databaseId;
    std::unique_ptr<Archive::EditTransaction> m_editTransaction;
};

template<class T> class WriteAccessor : public WriteAccessorInterface<T>
{
public:
    explicit WriteAccessor(Archive::DatabaseId databaseId = SessionArchive::Detail::databaseId)
        : m_databaseId(databaseId)
    { }
    std::unique_ptr<SessionTransaction<T>> beginTransaction() override
    {
        return std::make_unique<Transaction<T>>(m_databaseId);
    }

private:
    Archive::DatabaseId m_databaseId;
};

template<class T> class ReadAccessor : public ReadAccessorInterface<T>
{
public:
    using typename ReadAccessorInterface<T>::Subscriber;

    explicit ReadAccessor(Archive::DatabaseId databaseId = SessionArchive::Detail::databaseId)
        : m_databaseId(databaseId)
    { }
    ~ReadAccessor() override
    {
        // Detached first, so that no delivery reaches the subscribers while they go.
        m_transponder.reset();
    }
    ReadAccessor(const ReadAccessor &) = delete;
    ReadAccessor &operator=(const ReadAccessor &) = delete;

    // The array transponder is created at the first subscription; throws the database's
    // exception when the archive is missing.
    void subscribe(Subscriber subscriber) override
    {
        m_subscribers.push_back(std::move(subscriber));
        if (!m_transponder) {
            m_transponder = std::make_unique<Archive::ArrayTransponder>(sessionArrayOf<T>(), m_databaseId);
            m_transponder->setCallback(&ReadAccessor::deliver, this);
        }
    }
    std::shared_ptr<const T> object(Archive::ObjectId id) const override
    {
        return Archive::getObject(sessionArrayOf<T>(), id, m_databaseId).template shareAs<T>();
    }
    Bitvector ids() const override
    {
        Bitvector ids(idBits);
        Archive::ObjectIterator<T> it(Archive::ConstArrayIterator::committed(sessionArrayOf<T>(), m_databaseId));
        while (it.next()) {
            if (it.id() < idBits)
                ids.set(it.id());
        }
        return ids;
    }

    static constexpr size_t idBits = 65535;

private:
    static void deliver(void *self, const Archive::ArrayChangeSignal &signal)
    {
        if (!signal.changes)
            return;
        const auto changes = Archive::ArrayChange<T>::fromChangeSet(*signal.changes);
        // A subscriber may subscribe again while it is called: walk by index.
        auto &subscribers = static_cast<ReadAccessor *>(self)->m_subscribers;
        for (size_t i = 0; i < subscribers.size(); ++i)
            subscribers[i](changes);
    }

    Archive::DatabaseId m_databaseId;
    std::vector<Subscriber> m_subscribers;
    std::unique_ptr<Archive::ArrayTransponder> m_transponder;
};

} // namespace ArchiveInterface
} // namespace DatabaseWrapper
