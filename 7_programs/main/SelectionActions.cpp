// The selection-dependent actions of the application object: the common group of the selected
// fixtures, the enabled states of the edit and view actions, deselecting what an edit removes, and
// the selection commands "Select Grouped Fixtures", "Select String" and "Add Sub-fixtures".

#include "main/ManagementApp.h"

#include "widgets/canvas/CanvasScene.h"
#include "widgets/canvas/CanvasView.h"

#include "appengine/actions/ActionManager.h"
#include "appengine/actions/ContextMenuActions.h"
#include "appengine/selection/ZentavoSelectionManager.h"
#include "appengine/state/StateMachine.h"
#include "appengine/tools/AssociationCorrections.h"
#include "appengine/tools/CanvasActiveArea.h"
#include "appengine/tools/FixturePainter.h"
#include "appengine/tools/FixtureTopologyCorrectionsTool.h"
#include "appengine/tools/PresetTool.h"
#include "appengine/tools/SpectrelTool.h"
#include "appengine/wall/HighlightTool.h"
#include "commands/ArchiveObjectEvent.h"
#include "commands/FixtureObjectEvents.h"
#include "engine_record/ToolSet.h"
#include "fixture_library/FixtureLibrary.h"
#include "main/UserInterface.h"
#include "platform_configurations/PlatformConfiguration.h"
#include "topology/FixtureTopology.h"
#include "vortan_core/Log.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"

#include <QAction>
#include <QActionGroup>
#include <QMessageBox>
#include <QTimer>

namespace selection_actions {

// Null actions are ignored, so callers can pass a looked-up action or an unset member without a
// test of their own.
void setActionEnabled(QAction *action, bool enabled)
{
    if (action)
        action->setEnabled(enabled);
}

// The ActionManager instance is used without a test, so it must exist before any action state is
// updated; a null action is left to setActionEnabled.
QAction *managerAction(int id)
{
    return ActionManager::instance()->action(id);
}

// What the action states need of the selected fixtures, in one pass.
struct FixtureSummary
{
    int count = 0;
    // Stays INVALID_OBJECT for an empty selection; updateSelectionActions reads it only when count
    // is 1.
    quint32 first = Archive::INVALID_OBJECT;
    bool anyGrouped = false;
    bool anyAssociated = false;
    // Starts true and is lowered by the first id that is not a root node, so it also holds for an
    // empty selection. Readers that need a real root node must check count as well.
    bool allRootNodes = true;
};

// A fixture whose template is missing (a damaged project) counts as an ordinary fixture.
bool isRootNode(const Fixture &fixture)
{
    const Archive::ConstObjectPtr object = Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, fixture.templateId);
    const auto *fixtureTemplate = object.as<FixtureTemplate>();
    return fixtureTemplate && fixtureTemplate->fixtureClass == FixtureClass::RootNode;
}

// Visits each id once and folds it into the flags. If the ids are 3 (in a group, node address 0)
// and 8 (no group, node address 5), the result has count 2, first 3, and both anyGrouped and
// anyAssociated true, although neither fixture has both properties.
FixtureSummary summarise(const Bitvector &fixtureIds)
{
    FixtureSummary summary;
    for (const quint32 id : fixtureIds) {
        ++summary.count;
        if (summary.first == Archive::INVALID_OBJECT)
            summary.first = id;
        const Archive::ConstObjectPtr object = Archive::getObject(FIXTURE_ARRAY_ID, id);
        const auto *fixture = object.as<Fixture>();
        // An id whose object is missing still counts as selected, but it cannot pass as a root
        // node and adds nothing to the group and association flags.
        if (!fixture) {
            summary.allRootNodes = false;
            continue;
        }
        summary.anyGrouped = summary.anyGrouped || fixture->groupId != Archive::INVALID_OBJECT;
        summary.anyAssociated = summary.anyAssociated || fixture->nodeAddress != 0;
        // The template lookup is skipped once one fixture has failed the test, since the flag
        // cannot rise again.
        if (summary.allRootNodes && !isRootNode(*fixture))
            summary.allRootNodes = false;
    }
    if (summary.count == 0)
        summary.allRootNodes = true;
    return summary;
}

// The extra data of a removal is optional: a value that neither is an id map nor converts to one
// gives an empty map, so the caller simply finds nothing removed alongside.
Archive::ObjectBitvectorMap removedAlongWith(const QVariant &extra)
{
    const int type = qMetaTypeId<Archive::ObjectBitvectorMap>();
    if (extra.userType() == type || extra.canConvert(type))
        return extra.value<Archive::ObjectBitvectorMap>();
    return {};
}

// Deselects the fixtures and clears the template selection.
void deselectFixtures(ZentavoSelectionManager &selection, const Bitvector &fixtureIds)
{
    selection.selectFixtures(fixtureIds, SelectionManager::Deselect);
    selection.clearSelection(ZentavoSelectionManager::FixtureTemplates);
}

} // namespace selection_actions

using namespace selection_actions;

void ManagementApp::handleSelectionChange(const IdChangeSet &deselected, const IdChangeSet &selected)
{
    // The canvas marks the selected fixtures and groups first: its rules for the rotate action
    // and for locked items read its own record of the selection.
    if (m_engine.toolSet && m_engine.toolSet->canvasScene) {
        m_engine.toolSet->canvasScene->handleSelectionChange(deselected, selected);
    }
    // The common group comes first, because updateSelectionActions reads m_commonGroup to decide
    // between Group and Ungroup.
    updateCommonGroup();
    updateSelectionActions();
    // The preset editor follows the selection through its tool.
    if (m_engine.toolSet && m_engine.toolSet->presetTool)
        m_engine.toolSet->presetTool->handleSelectionChange();
    if (m_engine.toolSet && m_engine.toolSet->canvasActiveArea)
        m_engine.toolSet->canvasActiveArea->onSelectionChanged();
    if (m_platformConfiguration)
        m_platformConfiguration->handleSelectionChange(deselected, selected);
}

// Leaves m_commonGroup in one of three states: empty when no common answer is known, -1 when the
// id found has all bits set, which updateSelectionActions takes as leave to group, or the id of
// the shared group. The reset comes before the early returns, so neither an empty selection nor an
// archive error can keep the group of the previous selection.
void ManagementApp::updateCommonGroup()
{
    m_commonGroup.reset();
    auto *selection = ZentavoSelectionManager::instance();
    if (!selection)
        return;
    const Bitvector &fixtures = selection->selection(ZentavoSelectionManager::Fixtures);
    if (fixtures.none())
        return;
    try {
        quint32 groupId = Archive::INVALID_OBJECT;
        if (commonGroupOf(fixtures, groupId))
            m_commonGroup = qint32(groupId);
    } catch (const Archive::archive_exception &error) {
        logMessage(LogPriorities::Warning, "Common group not known: %s", error.what());
    }
}

// Derives the action states from the kind of the selection, the fixture summary and the
// m_commonGroup left by updateCommonGroup. It does nothing while m_projectActionsEnabled is false,
// so a selection change that arrives around a project's closing cannot turn actions on again.
void ManagementApp::updateSelectionActions()
{
    auto *selection = ZentavoSelectionManager::instance();
    if (!selection || !m_projectActionsEnabled)
        return;
    const qint32 kind = selection->currentKind();
    const Bitvector &fixtureIds = selection->selection(ZentavoSelectionManager::Fixtures);
    FixtureSummary fixtures;
    try {
        fixtures = summarise(fixtureIds);
    } catch (const Archive::archive_exception &error) {
        // Returning before the first action is touched keeps the previous states together, rather
        // than mixing old and new ones.
        logMessage(LogPriorities::Warning, "Selection actions not updated: %s", error.what());
        return;
    }
    const bool groups = kind == ZentavoSelectionManager::Groups;
    const bool fixturesOrPanels = kind == ZentavoSelectionManager::Fixtures || kind == ZentavoSelectionManager::Panels;
    const int n = fixtures.count;

    // For groups the kind alone is enough; fixtures and panels also need at least one selected
    // fixture, as the kind can be set while the fixture selection is empty.
    const bool editable = groups || (fixturesOrPanels && n > 0);
    setActionEnabled(ContextMenuActions::action(ContextMenuActions::Copy), editable);
    setActionEnabled(deleteAction, editable);
    setActionEnabled(managerAction(ActionManager::SendToBack), editable);
    setActionEnabled(ContextMenuActions::action(ContextMenuActions::ZoomToSelection), editable);

    bool group = false;
    bool ungroup = groups;
    if (fixturesOrPanels) {
        ungroup = false;
        // A selection of root nodes alone gets neither Group nor Ungroup, and an empty one is
        // caught here too because its allRootNodes is true. An empty m_commonGroup also leaves
        // both off.
        if (!fixtures.allRootNodes && m_commonGroup) {
            if (*m_commonGroup == -1) {
                group = true;
            } else {
                const Archive::ConstObjectPtr object = Archive::getObject(GROUP_ARRAY_ID, quint32(*m_commonGroup));
                const auto *commonGroup = object.as<Group>();
                const Bitvector members = commonGroup ? commonGroup->fixtureBitset() : Bitvector();
                // Ungroup needs the whole group and nothing else. For a group of fixtures 4, 5 and
                // 6, selecting 4 and 5 leaves it off, and so does selecting 4 to 7. A missing
                // group object gives an empty set, which matches no selected fixture.
                ungroup = members.size() == fixtureIds.size() && members == fixtureIds;
            }
        }
    }
    setActionEnabled(managerAction(ActionManager::GroupFixtures), group);
    setActionEnabled(managerAction(ActionManager::Ungroup), ungroup);
    setActionEnabled(managerAction(ActionManager::RemoveFromGroup), fixturesOrPanels && fixtures.anyGrouped);
    setActionEnabled(managerAction(ActionManager::Disassociate), fixturesOrPanels && fixtures.anyAssociated);

    // Both answers concern one fixture, so they stay false for any other count.
    bool singleRoot = false;
    bool onString = false;
    if (fixturesOrPanels && n == 1) {
        const Archive::ConstObjectPtr object = Archive::getObject(FIXTURE_ARRAY_ID, fixtures.first);
        const auto *fixture = object.as<Fixture>();
        singleRoot = fixture && isRootNode(*fixture);
        if (const FixtureTopology *topology = m_engine.fixtureTopology.get()) {
            const auto upstream = topology->upstreamLink(fixtures.first);
            // A main link on either side is enough, so the first and the last fixture of a string
            // qualify as well as those between. An upstream link of another kind does not count.
            onString = (upstream.first != FixtureTopology::NoFixture && upstream.second == FixtureTopology::MainLink) ||
                topology->downstreamFixture(fixtures.first, FixtureTopology::MainLink) != FixtureTopology::NoFixture;
        }
    }
    setActionEnabled(addSubFixturesAction, singleRoot);
    setActionEnabled(selectStringAction, onString);
    setActionEnabled(selectGroupedFixturesAction,
                     groups && selection->selection(ZentavoSelectionManager::Groups).count() == 1);

    if (m_engine.toolSet && m_engine.toolSet->topologyCorrectionsTool) {
        const AssociationCorrections &corrections = m_engine.toolSet->topologyCorrectionsTool->associationCorrections();
        bool correctable = false;
        // With fixtures selected, one of them must have a correction; with none selected, any
        // known correction enables the action.
        if (fixturesOrPanels)
            correctable = n > 0 ? corrections.hasCorrectionFor(fixtureIds) : corrections.hasCorrections();
        setActionEnabled(corrections.applySelectedAction(), correctable);
    }

    const bool single = currentSelectionObject().has_value();
    setActionEnabled(selectSameTypeAction, single);
    setActionEnabled(calvioProfilesAction, single);
}

// Gives the array and id of the selection when it is exactly one fixture or panel, and nothing for
// other kinds, an empty selection or several objects.
std::optional<std::pair<Archive::ArrayId, Archive::ObjectId>> ManagementApp::currentSelectionObject() const
{
    auto *selection = ZentavoSelectionManager::instance();
    if (!selection)
        return std::nullopt;
    const qint32 kind = selection->currentKind();
    if (kind != ZentavoSelectionManager::Fixtures && kind != ZentavoSelectionManager::Panels)
        return std::nullopt;
    // The selection kind doubles as the id of the archive array, which is why it can be cast both
    // here and in the result.
    const Bitvector &ids = selection->selection(Archive::ArrayId(kind));
    if (ids.count() != 1)
        return std::nullopt;
    return std::make_pair(Archive::ArrayId(kind), Archive::ObjectId(ids.find_first()));
}

void ManagementApp::setCanvasEditModesEnabled(bool enabled)
{
    // "Edit", "Rear Edit" and "Heat Map" need a project; the video modes follow the platform.
    QActionGroup *modes = CanvasView::displayModeGroup();
    if (!modes)
        return;
    for (QAction *action : modes->actions()) {
        const auto mode = action->data().value<CanvasDisplayMode>();
        if (mode == CanvasDisplayMode::Edit || mode == CanvasDisplayMode::RearEdit ||
            mode == CanvasDisplayMode::HeatMap)
            setActionEnabled(action, enabled);
    }
}

// The flag has to be set before the closing updateSelectionActions, which otherwise returns at
// once and leaves the selection actions as they were at the last close.
void ManagementApp::enableProjectActions()
{
    m_projectActionsEnabled = true;
    ToolSet *tools = m_engine.toolSet.get();
    if (tools && tools->stateMachine) {
        // The check is installed before the state machine hears of the project, so it is in place
        // for whatever projectOpened starts.
        tools->stateMachine->setFixturesAvailableCheck(&ManagementApp::ensureFixturesAvailable);
        tools->stateMachine->projectOpened();
    }
    if (tools && tools->spectrelTool)
        tools->spectrelTool->refreshFromProject();
    // The state given to addSubFixturesAction is provisional: updateSelectionActions sets it again
    // from the selection.
    for (QAction *action : {saveAsAction, saveCopyAction, closeAction, addSubFixturesAction})
        setActionEnabled(action, true);
    setCanvasEditModesEnabled(true);
    for (const auto entry : {ContextMenuActions::ZoomToFit, ContextMenuActions::ShowRootNodes,
                             ContextMenuActions::ShowTopology, ContextMenuActions::ShowTopologyErrors,
                             ContextMenuActions::ShowGroupNames, ContextMenuActions::ShowOnlineState})
        setActionEnabled(ContextMenuActions::action(entry), true);
    updateSelectionActions();
}

// Counterpart of enableProjectActions. Tools are optional here, so each is tested before use.
void ManagementApp::disableProjectActions()
{
    // Cleared first, so that a selection change set off by the steps below finds
    // updateSelectionActions inactive and cannot undo them.
    m_projectActionsEnabled = false;
    ToolSet *tools = m_engine.toolSet.get();
    if (tools && tools->spectrelTool)
        tools->spectrelTool->hideSpectrelAction();
    if (tools && tools->stateMachine)
        tools->stateMachine->projectClosed();
    for (QAction *action : {saveAsAction, saveCopyAction, closeAction})
        setActionEnabled(action, false);
    setCanvasEditModesEnabled(false);
    if (tools && tools->highlightTool)
        tools->highlightTool->clear();
    for (QAction *action : {addSubFixturesAction, selectGroupedFixturesAction, selectStringAction, selectSameTypeAction,
                            deleteAction, calvioProfilesAction})
        setActionEnabled(action, false);
    for (const auto entry :
         {ContextMenuActions::Copy, ContextMenuActions::ZoomToFit, ContextMenuActions::ZoomToSelection,
          ContextMenuActions::ShowRootNodes, ContextMenuActions::ShowTopology, ContextMenuActions::ShowTopologyErrors,
          ContextMenuActions::ShowGroupNames, ContextMenuActions::ShowOnlineState})
        setActionEnabled(ContextMenuActions::action(entry), false);
    // The selection actions stay off until the next enableProjectActions.
    ActionManager::instance()->setSelectionActionsEnabled(false);
    setActionEnabled(managerAction(ActionManager::RemoveFromGroup), false);
    if (tools && tools->topologyCorrectionsTool)
        setActionEnabled(tools->topologyCorrectionsTool->associationCorrections().applySelectedAction(), false);
}

// Drops removed objects from the selection, including those that went with them: removing a group
// can name fixtures in the event's extra data, and removing fixtures can name groups.
void ManagementApp::handleObjectRemovedEvent(const ObjectRemovedEvent &event)
{
    auto *selection = ZentavoSelectionManager::instance();
    if (!selection)
        return;
    const Archive::ObjectBitvectorMap alongWith = removedAlongWith(event.data);
    // The pointer returned refers into alongWith and is valid only while that map lives; null
    // means that no object of the array was removed alongside.
    const auto other = [&alongWith](Archive::ArrayId arrayId) -> const Bitvector * {
        const auto found = alongWith.find(arrayId);
        return found == alongWith.end() ? nullptr : &found->second;
    };
    // One lock: one selection change for the whole removal.
    selection->lock();
    switch (event.archiveTypeId) {
    case FIXTURE_ARRAY_ID:
        deselectFixtures(*selection, event.objectIds);
        if (const Bitvector *groups = other(GROUP_ARRAY_ID))
            selection->selectGroups(*groups, SelectionManager::Deselect);
        break;
    case GROUP_ARRAY_ID:
        selection->selectGroups(event.objectIds, SelectionManager::Deselect);
        if (const Bitvector *fixtures = other(FIXTURE_ARRAY_ID))
            deselectFixtures(*selection, *fixtures);
        break;
    case PRESET_ARRAY_ID:
        selection->selectPresets(event.objectIds, SelectionManager::Deselect);
        break;
    // Layers themselves are not deselected here, only the fixtures that were removed with them.
    case LAYER_ARRAY_ID:
        if (const Bitvector *fixtures = other(FIXTURE_ARRAY_ID))
            deselectFixtures(*selection, *fixtures);
        break;
    default:
        break;
    }
    selection->unlock();
}

// True only if the library already holds a fixture. Accepting the import still gives false,
// because the import has not run by then, so the caller must drop its action and the user starts
// it again afterwards.
bool ManagementApp::ensureFixturesAvailable()
{
    if (FixtureLibrary::hasAnyFixture())
        return true;
    const int answer = UserInterface::instance().question(
        tr("No Fixture Packs"),
        tr("There are no fixtures present in the Fixture Library. Would you like to import packs?"),
        QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
    if (answer == QMessageBox::Ok) {
        // The zero timer defers the import to the event loop, so the caller returns before the
        // action runs. The action is looked up when the timer fires, and a missing one is ignored.
        QTimer::singleShot(0, [] {
            if (QAction *action = UserInterface::instance().fixtureFirmwareAction())
                action->trigger();
        });
    }
    return false;
}

// Replaces the selection with the fixtures of the first selected group; a group that no longer
// exists leaves the selection unchanged. The action is offered for a single group only, so further
// groups are not considered.
void ManagementApp::selectGroupedFixtures()
{
    auto *selection = ZentavoSelectionManager::instance();
    if (!selection)
        return;
    const Bitvector &groups = selection->selection(ZentavoSelectionManager::Groups);
    if (groups.none())
        return;
    const Archive::ConstObjectPtr object = Archive::getObject(GROUP_ARRAY_ID, quint32(groups.find_first()));
    if (const auto *group = object.as<Group>())
        selection->selectFixtures(group->fixtureBitset(), SelectionManager::Clear | SelectionManager::Select);
}

// Replaces the selection with the string of the first selected fixture; other selected fixtures
// have no influence on which string is taken.
void ManagementApp::selectString()
{
    auto *selection = ZentavoSelectionManager::instance();
    if (!selection || !m_engine.fixtureTopology)
        return;
    const Bitvector &fixtures = selection->selection(ZentavoSelectionManager::Fixtures);
    if (fixtures.none())
        return;
    // The result is held as a value of its own, since fixtures refers to the selection that the
    // next call changes.
    const Bitvector string = m_engine.fixtureTopology->stringFixtures(quint32(fixtures.find_first()), false);
    selection->selectFixtures(string, SelectionManager::Clear | SelectionManager::Select);
}

// The library is checked first, so the import question can appear even when the selection then
// turns out not to be a single fixture. Whether that fixture is a root node is tested in
// updateSelectionActions, not here.
void ManagementApp::addSubFixtures()
{
    if (!ensureFixturesAvailable())
        return;
    auto *selection = ZentavoSelectionManager::instance();
    if (!selection || !m_engine.toolSet || !m_engine.toolSet->fixturePainter)
        return;
    const Bitvector &fixtures = selection->selection(ZentavoSelectionManager::Fixtures);
    if (fixtures.count() == 1)
        m_engine.toolSet->fixturePainter->addSubFixtures(quint32(fixtures.find_first()));
}
