/*
 * Holds one store of notifications for the whole process, a separate set of hidden ids, and two
 * kinds of observers: plain listeners and transponders. Posting, removing and hiding change the
 * state first and then signal, while clearAll signals first and empties afterwards. A hidden
 * notification stays stored and can be updated, but posting or removing it is silent; to
 * observers, hiding looks like a removal and showing again like an addition.
 */
#include "appengine/notifications/NotificationController.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace {

// The id identifies a listener for good, whereas its position in the vector shifts when others are
// removed.
struct ListenerEntry
{
    int id;
    NotificationController::Listener listener;
    void *context;
};

// The hidden ids are kept apart from the store, so an id can be hidden before anything is posted
// under it and stays hidden after its notification is removed.
struct ControllerData
{
    std::map<NotificationId, std::shared_ptr<Notification>> store;
    std::set<NotificationId> hidden;
    std::vector<ListenerEntry> listeners;
    int nextListenerId = 0;
    TransponderList transponders;
    QIcon icons[3];
};

ControllerData &data()
{
    // Constructed on first use, so it is ready even for a caller that runs during static
    // initialisation.
    static ControllerData controller;
    return controller;
}

} // namespace

// A null filter accepts any id, and mask 7 has bits 0, 1 and 2 set, so signal types with the
// values 0 to 2 pass.
NotificationController::Transponder::Transponder(Listener listener, void *context)
    : Transponder(NotificationId(), 7, std::move(listener), context)
{ }

NotificationController::Transponder::Transponder(const NotificationId &filter, uint typeMask, Listener listener,
                                                 void *context)
    : m_filter(filter), m_typeMask(typeMask), m_listener(std::move(listener)), m_context(context)
{
    attach(data().transponders);
}

NotificationController::Transponder::~Transponder()
{
    // Detaching here happens while the filter and the listener still exist; they are destroyed
    // only after this body ends.
    detach();
}

void NotificationController::Transponder::receive(const ::Transponder::Signal &signal)
{
    // The cast yields null for a signal of another class, which is then ignored.
    const auto *notificationSignal = dynamic_cast<const NotificationController::Signal *>(&signal);
    if (!notificationSignal || !m_listener)
        return;
    if (!m_filter.isNull() && m_filter != notificationSignal->id)
        return;
    // The type's value selects the bit: a mask of 5 lets types 0 and 2 through and stops type 1.
    if (!(m_typeMask & (1u << notificationSignal->type)))
        return;
    m_listener(notificationSignal->id, notificationSignal->type, m_context);
}

NotificationId NotificationController::createId()
{
    return QUuid::createUuid();
}

// Listeners are called first, in order of registration, and the transponders after them. A
// listener added during the walk is not in the id list and misses this signal.
void NotificationController::notify(const NotificationId &id, SignalType type)
{
    // A listener may add or remove listeners: walk the ids registered now and skip those gone.
    ControllerData &controller = data();
    std::vector<int> ids;
    ids.reserve(controller.listeners.size());
    for (const ListenerEntry &entry : controller.listeners)
        ids.push_back(entry.id);
    for (int listenerId : ids) {
        const auto found = std::find_if(controller.listeners.begin(), controller.listeners.end(),
                                        [listenerId](const ListenerEntry &entry) { return entry.id == listenerId; });
        if (found == controller.listeners.end())
            continue;
        // Works on a copy, because the call may add or remove listeners and so move or destroy the
        // entry in the vector while its function is still running.
        const ListenerEntry entry = *found;
        entry.listener(id, type, entry.context);
    }
    controller.transponders.notify(Signal(id, type));
}

NotificationId NotificationController::post(const Notification &notification, const NotificationId &id)
{
    const NotificationId used = id.isNull() ? createId() : id;
    ControllerData &controller = data();
    const bool hidden = controller.hidden.count(used) != 0;
    const auto found = controller.store.find(used);
    // A known id has its contents overwritten in place, so holders of the shared pointer see the
    // new contents as well.
    if (found != controller.store.end()) {
        *found->second = notification;
        if (!hidden)
            notify(used, Changed);
    } else {
        controller.store.emplace(used, std::make_shared<Notification>(notification));
        if (!hidden)
            notify(used, Added);
    }
    return used;
}

// A null id removes everything. The ids are collected first, since erasing and the listeners' own
// calls change the map during the loop.
void NotificationController::remove(const NotificationId &id)
{
    ControllerData &controller = data();
    std::vector<NotificationId> ids;
    if (id.isNull()) {
        for (const auto &entry : controller.store)
            ids.push_back(entry.first);
    } else {
        ids.push_back(id);
    }
    for (const NotificationId &removed : ids) {
        // Erasing nothing means the id was unknown or a listener has already removed it, so no
        // signal is sent. For a real removal, the notification can no longer be fetched when
        // listeners hear of it.
        if (controller.store.erase(removed) == 0)
            continue;
        if (!controller.hidden.count(removed))
            notify(removed, Removed);
    }
}

bool NotificationController::contains(const NotificationId &id)
{
    return data().store.count(id) != 0;
}

bool NotificationController::isHidden(const NotificationId &id)
{
    return data().hidden.count(id) != 0;
}

void NotificationController::setHidden(const NotificationId &id, bool hidden)
{
    ControllerData &controller = data();
    if (isHidden(id) == hidden)
        return;
    if (hidden)
        controller.hidden.insert(id);
    else
        controller.hidden.erase(id);
    // An id without a stored notification only changes its hidden state; a later post under it
    // follows that state.
    if (contains(id))
        notify(id, hidden ? Removed : Added);
}

// Null for an unknown id. The shared pointer keeps the notification alive for its holder even
// after it is removed from the store.
std::shared_ptr<Notification> NotificationController::notification(const NotificationId &id)
{
    const auto &store = data().store;
    const auto found = store.find(id);
    return found == store.end() ? nullptr : found->second;
}

void NotificationController::clearAll()
{
    ControllerData &controller = data();
    std::vector<NotificationId> ids;
    for (const auto &entry : controller.store)
        ids.push_back(entry.first);
    // The store is still filled at this point, so a listener can look up the notification it is
    // told about. Listeners, transponders and icons survive the clearing.
    for (const NotificationId &id : ids)
        notify(id, Removed);
    controller.store.clear();
    controller.hidden.clear();
}

int NotificationController::addListener(Listener listener, void *context)
{
    ControllerData &controller = data();
    // Ids count up from 0 and are not reused after a removal, so 0 is a valid id.
    const int id = controller.nextListenerId++;
    controller.listeners.push_back({id, std::move(listener), context});
    return id;
}

void NotificationController::removeListener(int listenerId)
{
    auto &listeners = data().listeners;
    listeners.erase(std::remove_if(listeners.begin(), listeners.end(),
                                   [listenerId](const ListenerEntry &entry) { return entry.id == listenerId; }),
                    listeners.end());
}

QIcon NotificationController::icon(int level)
{
    // Levels 1 to 3 map to indexes 0 to 2, so a Warning, level 2, reads the second icon; other
    // levels give a null icon.
    if (level < 1 || level > 3)
        return QIcon();
    return data().icons[level - 1];
}

void NotificationController::setIcon(int level, const QIcon &icon)
{
    if (level < 1 || level > 3)
        return;
    data().icons[level - 1] = icon;
}
