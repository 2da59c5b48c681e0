#pragma once
// A small observer mechanism: a TransponderList holds the transponders attached to one source
// and delivers a signal to each of them synchronously, on the thread that raises it.

#include "os/threads/RecursiveMutex.h"

#include <atomic>
#include <cstddef>
#include <set>
#include <vector>

class TransponderList;

class Transponder
{
public:
    // Base of every delivered value; receivers dynamic_cast to the signal they understand.
    class Signal
    {
    public:
        virtual ~Signal() = default;
    };

    Transponder() = default;
    Transponder(const Transponder &) = delete;
    Transponder &operator=(const Transponder &) = delete;
    // Destroying a transponder detaches it. When its list may deliver on another thread, the
    // derived class must detach in its own destructor: by the time this one runs, the derived
    // part is gone while a delivery could still be calling it.
    virtual ~Transponder();

    virtual void receive(const Signal &signal);

    void attach(TransponderList &list);
    void detach();
    TransponderList *list() const { return m_list; }

private:
    TransponderList *m_list = nullptr;
};

// Delivery runs with the list locked on the delivering thread: a receiver may add, remove,
// attach or detach on the same list (itself or any other transponder of it) and may notify the
// list again; other threads that attach or detach meanwhile wait until the delivery is over.
// The owner must detach every transponder before the list is destroyed.
class TransponderList
{
public:
    TransponderList() = default;
    TransponderList(const TransponderList &other);
    TransponderList &operator=(const TransponderList &other);
    ~TransponderList() = default;

    void add(Transponder *transponder);
    void remove(Transponder *transponder);
    // Calls receive on every attached transponder in address order. An exception from a
    // receiver propagates; the transponders after it get nothing.
    void notify(const Transponder::Signal &signal);
    // The number attached, read without the list's lock: a thread that holds a lock a receiver
    // takes (a database's read lock while it commits) may ask it while another thread delivers,
    // where taking the list's lock would close a cycle with the receiver.
    size_t size() const { return m_count.load(std::memory_order_acquire); }
    bool contains(Transponder *transponder) const;

private:
    using Set = std::set<Transponder *>;

    mutable RecursiveMutex m_mutex;
    Set m_transponders;
    // The size of m_transponders, written under m_mutex.
    std::atomic<size_t> m_count{0};
    // The "next" position of every delivery in progress (nested on the delivering thread), kept
    // valid when a receiver detaches the transponder a walk was about to call.
    std::vector<Set::iterator *> m_walks;
};
