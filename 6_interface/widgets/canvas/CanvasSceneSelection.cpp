// Canvas selection and item states: the items follow the application's selection and drive it by
// clicks and rubber bands; the fixtures show the online, error and identify states of their
// panels; the display options the user toggles reach the items. The lock cache answers, for every
// press and arrow key, whether the selection touches a locked fixture or a member of a locked
// group. GUI thread only.
#include "widgets/canvas/CanvasScene.h"

#include "widgets/canvas/CanvasFixture.h"
#include "widgets/canvas/CanvasGeometryCache.h"
#include "widgets/canvas/CanvasGroup.h"
#include "widgets/canvas/CanvasScenePrivate.h"

#include "appengine/actions/ActionManager.h"
#include "appengine/actions/ContextMenuActions.h"
#include "appengine/layers/LayerCache.h"
#include "appengine/selection/IdChangeSet.h"
#include "appengine/selection/ZentavoSelectionManager.h"
#include "commands/CanvasPropertyCommands.h"
#include "commands/CommandExecutor.h"
#include "models/CombinedPanelErrorModel.h"
#include "topology/PanelTopology.h"
#include "zentavo_objects/ConfiguredFixtures.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/Panel.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "commands/ArchiveCommand.h"

#include <QAction>
#include <QCoreApplication>
#include <QGraphicsScene>
#include <QSignalBlocker>

#include <algorithm>
#include <array>

namespace {

// The panel parameter that holds the test pattern a panel shows, and the identify pattern's value.
constexpr PID canvasSelectionTestPatternPid{7, 0};
constexpr qint64 canvasSelectionIdentifyPattern = 1;

// Passed for a press without Ctrl: Clear drops the former selection in the same call that selects
// the object. Paths that must add to or take from the selection pass Select or Deselect alone.
const SelectionManager::SelectionFlags canvasSelectionReplace = SelectionManager::Clear | SelectionManager::Select;

// Source strings and start state of one display action. QT_TRANSLATE_NOOP only marks the strings
// for extraction, so retranslateDisplayActions() has to look them up in the "CanvasScenePrivate"
// context, the same one the macros name.
struct CanvasDisplayActionText
{
    const char *text;
    const char *statusTip;
    bool checked;
};

// Read by the same index as the action array, which is also addressed by DisplayAction values. The
// rows must therefore stand in the order of that enum; a row out of place gives an action another
// one's text and start state.
const std::array<CanvasDisplayActionText, CanvasScenePrivate::DisplayActionCount> canvasDisplayActionTexts = {{
    {QT_TRANSLATE_NOOP("CanvasScenePrivate", "Show Root Nodes"),
     QT_TRANSLATE_NOOP("CanvasScenePrivate", "Toggle visibility of root nodes on the canvas"), true},
    {QT_TRANSLATE_NOOP("CanvasScenePrivate", "Show Topology"),
     QT_TRANSLATE_NOOP("CanvasScenePrivate", "Toggle visibility of topology on the canvas"), true},
    {QT_TRANSLATE_NOOP("CanvasScenePrivate", "Show Topology Errors"),
     QT_TRANSLATE_NOOP("CanvasScenePrivate", "Toggle visibility of topology errors on the canvas"), false},
    {QT_TRANSLATE_NOOP("CanvasScenePrivate", "Show Group Names"),
     QT_TRANSLATE_NOOP("CanvasScenePrivate", "Display group names on canvas"), false},
    {QT_TRANSLATE_NOOP("CanvasScenePrivate", "Show Online State"),
     QT_TRANSLATE_NOOP("CanvasScenePrivate", "Toggle visibility of the online state on the canvas"), true},
}};

// Process-wide; each goes with the record that made it.
std::array<QPointer<QAction>, CanvasScenePrivate::DisplayActionCount> &canvasDisplayActions()
{
    // A QPointer turns null when its action is destroyed, so a slot that outlives the record
    // owning the action reads as empty instead of dangling.
    static std::array<QPointer<QAction>, CanvasScenePrivate::DisplayActionCount> actions;
    return actions;
}

// May be null; callers test the result before they use it.
ZentavoSelectionManager *canvasSelection()
{
    return ZentavoSelectionManager::instance();
}

QAction *canvasRotateSelectionAction()
{
    ActionManager *actions = ActionManager::instance();
    return actions ? actions->action(ActionManager::RotateSelection) : nullptr;
}

void canvasSelectionMark(CanvasFixture &item, qint32 bits, bool on)
{
    if (on)
        item.setState(bits);
    else
        item.clearState(bits);
}

// Sets or clears the bits of the group's members that lie inside the fixture table.
void canvasSelectionApplyMembers(Bitvector &bits, const Group &group, bool on)
{
    for (const quint32 fixtureId : group.fixtures) {
        if (fixtureId < bits.size())
            bits[fixtureId] = on;
    }
}

// Walks one side of a selection change: fixtures and groups.
class CanvasFixtureSelectionVisitor final : public IdChangeSet::Visitor
{
public:
    // needsResync is only ever raised here, not lowered: the caller sets it to false once and can
    // then share it between the visitor of the deselected ids and that of the selected ones.
    CanvasFixtureSelectionVisitor(bool select, bool *needsResync, CanvasScenePrivate &scene)
        : m_select(select), m_needsResync(needsResync), m_scene(scene)
    { }

    // Must stay in step with visit(), which takes whatever is not Fixtures for a group id. A
    // further type let through here would be looked up in the group array.
    bool acceptType(IdChangeSet::TypeId typeId) override
    {
        return typeId == ZentavoSelectionManager::Fixtures || typeId == ZentavoSelectionManager::Groups;
    }

    // Updates two things for each id: the mark on the item, if the canvas has one, and the bits in
    // selectedFixtures, which the lock test and the rotate action read. A group id is resolved to
    // its member fixtures through the archive.
    void visit(IdChangeSet::TypeId typeId, Archive::ObjectId objectId) override
    {
        if (typeId == ZentavoSelectionManager::Fixtures) {
            if (CanvasFixture *item = m_scene.fixtureItem(objectId))
                item->setSelected(m_select);
            // The bit is kept even when the fixture has no item. The size test keeps an id beyond
            // the fixture table from being written past the end of the bits.
            if (objectId < m_scene.selectedFixtures.size())
                m_scene.selectedFixtures[objectId] = m_select;
            return;
        }
        // The change carries only the group's id, while the members to mark are listed in the
        // group object itself, so it must still be in the archive.
        const Group *group = Archive::getObject(GROUP_ARRAY_ID, objectId).as<Group>();
        if (!group) {
            // Gone already: the whole selection is read again afterwards.
            *m_needsResync = true;
            return;
        }
        if (CanvasGroup *item = m_scene.groupItem(objectId))
            item->setSelected(m_select);
        // Marks only the member items; the line after it brings the bits of selectedFixtures
        // along. Both are needed, and both run even if the group has no item of its own.
        m_scene.setGroupMembersSelected(*group, m_select);
        canvasSelectionApplyMembers(m_scene.selectedFixtures, *group, m_select);
    }

private:
    bool m_select;
    bool *m_needsResync;
    CanvasScenePrivate &m_scene;
};

} // namespace

// Null before the actions are made and again after the record that owns them is gone, so callers
// test the result.
QAction *CanvasScenePrivate::displayAction(DisplayAction which)
{
    return canvasDisplayActions()[size_t(which)];
}

// One set of actions serves the process. A record that finds the set complete returns before the
// connections, so the toggles keep acting on the record that made them. If even one action is
// missing, the whole set is made anew.
void CanvasScenePrivate::createDisplayActions()
{
    auto &actions = canvasDisplayActions();
    if (std::all_of(actions.begin(), actions.end(), [](const QPointer<QAction> &action) { return !action.isNull(); }))
        return;
    for (size_t index = 0; index < actions.size(); ++index) {
        // A set made by a record that is gone only in part: the rest goes too.
        delete actions[index];
        // Owned by this record: its destruction deletes the action and empties the shared slot.
        auto *action = new QAction(this);
        action->setCheckable(true);
        // Set before toggled is connected further down, so the start state does not run the
        // visibility setters.
        action->setChecked(canvasDisplayActionTexts[index].checked);
        action->setEnabled(false);
        actions[index] = action;
    }
    // Offered once a configuration is known.
    actions[ShowTopologyErrors]->setVisible(false);
    actions[ShowOnlineState]->setVisible(false);
    retranslateDisplayActions();
    connect(actions[ShowRootNodes], &QAction::toggled, this, &CanvasScenePrivate::setRootNodesVisible);
    connect(actions[ShowTopology], &QAction::toggled, this, &CanvasScenePrivate::setTopologyVisible);
    connect(actions[ShowTopologyErrors], &QAction::toggled, this, &CanvasScenePrivate::setTopologyErrorsVisible);
    connect(actions[ShowGroupNames], &QAction::toggled, this, &CanvasScenePrivate::setGroupNamesVisible);
    connect(actions[ShowOnlineState], &QAction::toggled, this, &CanvasScenePrivate::setOnlineStateVisible);
    showOnlineStateAction = actions[ShowOnlineState];
    showTopologyAction = actions[ShowTopology];
    // The canvas menus and the application's project actions reach them through the registry.
    const ContextMenuActions::Entry entries[DisplayActionCount] = {
        ContextMenuActions::ShowRootNodes, ContextMenuActions::ShowTopology, ContextMenuActions::ShowTopologyErrors,
        ContextMenuActions::ShowGroupNames, ContextMenuActions::ShowOnlineState};
    // Entries and actions are paired by index, so the entries array has to follow the order of
    // DisplayAction just as the text table does.
    for (int index = 0; index < DisplayActionCount; ++index)
        ContextMenuActions::registerAction(entries[index], actions[size_t(index)]);
}

// Starts from the source strings each time, not from the text now shown, so it can run again after
// a change of language. Empty slots are skipped, since the set may be gone with its record.
void CanvasScenePrivate::retranslateDisplayActions()
{
    auto &actions = canvasDisplayActions();
    for (size_t index = 0; index < actions.size(); ++index) {
        if (!actions[index])
            continue;
        const QString text = QCoreApplication::translate("CanvasScenePrivate", canvasDisplayActionTexts[index].text);
        actions[index]->setText(text);
        actions[index]->setToolTip(text);
        actions[index]->setStatusTip(
            QCoreApplication::translate("CanvasScenePrivate", canvasDisplayActionTexts[index].statusTip));
    }
}

// Topology errors and online state are offered for configured = true with variant = false; the
// other three combinations hide them. Only the visibility changes here, not whether the actions
// are enabled or checked.
void CanvasScenePrivate::updateDisplayActionsForPlatform(bool configured, bool variant)
{
    for (const DisplayAction which : {ShowTopologyErrors, ShowOnlineState}) {
        if (QAction *action = displayAction(which))
            action->setVisible(configured && !variant);
    }
}

// Toggled is held back while the mark is set, so the setter connected to it does not run. Without
// that, putting the group names' mark back after a refused command would send another command.
void CanvasScenePrivate::setDisplayActionChecked(DisplayAction which, bool checked)
{
    QAction *action = displayAction(which);
    if (!action)
        return;
    const QSignalBlocker blocker(action);
    action->setChecked(checked);
}

// Walks both tables in step, which works because std::map iterates by ascending fixture id. With
// panels by fixture, {1: 10, 2: 20, 4: 40} before and {2: 25, 3: 30, 4: 40} after give 1 as
// removed, 2 as changed from 20 to 25 and 3 as added; 4, if its entry is equal, is not reported.
CanvasScenePrivate::PanelAssignmentChange
CanvasScenePrivate::PanelAssignmentChange::between(const ConfiguredFixtures *before, const ConfiguredFixtures *after,
                                                   bool secondary)
{
    // Stands in for a missing object, so a null before reports each new entry as added and a null
    // after each old one as removed. It is static because the lambda returns a reference to it.
    static const std::map<quint32, ConfiguredFixtures::Entry> none;
    const auto table =
        [secondary](const ConfiguredFixtures *object) -> const std::map<quint32, ConfiguredFixtures::Entry> & {
        if (!object)
            return none;
        return secondary ? object->secondaryFixtures() : object->fixtures();
    };
    const auto &oldTable = table(before);
    const auto &newTable = table(after);
    PanelAssignmentChange change;
    auto a = oldTable.begin();
    auto b = newTable.begin();
    while (a != oldTable.end() || b != newTable.end()) {
        // The end tests come first to guard the reads: past this branch b is known to be valid,
        // and the next branch reads a only after ruling out its end.
        if (b == newTable.end() || (a != oldTable.end() && a->first < b->first)) {
            change.removed.push_back(a->first);
            ++a;
        } else if (a == oldTable.end() || b->first < a->first) {
            change.added.emplace_back(b->first, b->second.panelId);
            ++b;
        } else {
            // Compares whole entries, so an entry can land in changed with the same panel on both
            // sides. A user of the result who cares about the panel has to compare oldPanel with
            // newPanel.
            if (!(a->second == b->second))
                change.changed.push_back({a->first, a->second.panelId, b->second.panelId});
            ++a;
            ++b;
        }
    }
    return change;
}

// Deselected ids go first because groups may share fixtures with what replaces them. Going from
// group {1, 2} to group {2, 3} clears 1 and 2, then sets 2 and 3, and fixture 2 stays marked; in
// the opposite order it would lose its mark.
void CanvasScenePrivate::handleSelectionChange(const IdChangeSet &deselected, const IdChangeSet &selected)
{
    bool needsResync = false;
    CanvasFixtureSelectionVisitor deselecting(false, &needsResync, *this);
    deselected.accept(deselecting);
    CanvasFixtureSelectionVisitor selecting(true, &needsResync, *this);
    selected.accept(selecting);
    if (needsResync)
        resyncSelection();
    // Has to be set before updateRotateSelectionAction() below, which asks for the lock state and
    // would otherwise get the answer for the former selection.
    lockCacheDirty = true;
    // The handle takes the new selection's pivot and angle, though not in the middle of its own
    // gesture (whose commits may announce the selection again).
    const bool handleDragged =
        rotateTool.state() == RotateTool::MovingAnchor || rotateTool.state() == RotateTool::Rotating;
    if (rotateTool.isVisible() && !handleDragged) {
        initialiseRotateToolFromSelection(true, true, true);
        invalidateAll();
    }
    updateRotateSelectionAction();
}

// Rebuilds marks and bits from the selection manager instead of applying a difference, for the
// case where a deselected group can no longer name its members. Without a manager it clears
// everything.
void CanvasScenePrivate::resyncSelection()
{
    selectedFixtures = Bitvector(FixtureSlots);
    ZentavoSelectionManager *selection = canvasSelection();
    const qint32 kind = selection ? selection->currentKind() : ZentavoSelectionManager::NoKind;
    const Bitvector &groups = selection ? selection->selection(ZentavoSelectionManager::Groups) : Bitvector();
    Bitvector groupMembers(FixtureSlots);
    if (kind == qint32(ZentavoSelectionManager::Groups))
        fixturesOfGroups(groups, groupMembers);
    const Bitvector empty;
    const bool fixtureKind =
        kind == qint32(ZentavoSelectionManager::Fixtures) || kind == qint32(ZentavoSelectionManager::Panels);
    // The manager is not tested again: without one, kind is NoKind, fixtureKind is false and the
    // empty set is taken.
    const Bitvector &fixtures = fixtureKind ? selection->selection(ZentavoSelectionManager::Fixtures) : empty;
    // Every item is set as the selection says, so none keeps a mark of what is gone.
    for (quint32 fixtureId = 0; fixtureId < FixtureSlots; ++fixtureId) {
        // The two ways to be selected have separate marks: own selection sets the item selected,
        // membership of a selected group sets GroupSelected. The bits in selectedFixtures hold the
        // union of both.
        const bool member = groupMembers.test(fixtureId);
        const bool own = fixtures.test(fixtureId);
        if (member || own)
            selectedFixtures.set(fixtureId);
        CanvasFixture *item = fixtureItems[fixtureId];
        if (!item)
            continue;
        item->setSelected(own);
        canvasSelectionMark(*item, CanvasFixture::GroupSelected, member);
    }
    // The group ids count only while groups are the current kind; under another kind each group
    // item is unmarked, whatever ids the manager still lists.
    for (const auto &[groupId, item] : groupItems)
        item->setSelected(kind == qint32(ZentavoSelectionManager::Groups) && groups.test(groupId));
    lockCacheDirty = true;
}

// Ids without an item on the canvas are passed over, so a set may name more fixtures than the
// canvas shows.
void CanvasScenePrivate::setStateOfFixtures(const Bitvector &fixtureIds, qint32 bits, bool on)
{
    for (const quint32 fixtureId : fixtureIds) {
        if (CanvasFixture *item = fixtureItem(fixtureId))
            canvasSelectionMark(*item, bits, on);
    }
}

// Changes the look of the member items only. Code that changes the selection must update
// selectedFixtures separately, as the visitor and resyncSelection() do.
void CanvasScenePrivate::setGroupMembersSelected(const Group &group, bool selected)
{
    setStateOfFixtures(group.fixtureBitset(), CanvasFixture::GroupSelected, selected);
}

// Computes the answer on the first question after a change and repeats it until lockCacheDirty is
// set again. Code that alters selectedFixtures, lockedFixtures or lockedGroupMembers must set that
// flag, or a stale answer decides whether the selection may be edited.
bool CanvasScenePrivate::selectionContainsLocked()
{
    if (!lockCacheDirty)
        return selectionHasLocked;
    selectionHasLocked = selectedFixtures.intersects(lockedFixtures) || selectedFixtures.intersects(lockedGroupMembers);
    lockCacheDirty = false;
    return selectionHasLocked;
}

// Has three outcomes: rotation not supported hides the action; supported but not possible now
// leaves it visible and disabled; supported with an unlocked, editable selection enables it. It
// never checks the action, it only unchecks it when rotation is ruled out.
void CanvasScenePrivate::updateRotateSelectionAction()
{
    QAction *rotate = canvasRotateSelectionAction();
    if (!rotate)
        return;
    const bool offered = rotationSupport != 0;
    // The lock question comes last, so the cache is worked out only if the cheaper conditions
    // hold.
    if (displayMode < 2 && offered && editsEnabled && selectedFixtures.any() && !selectionContainsLocked()) {
        rotate->setEnabled(true);
        rotate->setVisible(true);
        return;
    }
    // Unchecking hides the handle through the action's toggled connection.
    rotate->setChecked(false);
    rotate->setEnabled(false);
    rotate->setVisible(offered);
    rotateTool.reset();
}

// A press on an unselected object acts at once: Ctrl adds it, otherwise it replaces the selection.
// On a selected object, Ctrl takes it out and a plain left press reduces the selection to it, but
// both are only noted as pending unless picked is set, and applyPendingSelections() carries them
// out.
void CanvasScenePrivate::handleItemClickSelection(quint32 array, quint32 objectId, Qt::MouseButton button,
                                                  Qt::KeyboardModifiers modifiers, bool picked)
{
    ZentavoSelectionManager *selection = canvasSelection();
    if (!selection)
        return;
    const Archive::ObjectRef object(0, array, objectId);
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    if (selection->isSelected(array, objectId)) {
        if (ctrl) {
            if (picked)
                selection->selectObject(object, SelectionManager::Deselect);
            else
                pendingDeselect = PendingSelection{0, array, objectId};
            rightPressOnSelected = button == Qt::RightButton;
            return;
        }
        // A press with another button on a selected object leaves the selection whole, so what
        // follows, such as a context menu, applies to all of it.
        if (button != Qt::LeftButton)
            return;
        // Waits for the release, so that a drag keeps the whole selection.
        if (picked)
            selection->selectObject(object, canvasSelectionReplace);
        else
            pendingSelect = PendingSelection{0, array, objectId};
        return;
    }
    selection->selectObject(object,
                            ctrl ? SelectionManager::SelectionFlags(SelectionManager::Select) : canvasSelectionReplace);
}

// Carries out what handleItemClickSelection() put off. The notes are copied and cleared before the
// manager is called, so a selection change that comes back into the scene meanwhile finds nothing
// pending, and without a manager they are dropped.
void CanvasScenePrivate::applyPendingSelections()
{
    const PendingSelection select = pendingSelect;
    const PendingSelection deselect = pendingDeselect;
    clearPendingSelections();
    ZentavoSelectionManager *selection = canvasSelection();
    if (!selection)
        return;
    // A default PendingSelection serves as the mark for "nothing noted"; its array value is what
    // the two tests below compare with.
    const PendingSelection none;
    selection->lock();
    if (select.array != none.array)
        selection->selectObject(Archive::ObjectRef(select.database, select.array, select.object),
                                canvasSelectionReplace);
    if (deselect.array != none.array)
        selection->selectObject(Archive::ObjectRef(deselect.database, deselect.array, deselect.object),
                                SelectionManager::Deselect);
    selection->unlock();
}

void CanvasScenePrivate::clearPendingSelections()
{
    pendingSelect = PendingSelection();
    pendingDeselect = PendingSelection();
}

// Preference 1 selects whatever the band touches. Preference 2 goes by direction: a press at x =
// 300 released at 100 selects what it touches, while 100 to 300, or an equal x, selects only what
// lies wholly inside. Other values ask for full containment.
Qt::ItemSelectionMode CanvasScenePrivate::selectionModeForRect(int preference, const QPointF &press,
                                                               const QPointF &release)
{
    if (preference == 1)
        return Qt::IntersectsItemShape;
    if (preference == 2 && press.x() > release.x())
        return Qt::IntersectsItemShape;
    return Qt::ContainsItemBoundingRect;
}

// Selects either groups or fixtures, never both. If the band catches group 2 and its fixtures 4
// and 5, group 2 is selected; if it also catches fixture 9, which is in no group, the result is
// fixtures 4, 5 and 9. preferFixtures forces the second outcome.
void CanvasScenePrivate::applyRubberBandSelection(bool keepSelection, bool preferFixtures, Qt::ItemSelectionMode mode)
{
    ZentavoSelectionManager *selection = canvasSelection();
    if (!selection)
        return;
    selection->lock();
    // Comes before the size test, so a band without area, as from a click on empty canvas, still
    // clears the selection unless it is to be kept.
    if (!keepSelection)
        selection->clearSelection(ZentavoSelectionManager::NoKind);
    Bitvector fixtures(FixtureSlots);
    Bitvector groups(GroupSlots);
    bool groupsAllowed = !preferFixtures;
    if (rubberBand.width() > 0 && rubberBand.height() > 0) {
        for (QGraphicsItem *item : scene->items(rubberBand, mode, Qt::AscendingOrder)) {
            if (item->type() == CanvasFixture::Type) {
                // The type() test above is what makes this static_cast valid.
                const auto *fixture = static_cast<const CanvasFixture *>(item);
                // Previews of the painter and the association tool belong to no fixture.
                if (fixture->fixtureId() < 0 || quint32(fixture->fixtureId()) >= FixtureSlots)
                    continue;
                fixtures.set(size_t(fixture->fixtureId()));
                // A group selection could not include this fixture, so one ungrouped fixture turns
                // the whole band to fixtures.
                if (fixture->groupId() == -1)
                    groupsAllowed = false;
            } else if (const auto *group = dynamic_cast<const CanvasGroup *>(item)) {
                if (group->groupId() >= 0 && quint32(group->groupId()) < GroupSlots)
                    groups.set(size_t(group->groupId()));
            }
        }
    }
    // With groups allowed but no group item caught, for instance when only some members lie inside
    // the band, the fixtures are selected instead.
    if (groupsAllowed && groups.any())
        selection->selectGroups(groups, SelectionManager::Select);
    else if (fixtures.any())
        selection->selectFixtures(fixtures, SelectionManager::Select);
    selection->unlock();
}

// The former model is disconnected first, so its later changes no longer reach the items. Either
// source may be null. The marks now shown are not recomputed here; they change with the next
// severity change or association.
void CanvasScenePrivate::setPanelStateSources(ErrorModels::CombinedPanelErrorModel *errorModel, PanelTopology *topology)
{
    if (panelErrorModel)
        disconnect(panelErrorModel, nullptr, this, nullptr);
    panelErrorModel = errorModel;
    panelTopology = topology;
    if (errorModel)
        connect(errorModel, &ErrorModels::CombinedPanelErrorModel::errorSeverityChanged, this,
                &CanvasScenePrivate::onPanelErrorSeverityChange);
}

// Keeps Warning and Error exclusive: each level clears the other's bit before it sets its own, and
// the remaining levels clear both. A null item is accepted, so callers can pass the result of
// fixtureItem() straight in.
void CanvasScenePrivate::setPanelErrorSeverity(CanvasFixture *item, SeverityLevel severity)
{
    if (!item)
        return;
    switch (severity) {
    case SeverityLevel::Warning:
        item->clearState(CanvasFixture::Error);
        item->setState(CanvasFixture::Warning);
        break;
    case SeverityLevel::Error:
        item->clearState(CanvasFixture::Warning);
        item->setState(CanvasFixture::Error);
        break;
    default:
        item->clearState(CanvasFixture::Warning | CanvasFixture::Error);
        break;
    }
}

// Goes from the fixture's node address through the topology to a panel id, and from there to the
// model's severity. A node address of 0, no topology or an unknown node gives None and clears the
// marks, whereas without a model the marks stay as they are.
void CanvasScenePrivate::updateFixtureErrorSeverity(const Fixture &fixture, CanvasFixture *item)
{
    if (!panelErrorModel || !item)
        return;
    SeverityLevel severity = SeverityLevel::None;
    if (fixture.nodeAddress != 0 && panelTopology) {
        const quint32 panelId = panelTopology->panelIdForNode(fixture.nodeAddress);
        if (panelId != PanelTopology::NoId)
            severity = panelErrorModel->errorSeverity(panelId);
    }
    setPanelErrorSeverity(item, severity);
}

// Works in the opposite direction to updateFixtureErrorSeverity(): the model names panels, and the
// configured fixtures tell which fixture each belongs to. Panels assigned to no fixture are
// skipped.
void CanvasScenePrivate::onPanelErrorSeverityChange(const std::map<Archive::ObjectId, SeverityLevel> &changes)
{
    if (!panelErrorModel)
        return;
    const auto *configured = Archive::getObject(configuredFixturesRef).as<ConfiguredFixtures>();
    if (!configured)
        return;
    for (const auto &[panelId, severity] : changes) {
        const quint32 fixtureId = configured->fixtureOfPanel(panelId);
        if (fixtureId != ConfiguredFixtures::NoFixture)
            setPanelErrorSeverity(fixtureItem(fixtureId), severity);
    }
}

// The panel id is a qint64 so that -1 can mean "no panel" beside the full quint32 range; NoPanel
// is taken the same way. Losing the panel clears online, identify and error marks together, as all
// of them describe the panel and not the fixture.
void CanvasScenePrivate::setFixtureAssociation(quint32 fixtureId, qint64 panelId)
{
    CanvasFixture *item = fixtureItem(fixtureId);
    if (!item)
        return;
    if (panelId < 0 || quint64(panelId) == ConfiguredFixtures::NoPanel) {
        item->clearState(CanvasFixture::Online | CanvasFixture::Identifying);
        setPanelErrorSeverity(item, SeverityLevel::None);
        return;
    }
    item->setState(CanvasFixture::Online);
    if (const Fixture *fixture = Archive::getObject(FIXTURE_ARRAY_ID, fixtureId).as<Fixture>())
        updateFixtureErrorSeverity(*fixture, item);
    // The panel may be missing from the archive; the null pointer then simply ends the identify
    // mark.
    updateIdentifyState(fixtureId, Archive::getObject(PANEL_ARRAY_ID, quint32(panelId)).as<Panel>());
}

// Identifying starts as false and is written in any case, so a missing panel, parameter, fixture
// or template clears the mark instead of leaving an old one. The template is needed because it
// holds the description by which the panel's stored value is typed.
void CanvasScenePrivate::updateIdentifyState(quint32 fixtureId, const Panel *panel)
{
    CanvasFixture *item = fixtureItem(fixtureId);
    if (!item)
        return;
    bool identifying = false;
    if (panel && panel->hasParameter(canvasSelectionTestPatternPid, true)) {
        const Fixture *fixture = Archive::getObject(FIXTURE_ARRAY_ID, fixtureId).as<Fixture>();
        const FixtureTemplate *fixtureTemplate = fixture
            ? Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, fixture->templateId).as<FixtureTemplate>()
            : nullptr;
        if (fixtureTemplate) {
            const QVariant value = panel->typedParameterValue(
                canvasSelectionTestPatternPid, fixtureTemplate->findParameter(canvasSelectionTestPatternPid));
            const int type = value.userType();
            // The type is checked because toLongLong() converts other types too: a bool true or
            // the string "1" would also come out as 1 and pass for the identify pattern.
            const bool integer = type == QMetaType::Int || type == QMetaType::UInt || type == QMetaType::LongLong ||
                type == QMetaType::ULongLong;
            identifying = integer && value.toLongLong() == canvasSelectionIdentifyPattern;
        }
    }
    canvasSelectionMark(*item, CanvasFixture::Identifying, identifying);
}

// Looks only at panels present before and after the change. Comparing the stored pattern value
// first spares the lookups of fixture and template when some other parameter of the panel changed.
void CanvasScenePrivate::handlePanelChanges(const Archive::ArrayChange<Panel> &changes)
{
    const auto *configured = Archive::getObject(configuredFixturesRef).as<ConfiguredFixtures>();
    if (!configured)
        return;
    for (const auto &modification : changes.changed) {
        const Panel &before = *modification.oldObject;
        const Panel &after = *modification.newObject;
        if (before.parameterValue(canvasSelectionTestPatternPid, true) ==
            after.parameterValue(canvasSelectionTestPatternPid, true))
            continue;
        const quint32 fixtureId = configured->fixtureOfPanel(after.id());
        if (fixtureId != ConfiguredFixtures::NoFixture)
            updateIdentifyState(fixtureId, &after);
    }
}

// Handles the differences of the two assignment tables one after the other. Added and removed
// entries go through the full association update.
void CanvasScenePrivate::handleConfiguredFixturesChange(const PanelAssignmentChange &first,
                                                        const PanelAssignmentChange &second)
{
    for (const PanelAssignmentChange *change : {&first, &second}) {
        // NoPanel is mapped to -1, so an entry that exists without a panel leaves its fixture
        // unassociated.
        for (const auto &[fixtureId, panelId] : change->added)
            setFixtureAssociation(fixtureId, panelId == ConfiguredFixtures::NoPanel ? -1 : qint64(panelId));
        for (const quint32 fixtureId : change->removed)
            setFixtureAssociation(fixtureId, -1);
        for (const PanelAssignmentChange::Moved &moved : change->changed) {
            // An entry also counts as changed when something other than its panel differs; such a
            // change does not affect the identify state.
            if (moved.oldPanel != moved.newPanel)
                updateIdentifyState(moved.fixture, Archive::getObject(PANEL_ARRAY_ID, moved.newPanel).as<Panel>());
        }
    }
}

// The early return keeps a repeated call from touching items and layers. Items, layer cache and
// links are switched together, so that no link stays drawn to a hidden node.
void CanvasScenePrivate::setRootNodesVisible(bool visible)
{
    if (visible == rootNodesVisible)
        return;
    rootNodesVisible = visible;
    for (CanvasFixture *item : fixtureItems) {
        if (item && item->fixtureClass() == 1)
            item->setVisible(visible);
    }
    LayerCache::instance()->setRootNodesVisible(visible);
    updateLinkVisibility();
    invalidateAll();
}

// Leaves groupNamesVisible untouched, so after a refusal it still holds the value in force, and
// the action's check mark can be put back from it.
void CanvasScenePrivate::setGroupNamesVisible(bool visible)
{
    std::unique_ptr<ArchiveCommand> command = std::make_unique<SetGroupNamesVisibleCommand>(visible);
    // The canvas properties' change brings the names and the check mark; a refusal keeps both.
    if (!executeCommand(command))
        setDisplayActionChecked(ShowGroupNames, groupNamesVisible);
}

void CanvasScene::handleSelectionChange(const IdChangeSet &deselected, const IdChangeSet &selected)
{
    d->handleSelectionChange(deselected, selected);
}

void CanvasScene::setPanelStateSources(ErrorModels::CombinedPanelErrorModel *errorModel, PanelTopology *topology)
{
    d->setPanelStateSources(errorModel, topology);
}

void CanvasScene::handlePanelChanges(const Archive::ArrayChange<Panel> &changes)
{
    d->handlePanelChanges(changes);
}

// An object that is null, as when the configuration is created or removed, counts as an empty
// table. The primary and the secondary table are compared separately, so an entry is matched only
// against its own table's former state.
void CanvasScene::handleConfiguredFixturesChange(const Archive::ConstObjectPtr &oldObject,
                                                 const Archive::ConstObjectPtr &newObject)
{
    const auto *before = oldObject.as<ConfiguredFixtures>();
    const auto *after = newObject.as<ConfiguredFixtures>();
    d->handleConfiguredFixturesChange(CanvasScenePrivate::PanelAssignmentChange::between(before, after, false),
                                      CanvasScenePrivate::PanelAssignmentChange::between(before, after, true));
}
