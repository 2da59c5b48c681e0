#pragma once
// The model of the side panel's column of property widgets: the ids of the open widgets in display
// order, the ids the user pinned, and the rules by which clicks and selection changes open, close
// and re-activate widgets. It knows nothing of the widgets: the side panel builds its column from
// `changed` and brings a widget forward on `activated`.
//
// Every change runs in a batch (a ScopeLock on the list); the outermost release compares the ids
// with those at the first lock and emits `changed` once when they differ in content or order.
// Callers may hold their own lock around several calls to get one signal.
//
// Selection flags: bits 0-1 the mode (0 or 2 close the given open ids; 1 open the closed ones and
// activate the open ones; 3 toggle: 1 when any given id is closed, else 0); bit 2 (4) first closes
// every unpinned id. Id 0 is none and is skipped. Created by the tool set; main thread only.

#include "appengine/selection/PropertyId.h"

#include "os/threads/ScopeLockable.h"

#include <QList>
#include <QMetaType>
#include <QObject>

#include <unordered_set>

class QAction;
class StateMachine;

using PropertyWidgetIdList = QList<PropertyId>;

class PropertyWidgetList : public QObject, public ScopeLockable
{
    Q_OBJECT

public:
    // Ids of the settings widgets the three actions open.
    static constexpr PropertyId LiveControlId = 23;
    static constexpr PropertyId FailoverId = 25;
    static constexpr PropertyId NetworkId = 30;

    static QAction *showNetworkSettingsAction;
    static QAction *showFailoverSettingsAction;
    static QAction *showControlSettingsAction;

    // The machine receives the cancel event of the three actions; it may be null.
    explicit PropertyWidgetList(StateMachine *stateMachine, QObject *parent = nullptr);
    ~PropertyWidgetList() override;

    // Ids 7 to 21, 23, 25, 30 and 31.
    static bool isPinnable(PropertyId id);

    const PropertyWidgetIdList &ids() const { return m_ids; }
    bool contains(PropertyId id) const { return m_ids.contains(id); }
    bool isPinned(PropertyId id) const { return m_pinned.count(id) != 0; }

    void add(PropertyId id);
    // Also unpins it; an id that is not open changes nothing.
    void remove(PropertyId id);
    void closeUnpinned();
    // No batch and no signal; the id need not be open.
    void setPinned(PropertyId id, bool pinned);
    void clearPins();
    // Drops every pin and closes everything.
    void reset();

    void selectOne(PropertyId id, uint flags);
    void select(const PropertyWidgetIdList &ids, uint flags);

    void retranslate();

signals:
    void changed(const PropertyWidgetIdList &oldIds, const PropertyWidgetIdList &newIds);
    void activated(PropertyId id);

protected:
    void onAcquired() override;
    void onReleased() override;

private:
    void showSettings(PropertyId id);

    PropertyWidgetIdList m_ids;
    PropertyWidgetIdList m_snapshot;
    std::unordered_set<PropertyId> m_pinned;
    StateMachine *m_stateMachine;
};

Q_DECLARE_METATYPE(PropertyWidgetIdList)
