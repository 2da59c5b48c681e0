/*
 * Checks which actions a selection turns on, what the selection commands select next, and how
 * object removals and the project-wide on/off switch affect both. The tests act on the application
 * reached through app(), its engine and its selection manager, so a selection, a correction or an
 * enabled state set in one step stays in force until a later step changes it. Outcomes are mostly
 * reduced to text, the names of enabled actions or the ids of selected objects, and compared with
 * literals. Message boxes are answered by scripted replies.
 */
#include "main/tests/AppTesting.h"

#include "appengine/actions/ActionManager.h"
#include "appengine/actions/ContextMenuActions.h"
#include "appengine/tools/AssociationCorrections.h"
#include "appengine/tools/FixtureTopologyCorrectionsTool.h"
#include "commands/ArchiveObjectEvent.h"
#include "commands/FixtureObjectEvents.h"
#include "engine_record/ToolSet.h"
#include "widgets/canvas/CanvasView.h"

#include <QAction>
#include <QActionGroup>
#include <QMessageBox>
#include <QSignalSpy>

namespace {

using namespace app_testing;

class SelectionActionsTest : public AppProjectTest
{
protected:
    void SetUp() override
    {
        AppProjectTest::SetUp();
        // Both actions have to be registered before the project actions are enabled. Without them
        // the registry lookup in enabledActions() would have no action to report for Copy and
        // ZoomToSelection.
        ContextMenuActions::registerAction(ContextMenuActions::Copy, &m_copy);
        ContextMenuActions::registerAction(ContextMenuActions::ZoomToSelection, &m_zoomToSelection);
        app().enableProjectActions();
    }
    void TearDown() override
    {
        app().disableProjectActions();
        // The registry holds the addresses of this fixture's members, so they are withdrawn here,
        // before the members are destroyed and the pointers dangle.
        ContextMenuActions::registerAction(ContextMenuActions::Copy, nullptr);
        ContextMenuActions::registerAction(ContextMenuActions::ZoomToSelection, nullptr);
        // Corrections live in the engine's tool set, not in the fixture, so they are emptied
        // before the base class tears down.
        corrections().clear();
        AppProjectTest::TearDown();
    }

    static AssociationCorrections &corrections()
    {
        return app().engine().toolSet->topologyCorrectionsTool->associationCorrections();
    }

    // The enabled selection actions, in a fixed order.
    static std::string enabledActions()
    {
        // The table order is the order of names in the result, so expected strings must follow it:
        // Ungroup comes before RemoveFromGroup, and CorrectAssociation before SelectSameType. The
        // pointers are looked up again on each call.
        const std::vector<std::pair<const char *, QAction *>> actions = {
            {"Copy", ContextMenuActions::action(ContextMenuActions::Copy)},
            {"Delete", ManagementApp::deleteAction},
            {"SendToBack", ActionManager::instance()->action(ActionManager::SendToBack)},
            {"ZoomToSelection", ContextMenuActions::action(ContextMenuActions::ZoomToSelection)},
            {"Group", ActionManager::instance()->action(ActionManager::GroupFixtures)},
            {"Ungroup", ActionManager::instance()->action(ActionManager::Ungroup)},
            {"RemoveFromGroup", ActionManager::instance()->action(ActionManager::RemoveFromGroup)},
            {"Disassociate", ActionManager::instance()->action(ActionManager::Disassociate)},
            {"AddSubFixtures", ManagementApp::addSubFixturesAction},
            {"SelectGroupedFixtures", ManagementApp::selectGroupedFixturesAction},
            {"SelectString", ManagementApp::selectStringAction},
            {"CorrectAssociation", corrections().applySelectedAction()},
            {"SelectSameType", ManagementApp::selectSameTypeAction},
            {"Calvio", ManagementApp::calvioProfilesAction},
        };
        std::string text;
        // A null action is skipped just like a disabled one, so a missing name does not tell the
        // two apart. Names are joined by single spaces, and no enabled action gives an empty
        // string.
        for (const auto &[name, action] : actions)
            if (action && action->isEnabled())
                text += (text.empty() ? "" : " ") + std::string(name);
        return text;
    }

    QAction m_copy;
    QAction m_zoomToSelection;
};

TEST_F(SelectionActionsTest, EnabledActionsFollowTheSelection)
{
    const std::string edit = "Copy Delete SendToBack ZoomToSelection";
    // One selection and its expected outcome. commonGroup is the group shared by the selected
    // fixtures, -1 when they are ungrouped, and empty when there is no single answer, as for
    // fixtures 0 to 3, where 0 to 2 are in group 0 and 3 is in none.
    struct Row
    {
        const char *name;
        std::function<void()> select;
        bool remoteClient;
        std::string enabled;
        std::optional<qint32> commonGroup;
    };
    const auto fixtures = [this](std::initializer_list<quint32> ids) { return [this, ids] { selectFixtures(ids); }; };
    const auto groups = [](std::initializer_list<quint32> ids) {
        return [ids] { selection().selectGroups(bits(200, ids), SelectionManager::Clear | SelectionManager::Select); };
    };
    const auto panels = [](std::initializer_list<quint32> ids) {
        return [ids] { selection().selectPanels(bits(2048, ids), SelectionManager::Clear | SelectionManager::Select); };
    };
    // The correction is added when the row runs, not when the table is built, because the loop
    // clears all corrections at the start of each row. It is also in place before the selection
    // changes.
    const auto withCorrection = [this](quint32 fixtureId, std::function<void()> select) {
        return [fixtureId, select] {
            corrections().addCorrection(fixtureId, 0x0000'0A0B'0C0D'0000);
            select();
        };
    };
    // Neighbouring rows differ in one condition. Fixtures 0, 1 and 2 are the whole of group 0 and
    // allow Ungroup; fixture 1 alone does not, but as a single fixture it gains SelectString,
    // SelectSameType and Calvio. A correction for fixture 5 counts when no fixture is selected,
    // but not when only fixture 3 is.
    const std::vector<Row> rows = {
        {"nothing", [] {}, false, "", std::nullopt},
        {"one whole group", fixtures({0, 1, 2}), false, edit + " Ungroup RemoveFromGroup", 0},
        {"a group and one outside", fixtures({0, 1, 2, 3}), false, edit + " RemoveFromGroup", std::nullopt},
        {"part of a group, wired both ways", fixtures({1}), false,
         edit + " RemoveFromGroup SelectString SelectSameType Calvio", 0},
        {"the head of a string", fixtures({0}), false, edit + " RemoveFromGroup SelectString SelectSameType Calvio", 0},
        {"one loose ungrouped fixture", fixtures({3}), false, edit + " Group SelectSameType Calvio", -1},
        {"only a root node", fixtures({4}), false, edit + " AddSubFixtures SelectSameType Calvio", -1},
        {"an associated fixture", fixtures({5}), false, edit + " Group Disassociate SelectSameType Calvio", -1},
        {"a fixture without its template", fixtures({6}), false, edit + " Group SelectSameType Calvio", -1},
        {"a correction for a selected fixture", withCorrection(3, fixtures({3})), false,
         edit + " Group CorrectAssociation SelectSameType Calvio", -1},
        {"a correction for another fixture", withCorrection(5, fixtures({3})), false,
         edit + " Group SelectSameType Calvio", -1},
        {"panels without fixtures and a correction", withCorrection(5, panels({7, 8})), false, "CorrectAssociation",
         std::nullopt},
        {"one group", groups({0}), false, edit + " Ungroup SelectGroupedFixtures", std::nullopt},
        {"two groups", groups({0, 1}), false, edit + " Ungroup", std::nullopt},
        {"a remote client connected", fixtures({3}), true, "", -1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from no corrections, no selection and enabled project actions, so its
        // result does not depend on the rows before it.
        corrections().clear();
        selection().reset();
        app().enableProjectActions();
        row.select();
        // Disabling comes after selecting, which shows that the actions go off while commonGroup()
        // still answers from the selection.
        if (row.remoteClient)
            app().disableProjectActions();
        EXPECT_EQ(enabledActions(), row.enabled);
        EXPECT_EQ(app().commonGroup(), row.commonGroup);
    }
    // While disabled, selection changes leave the actions off.
    selectFixtures({5});
    // The last row left the project actions disabled, which is the state this check relies on.
    EXPECT_EQ(enabledActions(), "");
    app().enableProjectActions();
    // Enabling works out the actions from the present selection, fixture 5, although it was
    // selected while they were off.
    EXPECT_EQ(enabledActions(), edit + " Group Disassociate SelectSameType Calvio");
}

TEST_F(SelectionActionsTest, SelectionCommands)
{
    selection().selectGroups(bits(200, {1, 0}), SelectionManager::Clear | SelectionManager::Select);
    ManagementApp::selectGroupedFixturesAction->trigger();
    EXPECT_EQ(idsText(selection().selection(ZentavoSelectionManager::Fixtures)), "0,1,2") << "the lowest group";

    // Fixture 2 belongs to the string 0, 1, 2, which replaces the selection, so fixture 3 drops
    // out. Fixture 3 alone has no string and stays selected.
    selectFixtures({2, 3});
    app().selectString();
    EXPECT_EQ(idsText(selection().selection(ZentavoSelectionManager::Fixtures)), "0,1,2");
    selectFixtures({3});
    app().selectString();
    EXPECT_EQ(idsText(selection().selection(ZentavoSelectionManager::Fixtures)), "3");

    // "Select Fixtures With Same Type": every fixture of the panel template, itself included.
    ManagementApp::selectSameTypeAction->trigger();
    // Fixture 3 is the starting point. Fixture 4, the root node, and fixture 6, which lacks its
    // template, are not among the matches.
    EXPECT_EQ(idsText(selection().selection(ZentavoSelectionManager::Fixtures)), "0,1,2,3,5,7");
    // With nothing selected there is no type to match, so the command selects nothing rather than
    // everything.
    selection().reset();
    ManagementApp::selectSameTypeAction->trigger();
    EXPECT_EQ(idsText(selection().selection(ZentavoSelectionManager::Fixtures)), "");
}

TEST_F(SelectionActionsTest, AddSubFixturesWithAnEmptyLibraryAsksAndAddsNothing)
{
    selectFixtures({4});
    // Accepting the offer must add no fixtures either, so both answers expect the same count.
    // Clearing first makes the box count below cover this pass alone.
    for (int answer : {QMessageBox::Cancel, QMessageBox::Ok}) {
        headless().clear();
        headless().scriptAnswer(answer);
        const auto fixturesBefore = Archive::objectCount(FIXTURE_ARRAY_ID);
        ManagementApp::addSubFixturesAction->trigger();
        QCoreApplication::processEvents();
        EXPECT_EQ(Archive::objectCount(FIXTURE_ARRAY_ID), fixturesBefore);
        // Fatal on failure, because the next checks index the first box.
        ASSERT_EQ(headless().boxes().size(), 1u);
        EXPECT_EQ(headless().boxes()[0].title, QStringLiteral("No Fixture Packs"));
        EXPECT_EQ(
            headless().boxes()[0].text,
            QStringLiteral("There are no fixtures present in the Fixture Library. Would you like to import packs?"));
    }
    EXPECT_FALSE(ManagementApp::ensureFixturesAvailable());
}

TEST_F(SelectionActionsTest, RemovedObjectsAreDeselectedInOneChange)
{
    // The spy is cleared after each selection is set up, so a count of 1 covers only the removal
    // event. sendEvent() delivers synchronously, so the count can be read straight after it.
    QSignalSpy changes(&selection(), &SelectionManager::selectionChanged);

    // Fixtures removed: one change, the template selection cleared with them.
    selectFixtures({0, 1, 3});
    selection().selectFixtureTemplate(0, SelectionManager::Select);
    changes.clear();
    // Several removed objects travel in objectIds with an invalid single id; the later events for
    // one group or one layer pass its id directly.
    ObjectRemovedEvent fixturesGone(FIXTURE_ARRAY_ID, Archive::INVALID_OBJECT);
    fixturesGone.objectIds = bits(2200, {0, 1});
    QCoreApplication::sendEvent(&app(), &fixturesGone);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(idsText(selection().selection(ZentavoSelectionManager::Fixtures)), "3");
    EXPECT_EQ(idsText(selection().selection(ZentavoSelectionManager::FixtureTemplates)), "");

    // Along with a group: still one change (deselecting groups clears the fixtures, the
    // selection manager's rule).
    selectFixtures({0, 1, 3});
    changes.clear();
    // The event is reused, so it still carries fixtures 0 and 1, and the map adds group 0 to the
    // same removal.
    fixturesGone.data = QVariant::fromValue(Archive::ObjectBitvectorMap{{GROUP_ARRAY_ID, bits(200, {0})}});
    QCoreApplication::sendEvent(&app(), &fixturesGone);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(idsText(selection().selection(ZentavoSelectionManager::Groups)), "");

    // Groups removed along with fixtures; an extra value that is no map counts as none.
    selection().selectGroups(bits(200, {0, 1}), SelectionManager::Clear | SelectionManager::Select);
    changes.clear();
    ObjectRemovedEvent groupGone(GROUP_ARRAY_ID, 0);
    groupGone.data = QStringLiteral("not a map");
    QCoreApplication::sendEvent(&app(), &groupGone);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(idsText(selection().selection(ZentavoSelectionManager::Groups)), "1");

    // Layers removed with their fixtures.
    selectFixtures({3, 5});
    changes.clear();
    // Fixture 5 is named only in the map, so its deselection shows that the map is read for a
    // removed layer too.
    ObjectRemovedEvent layerGone(LAYER_ARRAY_ID, 4);
    layerGone.data = QVariant::fromValue(Archive::ObjectBitvectorMap{{FIXTURE_ARRAY_ID, bits(2200, {5})}});
    QCoreApplication::sendEvent(&app(), &layerGone);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(idsText(selection().selection(ZentavoSelectionManager::Fixtures)), "3");
}

TEST_F(SelectionActionsTest, CanvasEditModesFollowTheProjectActions)
{
    CanvasView view(app().engine());
    QActionGroup *modes = CanvasView::displayModeGroup();
    ASSERT_NE(modes, nullptr);
    const auto modeAction = [modes](CanvasDisplayMode mode) -> QAction * {
        for (QAction *action : modes->actions()) {
            if (action->data().value<CanvasDisplayMode>() == mode)
                return action;
        }
        return nullptr;
    };
    const CanvasDisplayMode projectModes[] = {CanvasDisplayMode::Edit, CanvasDisplayMode::RearEdit,
                                              CanvasDisplayMode::HeatMap};
    QAction *video = modeAction(CanvasDisplayMode::VideoOnly);
    ASSERT_NE(video, nullptr);
    // Switched off by hand first, so that an enableProjectActions() reaching beyond the project
    // modes would turn it on and fail the last check.
    video->setEnabled(false);
    app().disableProjectActions();
    for (const CanvasDisplayMode mode : projectModes)
        EXPECT_FALSE(modeAction(mode)->isEnabled()) << int(mode);
    app().enableProjectActions();
    for (const CanvasDisplayMode mode : projectModes)
        EXPECT_TRUE(modeAction(mode)->isEnabled()) << int(mode);
    EXPECT_FALSE(video->isEnabled()) << "the video modes follow the platform, not the project";
}

} // namespace
