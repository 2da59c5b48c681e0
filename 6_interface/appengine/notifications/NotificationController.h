#pragma once
// The application-wide store of on-screen notifications, kept by id: any part of the application
// posts, updates, hides and removes them; listener functions and transponders (filtered by id and
// signal type) hear of every addition, change and removal. Hidden ids (the user asked not to see
// them again) are stored silently and kept, with or without a notification, until `clearAll`.
// Separate from the event notifications of the notifications system (logging and e-mail).
//
// No instance: the operations are static over process-wide data. Main thread only; the
// transponder list guards its attachments with its own lock.

#include "appengine/notifications/Notification.h"
#include "os/threads/Transponder.h"

#include <QIcon>

#include <functional>
#include <memory>

class NotificationTicker;

class NotificationController
{
public:
    enum SignalType : int {
        Added = 0,
        Changed = 1,
        Removed = 2,
    };
    using Listener = std::function<void(const NotificationId &id, SignalType type, void *context)>;
    using Ticker = NotificationTicker;

    // What the transponders receive.
    class Signal : public ::Transponder::Signal
    {
    public:
        Signal(const NotificationId &signalId, SignalType signalType) : id(signalId), type(signalType) { }
        NotificationId id;
        SignalType type;
    };

    // Attached to the controller while it lives. Calls its listener for the signals of its filter id
    // (null: every id) whose type bit is set in its mask (7: all).
    class Transponder : public ::Transponder
    {
    public:
        Transponder(Listener listener, void *context);
        Transponder(const NotificationId &filter, uint typeMask, Listener listener, void *context);
        ~Transponder() override;

        void receive(const ::Transponder::Signal &signal) override;

    private:
        NotificationId m_filter;
        uint m_typeMask;
        Listener m_listener;
        void *m_context;
    };

    NotificationController() = delete;

    static NotificationId createId();

    // Stores a copy under the id (a null id gets a new one) or updates the stored record in
    // place; signals added or changed unless the id is hidden. Returns the id used.
    static NotificationId post(const Notification &notification, const NotificationId &id = NotificationId());
    // Erases the notification, then signals removed unless the id is hidden. A null id removes
    // every notification in id order.
    static void remove(const NotificationId &id);
    static bool contains(const NotificationId &id);
    static bool isHidden(const NotificationId &id);
    // Hiding a stored notification signals removed, unhiding it signals added.
    static void setHidden(const NotificationId &id, bool hidden);
    // The stored record, shared (later updates show through it); null when absent.
    static std::shared_ptr<Notification> notification(const NotificationId &id);
    // Signals removed for every notification, hidden ones included, then forgets them all and
    // every hidden id.
    static void clearAll();

    // Listeners are called in registration order, before the transponders.
    static int addListener(Listener listener, void *context);
    static void removeListener(int listenerId);

    // The default icon of level 1, 2 or 3; empty for other levels, which setIcon ignores.
    static QIcon icon(int level);
    static void setIcon(int level, const QIcon &icon);

private:
    static void notify(const NotificationId &id, SignalType type);
};
