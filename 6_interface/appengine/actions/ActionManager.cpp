/*
 * Keeps the actions offered for the objects on the canvas and shows the context menu that fits the
 * object clicked. A fixed set of actions is made once in the constructor, while one action per
 * group follows the group array of the archive through the change handler. execContextMenu() picks
 * a builder by the target's array, shows the menu and blocks until it closes; the target stays
 * stored meanwhile for whoever handles the chosen action. Menus are built anew for each request
 * from the committed archive and the current selection, and they borrow the long-lived actions
 * without owning them. Since exec() runs a nested event loop, a second request can arrive while
 * the first is still on the stack, and the code has to allow for it.
 */
#include "appengine/actions/ActionManager.h"

#include "appengine/actions/ContextMenuActions.h"
#include "appengine/selection/ZentavoSelectionManager.h"

#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/IconFiles.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ConstArrayIterator.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QPixmap>
#include <QPointer>

namespace {

ActionManager *managerInstance = nullptr;

// The texts are empty and never null where there is none, because the constructor looks at their
// first character without a check.
struct FixedAction
{
    int id;
    const char *icon16;
    const char *icon22;
    const char *shortcut;
    bool checkable;
    bool enabled;
};

// Ids 1 to 12 in order; icons and shortcuts empty where the action has none.
const FixedAction fixedActions[] = {
    {ActionManager::CommitMirelAdjustments, ":/icons/done_16x16.png", ":/icons/done_22x22.png", "", false, true},
    {ActionManager::DiscardMirelAdjustments, ":/icons/cancel_16x16.png", ":/icons/cancel_22x22.png", "", false, true},
    {ActionManager::CopyMirelSettings, "", "", "", false, true},
    {ActionManager::PasteMirelSettings, "", "", "", false, true},
    {ActionManager::ExportMirelSettings, "", "", "", false, true},
    {ActionManager::ImportMirelSettings, "", "", "", false, true},
    {ActionManager::GroupFixtures, ":/icons/group_16x16.png", ":/icons/group_22x22.png", "Ctrl+G", false, false},
    {ActionManager::Ungroup, ":/icons/ungroup_16x16.png", ":/icons/ungroup_22x22.png", "Ctrl+Shift+G", false, false},
    {ActionManager::RemoveFromGroup, "", "", "", false, true},
    {ActionManager::RotateSelection, "", ":/icons/rotate_selection_22x22.png", "Ctrl+Shift+R", true, false},
    {ActionManager::SendToBack, "", "", "", false, false},
    {ActionManager::Disassociate, "", ":/icons/disassociate_22x22.png", "", false, false},
};

// Adds a separator unless the menu is empty or already ends with one, so that an entry left out
// never leaves two separators in a row.
void addSeparator(QMenu *menu)
{
    // A separator may still end up last, when the entries after it are left out. It can never be
    // the only item, though, so a menu without actions is one without entries, which
    // execContextMenu() relies on.
    const QList<QAction *> actions = menu->actions();
    if (!actions.isEmpty() && !actions.last()->isSeparator())
        menu->addSeparator();
}

// The registered action of the entry, when there is one.
void addEntry(QMenu *menu, ContextMenuActions::Entry entry)
{
    // QWidget::addAction() does not take ownership, so deleting the menu leaves the action to its
    // owner.
    if (QAction *action = ContextMenuActions::action(entry))
        menu->addAction(action);
}

void addEntries(QMenu *menu, std::initializer_list<ContextMenuActions::Entry> entries)
{
    for (ContextMenuActions::Entry entry : entries)
        addEntry(menu, entry);
}

// Reads one object in its committed state and shares it, so the caller can keep it while the
// archive moves on. Callers must test for null, which is also the answer to INVALID_OBJECT, as for
// a fixture without a group.
template<class T> std::shared_ptr<const T> committed(Archive::ArrayId arrayId, Archive::ObjectId objectId)
{
    if (objectId == Archive::INVALID_OBJECT)
        return nullptr;
    return Archive::getObject(arrayId, objectId).shareAs<T>();
}

} // namespace

ActionManager::ActionManager(QObject *parent) : QObject(parent)
{
    m_contextMenuTarget.reset();
    for (const FixedAction &entry : fixedActions) {
        // The manager is the parent, so Qt deletes these actions together with it.
        auto *action = new QAction(this);
        QStringList icons;
        for (const char *file : {entry.icon16, entry.icon22})
            if (*file)
                icons << QString::fromLatin1(file);
        if (!icons.isEmpty())
            action->setIcon(iconFromFiles(icons));
        action->setCheckable(entry.checkable);
        if (*entry.shortcut)
            action->setShortcut(QKeySequence(QString::fromLatin1(entry.shortcut)));
        m_actions[entry.id] = action;
    }
    // Both calls look the actions up by id and use them unchecked, so they may come only after the
    // loop has filled the map.
    retranslate();
    setSelectionActionsEnabled(false);
}

// The menu goes before the group actions it may be showing. Group actions have no parent and are
// freed by their unique_ptr, whereas the fixed ones go as children of this object.
ActionManager::~ActionManager()
{
    delete m_currentMenu;
    m_groupActions.clear();
}

// The manager is made on the first call, and again on the first call after destroyInstance().
// There is no lock, so calls belong on the GUI thread, like everything else done with actions.
ActionManager *ActionManager::instance()
{
    if (!managerInstance)
        managerInstance = new ActionManager();
    return managerInstance;
}

// Clearing the pointer lets instance() make a new manager later. Pointers to the old one or to its
// actions are invalid from here on.
void ActionManager::destroyInstance()
{
    delete managerInstance;
    managerInstance = nullptr;
}

// Gives nullptr for an unknown id. It uses find() because operator[] would add an empty entry to
// the map.
QAction *ActionManager::action(int id) const
{
    const auto found = m_actions.find(id);
    return found == m_actions.end() ? nullptr : found->second;
}

// Gives nullptr for a group whose action has not been made yet; createAddToGroupMenu() then leaves
// that group out.
QAction *ActionManager::groupAction(unsigned groupId) const
{
    const auto found = m_groupActions.find(groupId);
    return found == m_groupActions.end() ? nullptr : found->second.get();
}

// Works in one direction only: false disables the five actions that depend on the selection, and
// true leaves each of them as it is.
void ActionManager::setSelectionActionsEnabled(bool enabled)
{
    if (enabled)
        return;
    for (int id : {GroupFixtures, Ungroup, RotateSelection, SendToBack, Disassociate})
        m_actions[id]->setEnabled(false);
}

void ActionManager::retranslate()
{
    // A null status tip means "leave it alone", which is why Ungroup and RotateSelection pass
    // QString(). The id must be one of the fixed actions, for the lookup is not checked.
    const auto set = [this](int id, const QString &text, const QString &toolTip, const QString &statusTip) {
        QAction *action = m_actions[id];
        action->setText(text);
        action->setToolTip(toolTip);
        if (!statusTip.isNull())
            action->setStatusTip(statusTip);
    };
    set(CommitMirelAdjustments, tr("Finish"), tr("Commit Adjustments and Finish"),
        tr("Commit Colour Adjustments and Exit"));
    set(DiscardMirelAdjustments, tr("Finish"), tr("Discard Adjustments and Finish"),
        tr("Discard Colour Adjustments and Exit"));
    const QString copyTip = tr("Read all adjustments from selected module to clipboard");
    set(CopyMirelSettings, tr("Copy MIREL colour settings"), copyTip, copyTip);
    const QString pasteTip = tr("Apply all adjustments from clipboard to selected modules");
    set(PasteMirelSettings, tr("Paste MIREL colour settings"), pasteTip, pasteTip);
    const QString exportTip = tr("Read all adjustments from selected module to file");
    set(ExportMirelSettings, tr("Export MIREL colour settings"), exportTip, exportTip);
    const QString importTip = tr("Apply all adjustments from file to selected modules");
    set(ImportMirelSettings, tr("Import MIREL colour settings"), importTip, importTip);
    set(GroupFixtures, tr("Group"), tr("Group"), tr("Create a new group from the selected fixtures"));
    m_actions[Ungroup]->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+G")));
    set(Ungroup, tr("Ungroup"), tr("Ungroup"), QString());
    set(RemoveFromGroup, tr("Remove From Group"), tr("Remove From Group"),
        tr("Remove the selected fixtures from their group"));
    set(RotateSelection, tr("Rotate Selection"), tr("Free rotation of selected fixtures"), QString());
    set(SendToBack, tr("Send To Back"), tr("Send To Back"), tr("Sends the selected fixtures to the back"));
    set(Disassociate, tr("Disassociate"), tr("Disassociate"), tr("Disassociate the fixture from a physical device"));
}

// Makes the group's action on first use and refreshes it afterwards. The QAction object stays the
// same, so a menu that is showing it takes on the new name and colour.
void ActionManager::updateGroupAction(const Group &group)
{
    const unsigned id = group.id();
    std::unique_ptr<QAction> &slot = m_groupActions[id];
    if (!slot) {
        slot = std::make_unique<QAction>();
        // QActionGroup::triggered hands over just the action, so the group's id travels in the
        // action's data.
        slot->setData(QVariant::fromValue<uint>(id));
    }
    const QString name = groupDisplayName(id);
    slot->setText(name);
    slot->setToolTip(name);
    // One pixmap serves all groups. The icon holds an implicitly shared copy, and filling the
    // pixmap for the next group detaches it, so icons made earlier keep their colour.
    if (!m_groupIconPixmap)
        m_groupIconPixmap = std::make_unique<QPixmap>(16, 16);
    m_groupIconPixmap->fill(group.colour);
    slot->setIcon(QIcon(*m_groupIconPixmap));
}

// Deleting a QAction also takes it out of any menu that shows it. An id without an action is no
// error.
void ActionManager::removeGroupAction(const Group &group)
{
    m_groupActions.erase(group.id());
}

// Adds or refreshes an action for each committed group but removes none. Actions of groups that
// are gone stay until removeGroupAction() or clearGroupActions() takes them away.
void ActionManager::rebuildGroupActions()
{
    auto groups = Archive::ConstArrayIterator::committed(GROUP_ARRAY_ID);
    while (groups.next())
        if (const Group *group = groups.object().as<Group>())
            updateGroupAction(*group);
}

void ActionManager::handleGroupArrayChange(const Archive::ArrayChangeSignal &change)
{
    if (!change.changes)
        return;
    for (const Archive::ArrayObjectChange &objectChange : *change.changes) {
        // A new object that is a group was added or changed, and both cases take the same path.
        // Without a new object the entry was deleted, and only the old object can still tell the
        // group's id.
        if (const Group *group = objectChange.newObject.as<Group>())
            updateGroupAction(*group);
        else if (!objectChange.newObject)
            if (const Group *previous = objectChange.oldObject.as<Group>())
                removeGroupAction(*previous);
    }
}

void ActionManager::clearGroupActions()
{
    m_groupActions.clear();
}

void ActionManager::execContextMenu(const ContextMenuTarget &target, const QPoint &screenPos)
{
    m_contextMenuTarget = target;

    // An earlier menu whose exec is still on the stack: close it now; its own call deletes it
    // once that exec has returned.
    if (m_currentMenu) {
        // The close is done directly below, so the signal is cut off first. The pointer is then
        // cleared so that the earlier call, once it resumes, can see that its menu was replaced.
        disconnect(this, &ActionManager::closeContextMenu, m_currentMenu, nullptr);
        m_currentMenu->close();
        m_currentMenu = nullptr;
    }

    QMenu *menu = nullptr;
    // The canvas and the MIREL module share one array and are told apart by their object id.
    // Fixtures, groups and panels are recognised by the array alone, and any other target gets no
    // menu.
    if (target.arrayId == MISC_ARRAY_ID && target.objectId == canvasPropertiesRef.objectId)
        menu = createCanvasMenu();
    else if (target.arrayId == MISC_ARRAY_ID && target.objectId == mirelModeDataRef.objectId)
        menu = createMirelModuleMenu();
    else if (target.arrayId == FIXTURE_ARRAY_ID)
        menu = createFixtureMenu(target.objectId);
    else if (target.arrayId == GROUP_ARRAY_ID)
        menu = createGroupMenu();
    else if (target.arrayId == PANEL_ARRAY_ID)
        menu = createPanelMenu();

    // A menu whose entries are all left out (their owners not built) is not shown.
    if (menu && menu->actions().isEmpty()) {
        delete menu;
        menu = nullptr;
    }
    if (menu) {
        // The nested event loop may destroy the menu before exec() returns; the QPointer then
        // becomes null and nothing is deleted twice.
        QPointer<QMenu> held(menu);
        m_currentMenu = menu;
        connect(this, &ActionManager::closeContextMenu, menu, &QWidget::close);
        menu->exec(screenPos);
        // Suppose call A shows menu 1 and call B arrives during its exec(). B closes menu 1, shows
        // menu 2, deletes it, clears the pointer and the target, and returns. Only then does A
        // resume: the pointer no longer equals menu 1, so A just disposes of its own menu and
        // leaves the shared state untouched.
        if (m_currentMenu == held.data() && held) {
            m_currentMenu = nullptr;
            delete held.data();
        } else {
            // Discarded by a later request, which has its own target: leave that alone.
            if (held)
                held->deleteLater();
            return;
        }
    }
    // Also reached when no menu was shown, so a target is never left over from a request that came
    // to nothing.
    m_contextMenuTarget.reset();
}

QMenu *ActionManager::createCanvasMenu()
{
    using namespace ContextMenuActions;
    auto *menu = new QMenu();
    addEntry(menu, Paste);
    addSeparator(menu);
    addEntries(menu, {ZoomToFit, ZoomToSelection, ZoomOneToOne, ToggleNavigator});
    addSeparator(menu);
    addEntry(menu, SnapActiveArea);
    addSeparator(menu);
    addEntries(menu, {ShowRootNodes, ShowTopology, ShowTopologyErrors, ShowGroupNames, ShowOnlineState});
    addSeparator(menu);
    addEntries(menu, {ShowGrid, SnapToGrid, SnapToFixtures});
    addSeparator(menu);
    addEntry(menu, CanvasEditsEnabled);
    return menu;
}

QMenu *ActionManager::createMirelModuleMenu()
{
    auto *menu = new QMenu();
    // These are fixed actions that exist from the constructor on, so this menu is never empty.
    for (int id : {CopyMirelSettings, PasteMirelSettings, ExportMirelSettings, ImportMirelSettings})
        menu->addAction(m_actions[id]);
    return menu;
}

QMenu *ActionManager::createPanelMenu()
{
    auto *menu = new QMenu();
    // The only entry: if its action is not registered, the menu stays empty and execContextMenu()
    // drops it.
    addEntry(menu, ContextMenuActions::ReloadFirmware);
    return menu;
}

QMenu *ActionManager::createGroupMenu()
{
    using namespace ContextMenuActions;
    auto *menu = new QMenu();
    addEntries(menu, {Copy, Paste});
    addSeparator(menu);
    menu->addAction(m_actions[Ungroup]);
    addEntry(menu, SelectGroupedFixtures);
    menu->addAction(m_actions[SendToBack]);
    // The submenu is a child of the menu and is deleted with it.
    menu->addMenu(createMoveToLayerMenu(menu));
    addSeparator(menu);
    addEntries(menu, {ZoomToSelection, SnapActiveArea, SnapActiveAreaToSelection});
    addSeparator(menu);
    return menu;
}

QMenu *ActionManager::createFixtureMenu(Archive::ObjectId fixtureId)
{
    using namespace ContextMenuActions;
    // Replication or remote control may have removed the fixture or its template since the
    // click: such a fixture is shown as an ordinary one.
    bool rootNode = false;
    // Either lookup may come back null, and rootNode then stays false, so the entries for root
    // nodes are left out further down.
    if (auto fixture = committed<Fixture>(FIXTURE_ARRAY_ID, fixtureId))
        if (auto fixtureTemplate = committed<FixtureTemplate>(FIXTURE_TEMPLATE_ARRAY_ID, fixture->templateId))
            rootNode = fixtureTemplate->fixtureClass == FixtureClass::RootNode;

    auto *menu = new QMenu();
    addEntries(menu, {Copy, Paste});
    addSeparator(menu);
    menu->addAction(m_actions[GroupFixtures]);
    menu->addAction(m_actions[Ungroup]);
    menu->addMenu(createAddToGroupMenu(menu));
    menu->addAction(m_actions[RemoveFromGroup]);
    addSeparator(menu);
    addEntry(menu, Reorient);
    menu->addAction(m_actions[RotateSelection]);
    addEntries(menu, {SelectString, SelectFixturesWithSameType});
    menu->addAction(m_actions[SendToBack]);
    menu->addMenu(createMoveToLayerMenu(menu));
    addSeparator(menu);
    menu->addAction(m_actions[Disassociate]);
    addEntry(menu, CorrectAssociation);
    addSeparator(menu);
    addEntry(menu, Beacon);
    addSeparator(menu);
    addEntry(menu, ChangeType);
    addSeparator(menu);
    if (rootNode) {
        addEntries(menu, {Configure, AddSubFixtures});
        addSeparator(menu);
    }
    addEntries(menu, {ZoomToSelection, SnapActiveArea, SnapActiveAreaToSelection});
    addSeparator(menu);
    addEntry(menu, Delete);
    return menu;
}

// The submenu is always returned, but disabled when there is nothing to offer, so the entry keeps
// its place in the menu. It is enabled only if a group exists, no selected fixture already belongs
// to one, and at least one of them is not a root node.
QMenu *ActionManager::createAddToGroupMenu(QMenu *topMenu)
{
    auto *submenu = new QMenu(tr("Add To Group"), topMenu);
    const auto disabled = [submenu] {
        submenu->setEnabled(false);
        return submenu;
    };

    // Without the usage tracker no fixture can be told to be an ordinary one.
    const auto tracker = Archive::getObject(fixtureUsageTrackerRef).shareAs<FixtureUsageTracker>();
    if (!tracker)
        return disabled();
    if (Archive::objectCount(GROUP_ARRAY_ID) == 0)
        return disabled();
    SelectionManager *selection = ZentavoSelectionManager::instance();
    if (!selection || !selection->isSelected(FIXTURE_ARRAY_ID, SelectionManager::AnyObject))
        return disabled();

    bool eligible = false;
    for (uint32_t fixtureId : selection->selection(FIXTURE_ARRAY_ID)) {
        const auto fixture = committed<Fixture>(FIXTURE_ARRAY_ID, fixtureId);
        // The selection can still name a fixture that has been removed; it has no say in the
        // result.
        if (!fixture)
            continue;
        // A single fixture that is already in a group rules out the whole selection. A root node
        // does not: one root node with one ordinary fixture is eligible, root nodes alone are not.
        if (fixture->groupId != Archive::INVALID_OBJECT)
            return disabled();
        if (!tracker->isRootNodeTemplate(fixture->templateId))
            eligible = true;
    }
    if (!eligible)
        return disabled();

    // One connection on the action group serves all its actions. It goes with the menu, so the
    // group actions, which live on, do not gather a new connection each time a menu is built.
    auto *actionGroup = new QActionGroup(topMenu);
    auto groups = Archive::ConstArrayIterator::committed(GROUP_ARRAY_ID);
    while (groups.next()) {
        if (!groups.object().as<Group>())
            continue;
        if (QAction *action = groupAction(groups.id())) {
            submenu->addAction(action);
            actionGroup->addAction(action);
        }
    }
    connect(actionGroup, &QActionGroup::triggered, this, &ActionManager::addToGroupTriggered);
    return submenu;
}

QMenu *ActionManager::createMoveToLayerMenu(QMenu *topMenu)
{
    auto *submenu = new QMenu(tr("Move To Layer"), topMenu);

    Bitvector fixtures;
    // Selected fixtures take precedence. Only when there are none are the fixtures of the selected
    // groups looked at.
    if (SelectionManager *selection = ZentavoSelectionManager::instance()) {
        if (selection->isSelected(FIXTURE_ARRAY_ID, SelectionManager::AnyObject))
            fixtures = selection->selection(FIXTURE_ARRAY_ID);
        else if (selection->isSelected(GROUP_ARRAY_ID, SelectionManager::AnyObject))
            fixturesOfGroups(selection->selection(GROUP_ARRAY_ID), fixtures);
    }
    quint32 commonLayer = Archive::INVALID_OBJECT;
    bool mixed = false;
    for (uint32_t fixtureId : fixtures) {
        const auto fixture = committed<Fixture>(FIXTURE_ARRAY_ID, fixtureId);
        if (!fixture)
            continue;
        // The first fixture found sets the layer and the others are compared with it. Layers 4, 4
        // and 7 give commonLayer 4 and mixed true, so no entry is checked; 4 and 4 check layer 4.
        // Without any fixture the value stays INVALID_OBJECT.
        if (commonLayer == Archive::INVALID_OBJECT)
            commonLayer = fixture->layerId;
        else if (fixture->layerId != commonLayer)
            mixed = true;
    }

    auto *actionGroup = new QActionGroup(topMenu);
    actionGroup->setExclusive(true);
    const auto addLayerAction = [&](const QString &text, const QString &statusTip, int layerId) {
        // Unlike the group actions, these belong to the menu and are made anew each time, so their
        // connections end with it.
        auto *action = new QAction(text, topMenu);
        action->setToolTip(text);
        action->setStatusTip(statusTip);
        submenu->addAction(action);
        actionGroup->addAction(action);
        // The layer id is captured by value, because the signal comes after this function has
        // returned.
        connect(action, &QAction::triggered, this,
                [this, layerId] { emit setLayerOfSelectedFixturesTriggered(layerId); });
        return action;
    };
    auto layers = Archive::ConstArrayIterator::committed(LAYER_ARRAY_ID);
    while (layers.next()) {
        const Layer *layer = layers.object().as<Layer>();
        if (!layer)
            continue;
        QAction *action = addLayerAction(layer->name, tr("Move fixture to layer"), int(layers.id()));
        action->setCheckable(true);
        action->setChecked(layers.id() == commonLayer && !mixed);
    }
    // This entry is offered even when there are no layers. The -1 stands for a layer yet to be
    // made, and the entry is not checkable, since no fixture can be on it already.
    addLayerAction(tr("Move To New Layer"), tr("Move fixture to new layer"), -1);
    return submenu;
}
