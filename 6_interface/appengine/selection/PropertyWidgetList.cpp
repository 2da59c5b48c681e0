/*
 * Opens, closes and re-activates property ids by bit-coded rules and reports the net result of
 * each batch. Every change of the open ids runs under a ScopeLock: onAcquired() copies the ids and
 * onReleased() compares them with that copy. selectOne() and select() decode the flags and build
 * on add(), remove() and closeUnpinned(), whose own locks nest inside theirs. The three static
 * actions skip the flags and go through showSettings().
 */
#include "appengine/selection/PropertyWidgetList.h"

#include "appengine/state/StateMachine.h"

#include <QAction>
#include <QCoreApplication>

QAction *PropertyWidgetList::showNetworkSettingsAction = nullptr;
QAction *PropertyWidgetList::showFailoverSettingsAction = nullptr;
QAction *PropertyWidgetList::showControlSettingsAction = nullptr;

namespace {

constexpr uint ModeMask = 3;
constexpr uint OpenMode = 1;
constexpr uint ToggleMode = 3;
constexpr uint CloseUnpinnedFirst = 4;

} // namespace

PropertyWidgetList::PropertyWidgetList(StateMachine *stateMachine, QObject *parent)
    : QObject(parent), m_stateMachine(stateMachine)
{
    // The registered names must match the spelling in the signal signatures, or queued connections
    // cannot find the types.
    qRegisterMetaType<PropertyWidgetIdList>("PropertyWidgetIdList");
    qRegisterMetaType<PropertyId>("PropertyId");
    showNetworkSettingsAction = new QAction(this);
    connect(showNetworkSettingsAction, &QAction::triggered, this, [this] { showSettings(NetworkId); });
    showFailoverSettingsAction = new QAction(this);
    connect(showFailoverSettingsAction, &QAction::triggered, this, [this] { showSettings(FailoverId); });
    showControlSettingsAction = new QAction(this);
    connect(showControlSettingsAction, &QAction::triggered, this, [this] { showSettings(LiveControlId); });
    retranslate();
}

PropertyWidgetList::~PropertyWidgetList()
{
    for (QAction **action : {&showNetworkSettingsAction, &showFailoverSettingsAction, &showControlSettingsAction}) {
        // A list created later overwrites these statics, so only actions that are children of this
        // list are set to null.
        if (*action && (*action)->parent() == this)
            *action = nullptr;
    }
}

bool PropertyWidgetList::isPinnable(PropertyId id)
{
    // The range test comes first because shifting by a negative count or by 32 and more is
    // undefined. Id 23 finds its bit set, id 22 finds a 0.
    return id >= 0 && id < 32 && (0xC2BFFF80u >> id & 1u) != 0;
}

void PropertyWidgetList::add(PropertyId id)
{
    ScopeLock batch(*this);
    if (!m_ids.contains(id))
        m_ids.append(id);
}

void PropertyWidgetList::remove(PropertyId id)
{
    ScopeLock batch(*this);
    m_ids.removeOne(id);
    m_pinned.erase(id);
}

void PropertyWidgetList::closeUnpinned()
{
    ScopeLock batch(*this);
    PropertyWidgetIdList kept;
    for (PropertyId id : qAsConst(m_ids)) {
        if (isPinned(id))
            kept.append(id);
    }
    m_ids = kept;
}

void PropertyWidgetList::setPinned(PropertyId id, bool pinned)
{
    if (pinned)
        m_pinned.insert(id);
    else
        m_pinned.erase(id);
}

void PropertyWidgetList::clearPins()
{
    m_pinned.clear();
}

void PropertyWidgetList::reset()
{
    // Pins go first, since closeUnpinned() would otherwise keep the pinned ids open.
    clearPins();
    closeUnpinned();
}

void PropertyWidgetList::selectOne(PropertyId id, uint flags)
{
    if (id == 0)
        return;
    ScopeLock batch(*this);
    // A closed id opens whatever the mode, and only then are the unpinned ids closed; a call for
    // an open id leaves the others alone.
    if (!contains(id)) {
        if (flags & CloseUnpinnedFirst)
            closeUnpinned();
        add(id);
    } else if ((flags & ModeMask) == OpenMode) {
        emit activated(id);
    } else {
        remove(id);
    }
}

void PropertyWidgetList::select(const PropertyWidgetIdList &ids, uint flags)
{
    ScopeLock batch(*this);
    if (flags & CloseUnpinnedFirst)
        closeUnpinned();
    uint mode = flags & ModeMask;
    // The closing above has already run, so an unpinned id counts as closed here. With 2 and a
    // pinned 7 open, ids 2 and 7 with flags 7 close 2, switch to open mode, append 2 and activate
    // 7, leaving 7, 2.
    if (mode == ToggleMode) {
        for (PropertyId id : ids) {
            if (id != 0 && !contains(id)) {
                mode = OpenMode;
                break;
            }
        }
    }
    for (PropertyId id : ids) {
        if (id == 0)
            continue;
        if (contains(id)) {
            if (mode == OpenMode)
                emit activated(id);
            else
                remove(id);
        } else if (mode == OpenMode) {
            add(id);
        }
    }
}

void PropertyWidgetList::retranslate()
{
    const auto apply = [](QAction *action, const char *text) {
        const QString translated = QCoreApplication::translate("PropertyWidgetList", text);
        action->setText(translated);
        action->setToolTip(translated);
    };
    apply(showNetworkSettingsAction, "Show Network Settings");
    apply(showFailoverSettingsAction, "Show Failover Settings");
    apply(showControlSettingsAction, "Show Control Settings");
}

void PropertyWidgetList::onAcquired()
{
    m_snapshot = m_ids;
}

void PropertyWidgetList::onReleased()
{
    // Swapping into a local leaves m_snapshot free for a batch that a receiver of the signal
    // starts.
    PropertyWidgetIdList oldIds;
    oldIds.swap(m_snapshot);
    if (oldIds != m_ids)
        emit changed(oldIds, m_ids);
}

void PropertyWidgetList::showSettings(PropertyId id)
{
    if (m_stateMachine)
        m_stateMachine->post(StateMachine::cancelTaskEvent);
    closeUnpinned();
    add(id);
}
