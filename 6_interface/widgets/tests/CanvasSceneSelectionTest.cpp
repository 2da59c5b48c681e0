// The canvas scene's selection and item states over a small in-memory project: the items follow
// the application's selection manager (connected as the application connects it), clicks and
// rubber bands drive it, the lock cache and the "Rotate Selection" rule, the panel states from a
// real panel topology and error model, and the five display actions.
#include "widgets/canvas/CanvasScene.h"

#include "widgets/canvas/CanvasFixture.h"
#include "widgets/canvas/CanvasGeometryCache.h"
#include "widgets/canvas/CanvasGroup.h"
#include "widgets/canvas/CanvasScenePrivate.h"

#include "appengine/actions/ActionManager.h"
#include "appengine/layers/LayerCache.h"
#include "appengine/selection/ZentavoSelectionManager.h"
#include "command_helpers/ProjectTemplates.h"
#include "commands/ArchiveCommand.h"
#include "commands/CanvasPropertyCommands.h"
#include "commands/CommandExecutor.h"
#include "engine_record/ZentavoAppEngine.h"
#include "models/CombinedPanelErrorModel.h"
#include "models/FixtureErrorModel.h"
#include "models/PanelErrorModel.h"
#include "topology/PanelTopology.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/ConfiguredFixtures.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureErrors.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/Panel.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"

#include "testing/Grabs.h"

#include <QAction>
#include <QCoreApplication>
#include <QGraphicsView>
#include <QSignalSpy>
#include <QTranslator>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Manager = ZentavoSelectionManager;
using Flags = SelectionManager::SelectionFlags;

// Only these two keys are answered by the template lookup that SelectionProject installs; it
// returns nullptr for any other key.
const FixTemplateKey SelectionPanelKey(1, 1, 0x100);
const FixTemplateKey SelectionRootKey(1, 2, 0x100);
// A panel counts as identifying when its reported value for this parameter is 1. The tests below
// use 0 and 2 as values that must not raise the mark.
constexpr PID TestPatternPid{7, 0};

// The cache is created on the first call and never deleted, so a single instance serves each test
// in the process. Whatever one test leaves in it is still there for the next, which is why show()
// clears it before reloading.
LayerCache &selectionLayerCache()
{
    static LayerCache *cache = LayerCache::create();
    return *cache;
}

// Iterating a Bitvector yields the indices of its set bits. Copying them into a std::set lets
// EXPECT_EQ compare the ids whatever the length of the vector.
std::set<quint32> idsOf(const Bitvector &bits)
{
    return std::set<quint32>(bits.begin(), bits.end());
}

// The tests pass 2200 bits for fixtures and 200 for groups, far above the highest id they use.
// Keep size greater than each id when adding cases.
Bitvector bitsOf(size_t size, const std::set<quint32> &ids)
{
    Bitvector bits(size);
    for (quint32 id : ids)
        bits.set(id);
    return bits;
}

// Refuses or takes every command, keeping the name of the last one.
class RecordingExecutor : public CommandExecutor
{
public:
    // Taking a command destroys it without running it, so the project's data stays as it was.
    // Refusing leaves the command with the caller, as the unique_ptr is not touched.
    bool executeCommand(std::unique_ptr<ArchiveCommand> &command) override
    {
        last = command.get();
        // The type has to be noted before the reset below, because the object is gone afterwards.
        // For the same reason last may only be compared as an address, never dereferenced.
        lastWasGroupNames = dynamic_cast<SetGroupNamesVisibleCommand *>(command.get()) != nullptr;
        ++count;
        if (!accept)
            return false;
        command.reset();
        return true;
    }
    bool executeUndoCommand(std::unique_ptr<QUndoCommand> &) override { return false; }
    std::shared_ptr<const PlatformDefinition> platformDefinition() const override { return {}; }

    // Switched by the test while the executor is installed, to play both outcomes of the same
    // option.
    bool accept = true;
    const void *last = nullptr;
    bool lastWasGroupNames = false;
    int count = 0;
};

// Fixtures of 40 x 40 in a row (fixture n at x = 40 n) on layer 0, fixture 0 to 9 by default.
// Groups and locks as each test asks; the selection manager drives the scene.
struct SelectionProject
{
    object_test::ProjectTestDatabase database{{{LIVE_CONTROL_ARRAY_ID, 0x80000000u, QStringLiteral("control"), 512},
                                               {LAYER_ARRAY_ID, 0x80000000u, QStringLiteral("layer"), 64},
                                               {PANEL_ARRAY_ID, 0x80000000u, QStringLiteral("panel"), 2048}}};
    // The lookup hands out pointers to these two members while the database holds clones. The
    // members must therefore live for as long as the lookup is installed.
    FixtureTemplate panel;
    FixtureTemplate root;
    quint32 panelTemplateId = 0;
    quint32 rootTemplateId = 0;
    // Declared before the scene, which is built on a reference to it, so that it is destroyed
    // after the scene.
    ZentavoAppEngine engine;
    std::unique_ptr<CanvasScene> scene;
    // Not owned through this pointer: the constructor gets it from createInstance() and the
    // destructor ends it with destroyInstance().
    Manager *selection = nullptr;

    // Prepares everything except the scene: templates, canvas properties, a visible layer 0 and
    // the selection manager. Tests then add their fixtures and groups and call show(), which reads
    // them.
    SelectionProject()
    {
        // Called only for its effect: the layer cache exists from here on, before anything else is
        // set up.
        selectionLayerCache();
        panel.key = SelectionPanelKey;
        panel.setDimensions(40, 40, 40, 40);
        // The template carries the parameter definition so that PanelSide::setPanel can find it
        // here and give it to a panel.
        panel.addParameter(Parameter::define(TestPatternPid, 1, Parameter::Access::ReadWrite,
                                             Parameter::Type::UnsignedInt, Parameter::Unit::Dimensionless, 0,
                                             Parameter::Scope::All),
                           false);
        root.key = SelectionRootKey;
        root.setDimensions(1, 1, 40, 40);
        root.fixtureClass = FixtureClass::RootNode;
        root.portCount = 2;
        panelTemplateId = database.add(FIXTURE_TEMPLATE_ARRAY_ID, panel.clone());
        rootTemplateId = database.add(FIXTURE_TEMPLATE_ARRAY_ID, root.clone());
        // Stored under the well-known id, because the display action test reads and edits this
        // object through canvasPropertiesRef.
        database.add(MISC_ARRAY_ID, std::make_unique<CanvasProperties>(), canvasPropertiesRef.objectId);
        // The lambda captures this, so it must be taken out again before the project dies; the
        // destructor does that.
        setLibraryTemplateLookup([this](const FixTemplateKey &key) -> const FixtureTemplate * {
            return key == SelectionPanelKey ? &panel : key == SelectionRootKey ? &root : nullptr;
        });
        auto layer = std::make_unique<Layer>();
        layer->visible = true;
        database.add(LAYER_ARRAY_ID, std::move(layer), 0);
        selection = Manager::createInstance(nullptr, nullptr);
        // Qt lets only checkable actions be checked. Without this the rotation test could not
        // start from a checked action and see a refusal uncheck it.
        if (QAction *rotate = ActionManager::instance()->action(ActionManager::RotateSelection))
            rotate->setCheckable(true);
    }
    // The scene goes first, while the selection manager and the geometry cache it was working with
    // still exist. The lookup and the executor are global too, and clearing them keeps pointers to
    // this project or to a test's local executor from reaching the next test.
    ~SelectionProject()
    {
        scene.reset();
        Manager::destroyInstance();
        ActionManager::destroyInstance();
        CanvasGeometryCache::destroyInstance();
        setLibraryTemplateLookup(nullptr);
        CommandExecutor::setInstance(nullptr);
    }

    // Fixture n covers x from 40 n to 40 n + 40 and y from 0 to 40, so fixture 3 lies between 120
    // and 160. Rubber band rectangles and pixel positions in the tests are worked out from this.
    void addFixture(quint32 id, quint32 groupId = Archive::INVALID_OBJECT, bool locked = false, bool rootNode = false)
    {
        auto fixture = std::make_unique<Fixture>(rootNode ? rootTemplateId : panelTemplateId);
        fixture->position = QPointF(40.0 * id, 0);
        fixture->layerId = 0;
        // Membership is stored on both sides. A test that passes a group id here has to name the
        // same fixture in the member set it gives to addGroup().
        fixture->groupId = groupId;
        fixture->locked = locked;
        // PanelSide::setPanel uses the same formula, and that is how a panel is matched to its
        // fixture. Fixture 2 gets 0x30000; adding one keeps fixture 0 from having address zero.
        fixture->nodeAddress = quint64(id + 1) << 16;
        database.add(FIXTURE_ARRAY_ID, std::move(fixture), id);
    }
    void addGroup(quint32 id, const std::set<quint32> &members, bool locked = false)
    {
        auto group = std::make_unique<Group>();
        group->fixtures = members;
        group->locked = locked;
        database.add(GROUP_ARRAY_ID, std::move(group), id);
    }
    // The scene over what was added, connected to the selection manager.
    void show()
    {
        // Both caches are refilled from the database before the scene is built and loaded, so
        // fixtures, groups and layers have to be added before show(). The layer cache is cleared
        // first because it may still hold the layers of an earlier test.
        CanvasGeometryCache::instance().reload();
        selectionLayerCache().clear();
        selectionLayerCache().reload();
        scene = std::make_unique<CanvasScene>(engine);
        scene->reload();
        // Connected last, so the scene hears only of selection changes made after it has loaded
        // its items. With the scene as context object, the connection ends when the scene is
        // destroyed.
        QObject::connect(selection, &SelectionManager::selectionChanged, scene.get(),
                         &CanvasScene::handleSelectionChange);
    }
    // Ten fixtures; 0 and 1 in group 0, 2 and 3 in group 1, the rest ungrouped.
    void showRow()
    {
        // Ids 0 and 1 go to group 0, ids 2 and 3 to group 1, and 4 to 9 get INVALID_OBJECT. Group
        // g thus holds fixtures 2 g and 2 g + 1, which the rubber band test relies on.
        for (quint32 id = 0; id < 10; ++id)
            addFixture(id, id < 2 ? 0 : id < 4 ? 1 : Archive::INVALID_OBJECT);
        addGroup(0, {0, 1});
        addGroup(1, {2, 3});
        show();
    }

    CanvasScenePrivate &record() { return scene->record(); }
    // Dereferences the scene's answer directly, so it may only be called after show() and for a
    // fixture that was added.
    CanvasFixture &item(quint32 id) { return *scene->canvasFixture(qint32(id)); }
    // True only if all the given bits are set. A false answer for two bits together still allows
    // one of them, so tests that want both gone mask state() and compare with 0.
    bool has(quint32 id, qint32 bits) { return (item(id).state() & bits) == bits; }
    // This is the scene's view, in which the members of a selected group count as selected. The
    // manager's view below holds only fixtures selected as fixtures, so with group 1 selected this
    // gives {2, 3} and managerGroups() gives {1}.
    std::set<quint32> selectedFixtures() { return idsOf(record().selectedFixtures); }
    std::set<quint32> managerFixtures() { return idsOf(selection->selection(Manager::Fixtures)); }
    std::set<quint32> managerGroups() { return idsOf(selection->selection(Manager::Groups)); }
};

// The canvas's texts in upper case.
struct SelectionUpperCaseTranslator : QTranslator
{
    // A QTranslator that has loaded no file reports itself as empty, and Qt does not treat
    // installing an empty one as a language change.
    bool isEmpty() const override { return false; }
    // Answers only for the context of the canvas texts. The null string returned for other
    // contexts makes Qt go on to the next translator and finally to the source text.
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        return qstrcmp(context, "CanvasScenePrivate") == 0 ? QString::fromUtf8(sourceText).toUpper() : QString();
    }
};

// Fills in the ids of one kind only. The tests pass the result to handleSelectionChange() as its
// first argument for what was deselected, or as its second for what was selected.
IdChangeSet changeOf(IdChangeSet::TypeId type, size_t size, const std::set<quint32> &ids)
{
    IdChangeSet set;
    set.ids(type) = bitsOf(size, ids);
    return set;
}

} // namespace

// Feeds change sets straight to the scene's record, so the manager's own selection plays no part.
// Fixture 2 is the interesting one, being selected both by itself and as a member of group 0.
TEST(CanvasSelection, GroupSelectionMarksMembersAndItsDeselectionTakesExactlyThem)
{
    SelectionProject project;
    for (quint32 id = 0; id < 6; ++id)
        project.addFixture(id, id < 3 ? 0 : Archive::INVALID_OBJECT);
    project.addGroup(0, {0, 1, 2});
    project.show();
    CanvasScenePrivate &record = project.record();
    // Fixtures 2 and 5 selected as fixtures, then group 0 on top (the change sets as the canvas
    // gets them; the manager itself keeps the two kinds apart).
    record.handleSelectionChange({}, changeOf(Manager::Fixtures, 2200, {2, 5}));
    EXPECT_TRUE(project.item(2).isSelected());
    record.handleSelectionChange({}, changeOf(Manager::Groups, 200, {0}));
    // Group 0 adds 0 and 1 to the earlier {2, 5}, and fixture 2 is not counted twice. The member
    // mark goes to 0, 1 and 2 only; fixture 5 stays merely selected.
    EXPECT_EQ(project.selectedFixtures(), (std::set<quint32>{0, 1, 2, 5}));
    for (quint32 id : {0u, 1u, 2u})
        EXPECT_TRUE(project.has(id, CanvasFixture::GroupSelected)) << id;
    EXPECT_FALSE(project.has(5, CanvasFixture::GroupSelected));
    EXPECT_TRUE(project.scene->groupItem(0)->isSelected());
    // Marked members are also raised above their neighbours.
    EXPECT_EQ(project.item(0).zValue(), CanvasFixture::RaisedZValue);

    record.handleSelectionChange(changeOf(Manager::Groups, 200, {0}), {});
    // Fixture 2 leaves with its group although it had been selected on its own before. The scene
    // does not remember the earlier reason, and only fixture 5, which is no member, remains.
    EXPECT_EQ(project.selectedFixtures(), (std::set<quint32>{5}));
    for (quint32 id : {0u, 1u, 2u})
        EXPECT_FALSE(project.has(id, CanvasFixture::GroupSelected)) << id;
    EXPECT_FALSE(project.scene->groupItem(0)->isSelected());
}

// The manager holds only group 1 throughout. Whatever the scene shows beyond that group's members
// after the bad change set must therefore have been removed by reading the manager again.
TEST(CanvasSelection, AGroupGoneFromTheProjectRebuildsTheWholeSelection)
{
    SelectionProject project;
    project.showRow();
    CanvasScenePrivate &record = project.record();
    project.selection->selectGroup(1, Flags(SelectionManager::Select));
    EXPECT_EQ(project.selectedFixtures(), (std::set<quint32>{2, 3}));
    // Marks left over from elsewhere: an item selected and a member mark of no selected group.
    project.item(7).setSelected(true);
    // Fixture 0 belongs to group 0, which is not selected, so handling group 1 alone would never
    // reach this mark.
    project.item(0).setState(CanvasFixture::GroupSelected);
    // Group 9 does not exist: the change is not trusted, the manager is read again.
    record.handleSelectionChange({}, changeOf(Manager::Groups, 200, {1, 9}));
    // Both planted marks have to vanish and group 1 has to survive. An update that only skipped
    // the unknown id 9 would leave items 7 and 0 marked.
    EXPECT_EQ(project.selectedFixtures(), (std::set<quint32>{2, 3}));
    EXPECT_FALSE(project.item(7).isSelected());
    EXPECT_FALSE(project.has(0, CanvasFixture::GroupSelected));
    EXPECT_TRUE(project.has(2, CanvasFixture::GroupSelected));
    EXPECT_FALSE(project.item(2).isSelected()) << "members are marked, not selected themselves";
    EXPECT_TRUE(project.scene->groupItem(1)->isSelected());
    EXPECT_FALSE(project.scene->groupItem(0)->isSelected());
}

// Each case clicks fixture 3 and looks at the selection twice: right after the press and after the
// release or the start of a drag. A click on something already selected is held back until the
// release, since the press may turn into a drag of the whole selection.
TEST(CanvasSelection, ClicksSelectAtOnceOrAtTheRelease)
{
    struct Case
    {
        const char *name;
        // The manager's fixtures before the click. The case is a click on a selected object
        // exactly when 3 is among them.
        std::set<quint32> before;
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        // True stands for a choice from the menu, which no release follows that could apply a
        // deferred change, so the selection must already be final at the press.
        bool picked;
        std::set<quint32> atPress;
        bool release; // false: a drag starts instead
        std::set<quint32> afterwards;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const std::vector<Case> cases = {
        {"unselected: replaces", {1}, Qt::LeftButton, none, false, {3}, true, {3}},
        {"unselected with Ctrl: adds", {1}, Qt::LeftButton, ctrl, false, {1, 3}, true, {1, 3}},
        {"selected: only at the release", {1, 3}, Qt::LeftButton, none, false, {1, 3}, true, {3}},
        {"selected, then dragged: all stay", {1, 3}, Qt::LeftButton, none, false, {1, 3}, false, {1, 3}},
        {"selected, right button: nothing", {1, 3}, Qt::RightButton, none, false, {1, 3}, true, {1, 3}},
        {"selected, picked from the menu: at once", {1, 3}, Qt::LeftButton, none, true, {3}, true, {3}},
        {"selected with Ctrl: off at the release", {1, 3}, Qt::LeftButton, ctrl, false, {1, 3}, true, {1}},
        {"selected with Ctrl, dragged: stays", {1, 3}, Qt::LeftButton, ctrl, false, {1, 3}, false, {1, 3}},
        {"selected with Ctrl, picked: off at once", {1, 3}, Qt::LeftButton, ctrl, true, {1}, true, {1}},
    };
    SelectionProject project;
    project.showRow();
    CanvasScenePrivate &record = project.record();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clear with Select replaces the selection, which makes the cases independent of their
        // order.
        project.selection->selectFixtures(bitsOf(2200, c.before), SelectionManager::Clear | SelectionManager::Select);
        record.handleItemClickSelection(Manager::Fixtures, 3, c.button, c.modifiers, c.picked);
        EXPECT_EQ(project.managerFixtures(), c.atPress);
        // The release applies what the press deferred and a drag drops it. With {1, 3} selected, a
        // plain left click leaves {1, 3} at the press; applying then gives {3}, while clearing
        // keeps {1, 3}. With Ctrl the release gives {1} instead.
        if (c.release)
            record.applyPendingSelections();
        else
            record.clearPendingSelections();
        EXPECT_EQ(project.managerFixtures(), c.afterwards);
        EXPECT_EQ(project.selectedFixtures(), c.afterwards);
        // An array of 0xFFFFFFFF marks a slot with nothing pending. Both ways out must empty both
        // slots, or a leftover entry would be applied at the end of a later click.
        EXPECT_EQ(record.pendingSelect.array, 0xFFFFFFFFu);
        EXPECT_EQ(record.pendingDeselect.array, 0xFFFFFFFFu);
    }
    // Ctrl on a selected object notes the button for the context menu.
    project.selection->selectFixture(3, SelectionManager::Clear | SelectionManager::Select);
    record.handleItemClickSelection(Manager::Fixtures, 3, Qt::RightButton, ctrl, false);
    EXPECT_TRUE(record.rightPressOnSelected);
    // The note follows the latest press, so a left press after a right one withdraws it.
    record.handleItemClickSelection(Manager::Fixtures, 3, Qt::LeftButton, ctrl, false);
    EXPECT_FALSE(record.rightPressOnSelected);
    // A click on a group item selects the group, whose members the canvas marks.
    record.clearPendingSelections();
    // Starts with nothing pending and fixture 3 selected. Group 1 is not selected yet, so the
    // click takes effect at once, without a release.
    record.handleItemClickSelection(Manager::Groups, 1, Qt::LeftButton, none, false);
    EXPECT_EQ(project.managerGroups(), (std::set<quint32>{1}));
    EXPECT_EQ(project.selectedFixtures(), (std::set<quint32>{2, 3}));
}

// The mode is worked out by a static function from its three arguments alone, so no project or
// scene is needed.
TEST(CanvasSelection, RubberBandModeFollowsThePreferenceAndTheDirection)
{
    const QPointF left(0, 0);
    const QPointF right(100, 0);
    struct Case
    {
        // 0 asks for items wholly inside and 1 for items merely touched, in either direction. 2
        // decides by direction: rightwards means inside and leftwards means touched. Other values,
        // such as 7 and -1, behave like 0.
        int preference;
        QPointF press;
        QPointF release;
        Qt::ItemSelectionMode mode;
    };
    const Case cases[] = {
        {0, left, right, Qt::ContainsItemBoundingRect},  {0, right, left, Qt::ContainsItemBoundingRect},
        {1, left, right, Qt::IntersectsItemShape},       {1, right, left, Qt::IntersectsItemShape},
        {2, left, right, Qt::ContainsItemBoundingRect},  {2, right, left, Qt::IntersectsItemShape},
        {2, left, left, Qt::ContainsItemBoundingRect},   {7, right, left, Qt::ContainsItemBoundingRect},
        {-1, right, left, Qt::ContainsItemBoundingRect},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.preference) + " from x " + std::to_string(c.press.x()));
        EXPECT_EQ(CanvasScenePrivate::selectionModeForRect(c.preference, c.press, c.release), c.mode);
    }
}

// Runs each band over the same row and compares the manager's fixtures and groups separately. A
// band yields either groups or fixtures, not both: Shift or an ungrouped fixture among the caught
// ones turns the result into fixtures.
TEST(CanvasSelection, RubberBandSelectsGroupsUnlessShiftOrAnUngroupedFixture)
{
    // Fixtures 0, 1 in group 0 (x 0 to 80), 2, 3 in group 1 (80 to 160), 4 and on ungrouped.
    struct Case
    {
        const char *name;
        int preference;
        bool rightToLeft;
        QRectF band;
        // Ctrl: what was selected before the band stays selected.
        bool keep;
        bool shift;
        std::set<quint32> fixtures;
        std::set<quint32> groups;
    };
    // Spans x from -5 to 125. Fixtures 0 to 2 end at 120 and are inside, while fixture 3 runs from
    // 120 to 160 and is only touched. Group 1 is therefore not held whole, and inside mode gives
    // group 0 alone.
    const QRectF threeInside(-5, -5, 130, 50); // holds 0 to 2 wholly, touches 3
    // Spans x from 125 to 175 and y from 5 to 25, so it holds no fixture wholly. Touching catches
    // fixture 3 of group 1 and the ungrouped fixture 4, and the latter makes the result {3, 4}
    // instead of group 1.
    const QRectF overUngrouped(125, 5, 50, 20); // touches 3 and 4
    const std::vector<Case> cases = {
        {"inside: the group held whole", 0, false, threeInside, false, false, {}, {0}},
        {"inside, right to left: the same", 0, true, threeInside, false, false, {}, {0}},
        {"touching: both groups", 1, false, threeInside, false, false, {}, {0, 1}},
        {"by direction, left to right: inside", 2, false, threeInside, false, false, {}, {0}},
        {"by direction, right to left: touching", 2, true, threeInside, false, false, {}, {0, 1}},
        {"Shift: the fixtures", 0, false, threeInside, false, true, {0, 1, 2}, {}},
        {"Shift and touching", 2, true, threeInside, false, true, {0, 1, 2, 3}, {}},
        {"an ungrouped fixture caught: fixtures", 1, false, overUngrouped, false, false, {3, 4}, {}},
        {"inside only the ungrouped one", 0, false, QRectF(155, -5, 50, 50), false, false, {4}, {}},
        {"Ctrl keeps the selection", 0, false, QRectF(195, -5, 50, 50), true, true, {4, 5}, {}},
        {"empty band clears", 0, false, QRectF(300, 0, 0, 40), false, false, {}, {}},
    };
    SelectionProject project;
    project.showRow();
    CanvasScenePrivate &record = project.record();
    QSignalSpy changes(project.selection, &SelectionManager::selectionChanged);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Fixture 4 is selected before each band, so a band without Ctrl has to drop it unless it
        // catches it again. The Ctrl case spans 195 to 245, holds only fixture 5 and so ends with
        // {4, 5}.
        project.selection->selectFixtures(bitsOf(2200, {4}), SelectionManager::Clear | SelectionManager::Select);
        // Forgets the signals of the line above, leaving only those of the band to be counted.
        changes.clear();
        record.rubberBand = c.band;
        // The rectangle is the same for both directions; only the corners given as press and
        // release change sides, and with them the mode for preference 2.
        const QPointF press = c.rightToLeft ? c.band.topRight() : c.band.topLeft();
        const QPointF release = c.rightToLeft ? c.band.bottomLeft() : c.band.bottomRight();
        record.applyRubberBandSelection(c.keep, c.shift,
                                        CanvasScenePrivate::selectionModeForRect(c.preference, press, release));
        EXPECT_EQ(project.managerFixtures(), c.fixtures);
        EXPECT_EQ(project.managerGroups(), c.groups);
        // At most one rather than exactly one, because a band can end with the selection it
        // started from, as the one that holds only fixture 4 does.
        EXPECT_LE(changes.count(), 1) << "one announcement per band";
        std::set<quint32> covered = c.fixtures;
        // Adds the two members of each selected group, so group 1 contributes fixtures 2 and 3.
        // The scene's view must equal the fixtures plus these members.
        for (quint32 group : c.groups)
            covered.insert({group * 2, group * 2 + 1});
        EXPECT_EQ(project.selectedFixtures(), covered);
    }
}

// Checks the answers first, then that they are cached, by changing the record's table behind the
// cache's back, and last that a fixture change from the project renews them.
TEST(CanvasSelection, LockCacheAnswersFromItsCacheUntilSomethingChanges)
{
    SelectionProject project;
    // Fixture 0 is locked itself. Fixtures 2 and 3 are not, but their group 1 is, so selecting
    // either of them counts as selecting something locked. Fixtures 1, 4 and 5 are free.
    for (quint32 id = 0; id < 6; ++id)
        project.addFixture(id, id == 2 || id == 3 ? 1 : Archive::INVALID_OBJECT, id == 0);
    project.addGroup(1, {2, 3}, true);
    project.show();
    CanvasScenePrivate &record = project.record();
    struct Case
    {
        std::set<quint32> fixtures;
        std::set<quint32> groups;
        bool locked;
    };
    const Case cases[] = {
        {{1, 4}, {}, false}, {{0}, {}, true}, {{3}, {}, true}, {{}, {1}, true}, {{5}, {}, false}, {{}, {}, false},
    };
    for (const Case &c : cases) {
        // A case fills at most one of the two sets. The last one fills neither and takes the
        // fixture branch with no bits set, which empties the selection; an empty selection
        // contains nothing locked.
        if (!c.groups.empty())
            project.selection->selectGroups(bitsOf(200, c.groups), SelectionManager::Clear | SelectionManager::Select);
        else
            project.selection->selectFixtures(bitsOf(2200, c.fixtures),
                                              SelectionManager::Clear | SelectionManager::Select);
        EXPECT_EQ(record.selectionContainsLocked(), c.locked) << *c.fixtures.begin();
    }
    project.selection->selectFixture(5, SelectionManager::Clear | SelectionManager::Select);
    EXPECT_FALSE(record.selectionContainsLocked());
    // Asked again without a change: the cached answer, whatever the tables say now.
    record.lockedFixtures.set(5);
    EXPECT_FALSE(record.selectionContainsLocked());
    // The flag alone makes the next question look at the table again, where fixture 5 is now
    // marked as locked.
    record.lockCacheDirty = true;
    EXPECT_TRUE(record.selectionContainsLocked());
    // Takes the planted lock back out and marks the cache dirty, so that the next part starts from
    // true data.
    record.lockedFixtures.reset(5);
    record.lockCacheDirty = true;

    // A lock that comes with a fixture change dirties the cache.
    Archive::ArrayObjectChange entry{5, {}, Archive::getObject(FIXTURE_ARRAY_ID, 5)};
    {
        Archive::EditTransaction transaction(project.database.id());
        Archive::editObject(FIXTURE_ARRAY_ID, 5).as<Fixture>()->locked = true;
        transaction.commit();
    }
    // The entry took its other object before the edit; the new one can only be fetched after the
    // commit. Together they tell the scene what changed.
    entry.newObject = Archive::getObject(FIXTURE_ARRAY_ID, 5);
    // The database already has the lock, but the scene answers from its own table, which changes
    // only when it is told. The next call delivers the change, and the same selection then counts
    // as locked.
    EXPECT_FALSE(record.selectionContainsLocked());
    project.scene->handleFixtureChanges({entry});
    EXPECT_TRUE(record.selectionContainsLocked());
}

// Fixtures 0 and 1 are free and fixture 2 is locked. Apart from the first two, each case breaks
// one condition, so a failure points at the rule concerned.
TEST(CanvasSelection, RotateSelectionIsOfferedOnlyWhereItCanTurn)
{
    SelectionProject project;
    for (quint32 id = 0; id < 3; ++id)
        project.addFixture(id, Archive::INVALID_OBJECT, id == 2);
    project.show();
    CanvasScenePrivate &record = project.record();
    QAction *rotate = ActionManager::instance()->action(ActionManager::RotateSelection);
    ASSERT_NE(rotate, nullptr);
    struct Case
    {
        const char *name;
        // 0 means the canvas cannot rotate at all, which is the only reason here to hide the
        // action. With 1 or 2 the action stays visible and other obstacles merely disable it.
        int rotationSupport;
        int displayMode;
        bool editsEnabled;
        std::set<quint32> selected;
        bool enabled;
        bool visible;
    };
    const std::vector<Case> cases = {
        {"any angle", 2, 0, true, {0, 1}, true, true},
        {"quarter turns, rear edit", 1, 1, true, {0}, true, true},
        {"no rotation: hidden", 0, 0, true, {0}, false, false},
        {"a locked fixture", 2, 0, true, {0, 2}, false, true},
        {"nothing selected", 2, 0, true, {}, false, true},
        {"video display mode", 2, 2, true, {0}, false, true},
        {"edits disabled", 2, 0, false, {0}, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The three conditions are written straight into the record, so nothing recalculates the
        // action until updateRotateSelectionAction() is called below.
        record.rotationSupport = c.rotationSupport;
        record.displayMode = c.displayMode;
        record.editsEnabled = c.editsEnabled;
        // Each case starts from an enabled and checked action. A refusal then has to change both,
        // and an accepted case shows that the check mark is left alone.
        rotate->setEnabled(true);
        rotate->setChecked(true);
        project.selection->selectFixtures(bitsOf(2200, c.selected), SelectionManager::Clear | SelectionManager::Select);
        record.updateRotateSelectionAction();
        EXPECT_EQ(rotate->isEnabled(), c.enabled);
        EXPECT_EQ(rotate->isVisible(), c.visible);
        EXPECT_EQ(rotate->isChecked(), c.enabled) << "a refused rotation unchecks the action";
    }
}

// Each case starts with both bits set, so the call has to clear as well as set. Testing from a
// clean item would not notice an old bit left standing.
TEST(CanvasSelection, ErrorSeverityKeepsAtMostOneOfTheTwoBits)
{
    SelectionProject project;
    project.addFixture(0);
    project.show();
    CanvasFixture &item = project.item(0);
    struct Case
    {
        SeverityLevel severity;
        bool warning;
        bool error;
    };
    const Case cases[] = {
        {SeverityLevel::Warning, true, false},      {SeverityLevel::Error, false, true},
        {SeverityLevel::Information, false, false}, {SeverityLevel::None, false, false},
        {SeverityLevel(7), false, false},
    };
    for (const Case &c : cases) {
        item.setState(CanvasFixture::Warning | CanvasFixture::Error);
        project.record().setPanelErrorSeverity(&item, c.severity);
        EXPECT_EQ(project.has(0, CanvasFixture::Warning), c.warning) << int(c.severity);
        EXPECT_EQ(project.has(0, CanvasFixture::Error), c.error) << int(c.severity);
    }
}

namespace {

// The panel side: panels in the panel array and the topology, their errors in a real combined
// error model, and ConfiguredFixtures assigning fixtures to them.
struct PanelSide
{
    // The project must outlive this object, so tests declare the project first and the panel side
    // after it.
    SelectionProject &project;
    PanelTopology topology;
    ErrorModels::PanelErrorModel panelErrors;
    ErrorModels::FixtureErrorModel fixtureErrors;
    // Takes the addresses of the two models above and so has to stay declared after them.
    ErrorModels::CombinedPanelErrorModel combined{&panelErrors, &fixtureErrors};

    explicit PanelSide(SelectionProject &owner) : project(owner)
    {
        // configure() edits this object in place, so one has to be stored before the first call.
        // Both objects go in before the combined model is reloaded.
        project.database.add(MISC_STATE_ARRAY_ID, std::make_unique<ConfiguredFixtures>(),
                             configuredFixturesRef.objectId);
        project.database.add(MISC_STATE_ARRAY_ID, std::make_unique<FixtureErrors>(), fixtureErrorsRef.objectId);
        combined.reload();
    }

    // The panel at fixture n's node address, showing the test pattern (no value: no parameter).
    void setPanel(quint32 panelId, quint32 fixtureId, std::optional<quint8> pattern,
                  std::initializer_list<PID> errors = {})
    {
        // The same address formula as in addFixture(), so a panel made for fixture 2 gets 0x30000
        // and can be found through that fixture. The panel is built afresh on each call: errors or
        // a pattern not passed again are gone, and that is how tests clear an error.
        Panel panel(NodeAddress(quint64(fixtureId + 1) << 16), SelectionPanelKey);
        panel.setId(panelId);
        if (pattern) {
            // Borrows the definition that SelectionProject put on the panel template; the value
            // set next is a single raw byte.
            panel.setParameterDefinitions({*project.panel.findParameter(TestPatternPid)});
            panel.setReportedValue(TestPatternPid, QByteArray(1, char(*pattern)));
        }
        for (const PID &pid : errors)
            panel.addErrorStatus(0, pid, {});
        Archive::ArrayChange<Panel> change;
        {
            Archive::EditTransaction transaction(project.database.id());
            // Fetched before the edit, because the change entry needs the panel as it was. It also
            // decides between changing a stored panel and adding a new one.
            const auto old = Archive::getObject(PANEL_ARRAY_ID, panelId).shareAs<Panel>();
            if (old) {
                *Archive::editObject(PANEL_ARRAY_ID, panelId).as<Panel>() = panel;
                change.changed.push_back({panelId, old, std::make_shared<Panel>(panel)});
            } else {
                Archive::ObjectId id = panelId;
                Archive::addObject(PANEL_ARRAY_ID, id, Archive::ObjectPtr(std::make_unique<Panel>(panel)));
                change.added.push_back(std::make_shared<Panel>(panel));
                // The topology hears of a panel only when it is added. A later call for the same
                // panel id must therefore keep the same fixture id, or the topology would still
                // know the old address.
                topology.addDevice(panel);
            }
            transaction.commit();
        }
        // Reported after the commit, so both receivers find the panel already stored. The error
        // model is told first and the scene second.
        panelErrors.onPanelArrayChange(change);
        project.scene->handlePanelChanges(change);
    }
    // Fixture to panel; NoPanel removes the fixture's entry.
    void configure(quint32 fixtureId, quint32 panelId)
    {
        // Kept from before the edit, since the scene is given the old and the new assignment
        // together.
        const Archive::ConstObjectPtr before = Archive::getObject(configuredFixturesRef);
        {
            Archive::EditTransaction transaction(project.database.id());
            auto *configured = Archive::editObject(configuredFixturesRef).as<ConfiguredFixtures>();
            if (panelId == ConfiguredFixtures::NoPanel) {
                configured->removeFixture(fixtureId);
            } else {
                ConfiguredFixtures::Entry entry;
                entry.fixtureClass = 0;
                entry.panelId = panelId;
                configured->setFixture(fixtureId, entry);
            }
            transaction.commit();
        }
        // One call may add, move or remove an assignment; the scene gets both whole objects rather
        // than the single fixture concerned.
        project.scene->handleConfiguredFixturesChange(before, Archive::getObject(configuredFixturesRef));
    }
};

} // namespace

// Follows three fixtures through being configured, changed, moved and unconfigured. Fixture 3
// never gets a panel and shows that the online mark comes from the assignment.
TEST(CanvasSelection, PanelsBringOnlineErrorAndIdentifyStates)
{
    SelectionProject project;
    for (quint32 id = 0; id < 4; ++id)
        project.addFixture(id);
    project.show();
    PanelSide panels(project);
    // Without this call the scene has no source for error states; the next test covers that.
    project.scene->setPanelStateSources(&panels.combined, &panels.topology);
    // Panel 10 shows pattern 1, which means identifying, panel 11 shows pattern 0, and panel 12
    // has no such parameter but one error. Each sits at the address of the fixture it is
    // configured to afterwards.
    panels.setPanel(10, 0, quint8(1));
    panels.setPanel(11, 1, quint8(0));
    panels.setPanel(12, 2, std::nullopt, {PID(2338, 0)});

    panels.configure(0, 10);
    panels.configure(1, 11);
    panels.configure(2, 12);
    EXPECT_TRUE(project.has(0, CanvasFixture::Online | CanvasFixture::Identifying));
    EXPECT_TRUE(project.has(1, CanvasFixture::Online));
    EXPECT_FALSE(project.has(1, CanvasFixture::Identifying)) << "another test pattern";
    EXPECT_FALSE(project.has(2, CanvasFixture::Identifying)) << "no test pattern parameter";
    EXPECT_TRUE(project.has(2, CanvasFixture::Error)) << "the panel found through the fixture's node address";
    EXPECT_FALSE(project.has(3, CanvasFixture::Online));

    // The error model's changes reach the fixture configured to the panel.
    panels.setPanel(12, 2, std::nullopt);
    EXPECT_FALSE(project.has(2, CanvasFixture::Error));
    panels.setPanel(12, 2, std::nullopt, {PID(2338, 0)});
    EXPECT_TRUE(project.has(2, CanvasFixture::Error));

    // Identify follows the raw value; an unchanged raw value does nothing.
    panels.setPanel(10, 0, quint8(2));
    EXPECT_FALSE(project.has(0, CanvasFixture::Identifying));
    // Puts the mark back by hand against the panel's value of 2. Reporting 2 again must leave it
    // standing, which shows that the scene acts on a difference between old and new value and not
    // on each report.
    project.item(0).setState(CanvasFixture::Identifying);
    panels.setPanel(10, 0, quint8(2));
    EXPECT_TRUE(project.has(0, CanvasFixture::Identifying)) << "the raw value did not change";
    // Goes from 0 to 1, so this time the difference sets the mark.
    panels.setPanel(11, 1, quint8(1));
    EXPECT_TRUE(project.has(1, CanvasFixture::Identifying));

    // Moved to another panel: identify from the new one; unconfigured: every panel state goes.
    panels.configure(1, 10);
    EXPECT_FALSE(project.has(1, CanvasFixture::Identifying));
    panels.configure(2, ConfiguredFixtures::NoPanel);
    EXPECT_FALSE(project.has(2, CanvasFixture::Online));
    EXPECT_FALSE(project.has(2, CanvasFixture::Error));
    panels.configure(1, ConfiguredFixtures::NoPanel);
    // Masks the state instead of using has(), since both bits have to be gone and not just one of
    // them.
    EXPECT_EQ(project.item(1).state() & (CanvasFixture::Online | CanvasFixture::Identifying), 0);
}

// No panel state sources are set at first, so the error on panel 10 must not reach the item. Being
// online does not depend on the sources and appears all the same.
TEST(CanvasSelection, WithoutAConfigurationErrorBitsAreLeftAlone)
{
    SelectionProject project;
    project.addFixture(0);
    project.show();
    PanelSide panels(project);
    panels.setPanel(10, 0, std::nullopt, {PID(2338, 0)});
    // A mark planted by hand: if configuring the fixture touched the error bits at all, this one
    // would change.
    project.item(0).setState(CanvasFixture::Warning);
    panels.configure(0, 10);
    EXPECT_TRUE(project.has(0, CanvasFixture::Online));
    EXPECT_TRUE(project.has(0, CanvasFixture::Warning));
    // Even a severity reported directly for the fixture's own panel is ignored while there are no
    // sources.
    project.record().onPanelErrorSeverityChange({{10, SeverityLevel::Error}});
    EXPECT_FALSE(project.has(0, CanvasFixture::Error));
    // With the sources: a fixture the topology does not know, or without a node address, gets none.
    project.scene->setPanelStateSources(&panels.combined, nullptr);
    // Now an error model is set but no topology, so no panel can be found for the fixture. The
    // planted warning is cleared here, whereas without sources it was left alone.
    project.record().updateFixtureErrorSeverity(*Archive::getObject(FIXTURE_ARRAY_ID, 0).as<Fixture>(),
                                                &project.item(0));
    EXPECT_EQ(project.item(0).state() & (CanvasFixture::Warning | CanvasFixture::Error), 0);
}

// Walks through one set of actions in order: their initial state, platform visibility, a second
// scene, the effect of each toggle, the undoable option, new texts and their end. Later parts
// build on the check marks left by earlier ones.
TEST(CanvasSelection, DisplayActionsAreMadeOnceAndDriveTheOptions)
{
    SelectionProject project;
    project.addFixture(0);
    // The last argument makes fixture 1 a root node, so hiding root nodes must affect it and spare
    // fixture 0.
    project.addFixture(1, Archive::INVALID_OBJECT, false, true);
    project.show();
    CanvasScenePrivate &record = project.record();
    using D = CanvasScenePrivate;
    struct Expected
    {
        D::DisplayAction which;
        const char *text;
        const char *statusTip;
        bool checked;
        bool visible;
    };
    const Expected expected[] = {
        {D::ShowRootNodes, "Show Root Nodes", "Toggle visibility of root nodes on the canvas", true, true},
        {D::ShowTopology, "Show Topology", "Toggle visibility of topology on the canvas", true, true},
        {D::ShowTopologyErrors, "Show Topology Errors", "Toggle visibility of topology errors on the canvas", false,
         false},
        {D::ShowGroupNames, "Show Group Names", "Display group names on canvas", false, true},
        {D::ShowOnlineState, "Show Online State", "Toggle visibility of the online state on the canvas", true, false},
    };
    for (const Expected &e : expected) {
        SCOPED_TRACE(e.text);
        QAction *action = D::displayAction(e.which);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), QLatin1String(e.text));
        EXPECT_EQ(action->toolTip(), QLatin1String(e.text));
        EXPECT_EQ(action->statusTip(), QLatin1String(e.statusTip));
        EXPECT_TRUE(action->isCheckable());
        EXPECT_EQ(action->isChecked(), e.checked);
        // They start disabled. That blocks the user but not setChecked(), which still toggles them
        // below.
        EXPECT_FALSE(action->isEnabled());
        EXPECT_EQ(action->isVisible(), e.visible);
        // Ownership by the record is what makes the actions disappear with the scene at the end of
        // the test.
        EXPECT_EQ(action->parent(), &record);
    }
    // The first flag brings out the two actions that start hidden. The second one, set in the next
    // call, takes the online state away again.
    D::updateDisplayActionsForPlatform(true, false);
    EXPECT_TRUE(D::displayAction(D::ShowOnlineState)->isVisible());
    EXPECT_TRUE(D::displayAction(D::ShowTopologyErrors)->isVisible());
    D::updateDisplayActionsForPlatform(true, true);
    EXPECT_FALSE(D::displayAction(D::ShowOnlineState)->isVisible());

    // A second scene finds them made.
    QAction *first = D::displayAction(D::ShowRootNodes);
    {
        // Neither making nor destroying another scene may replace or delete the actions of the
        // first, so the pointer is compared inside the block and after it.
        CanvasScene other(project.engine);
        EXPECT_EQ(D::displayAction(D::ShowRootNodes), first);
    }
    EXPECT_EQ(D::displayAction(D::ShowRootNodes), first);

    // Qt signals a toggle only when the check mark really changes. This action starts checked, so
    // it is switched off first and then on.
    D::displayAction(D::ShowOnlineState)->setChecked(false);
    EXPECT_FALSE(project.has(0, CanvasFixture::ShowOnlineState));
    D::displayAction(D::ShowOnlineState)->setChecked(true);
    EXPECT_TRUE(project.has(0, CanvasFixture::ShowOnlineState));

    D::displayAction(D::ShowRootNodes)->setChecked(false);
    EXPECT_FALSE(project.item(1).isVisible());
    EXPECT_TRUE(project.item(0).isVisible());
    EXPECT_FALSE(selectionLayerCache().rootNodesVisible());
    // Switching root nodes back on also restores the layer cache, which is shared with the other
    // tests in the process.
    D::displayAction(D::ShowRootNodes)->setChecked(true);
    EXPECT_TRUE(project.item(1).isVisible());
    EXPECT_TRUE(selectionLayerCache().rootNodesVisible());

    D::displayAction(D::ShowTopologyErrors)->setChecked(true);
    EXPECT_TRUE(record.topologyErrorsVisible);

    // Group names go through an undoable command; a refused one leaves the mark as it was.
    RecordingExecutor executor;
    // The executor is a local object, so it is taken out again as soon as the command part is
    // over.
    CommandExecutor::setInstance(&executor);
    executor.accept = false;
    // The check mark goes on, the command is refused and the mark is taken off again. The count
    // stays at 1, so taking it off must not send a second command.
    D::displayAction(D::ShowGroupNames)->setChecked(true);
    EXPECT_EQ(executor.count, 1);
    EXPECT_TRUE(executor.lastWasGroupNames);
    EXPECT_FALSE(D::displayAction(D::ShowGroupNames)->isChecked());
    executor.accept = true;
    D::displayAction(D::ShowGroupNames)->setChecked(true);
    // Checking again after the refusal sends a new command, the second in all. It is accepted, and
    // this time the mark stays.
    EXPECT_EQ(executor.count, 2);
    EXPECT_TRUE(D::displayAction(D::ShowGroupNames)->isChecked());
    CommandExecutor::setInstance(nullptr);
    // The canvas properties set the mark without running the option again.
    const Archive::ConstObjectPtr before = Archive::getObject(canvasPropertiesRef);
    {
        Archive::EditTransaction transaction(project.database.id());
        // The accepted command was only destroyed, not run, so the property is changed here by
        // hand, as running it would have done.
        Archive::editObject(canvasPropertiesRef).as<CanvasProperties>()->groupNamesVisible = true;
        transaction.commit();
    }
    project.scene->onCanvasPropertiesChanged(before, Archive::getObject(canvasPropertiesRef));
    EXPECT_TRUE(record.groupNamesVisible);
    D::setDisplayActionChecked(D::ShowGroupNames, false);
    {
        Archive::EditTransaction transaction(project.database.id());
        Archive::editObject(canvasPropertiesRef).as<CanvasProperties>()->groupNamesVisible = false;
        transaction.commit();
    }
    // Puts the action at odds with the property, which is now false. The handler has to bring the
    // mark back in line with the stored value.
    D::setDisplayActionChecked(D::ShowGroupNames, true);
    project.scene->onCanvasPropertiesChanged(before, Archive::getObject(canvasPropertiesRef));
    EXPECT_FALSE(D::displayAction(D::ShowGroupNames)->isChecked());
    EXPECT_EQ(executor.count, 2);

    // A language change sets the three texts again.
    SelectionUpperCaseTranslator upper;
    // Installing the translator changes what later lookups return. The actions get their new texts
    // from the retranslate() call.
    QCoreApplication::installTranslator(&upper);
    project.scene->retranslate();
    QCoreApplication::removeTranslator(&upper);
    EXPECT_EQ(D::displayAction(D::ShowTopology)->text(), QStringLiteral("SHOW TOPOLOGY"));
    EXPECT_EQ(D::displayAction(D::ShowTopology)->toolTip(), QStringLiteral("SHOW TOPOLOGY"));
    EXPECT_EQ(D::displayAction(D::ShowGroupNames)->statusTip(), QStringLiteral("DISPLAY GROUP NAMES ON CANVAS"));
    // The translator is already removed, yet the upper case texts stay until this second call
    // looks them up again.
    project.scene->retranslate();
    EXPECT_EQ(D::displayAction(D::ShowTopology)->text(), QStringLiteral("Show Topology"));

    project.scene.reset();
    EXPECT_EQ(D::displayAction(D::ShowRootNodes), nullptr) << "they go with the record that made them";
}

// Switching to a mode without group items has to drop a group selection, because its items can no
// longer be seen or clicked. A selection of single fixtures must come through unharmed.
TEST(CanvasSelection, HidingGroupItemsDeselectsOnlySelectedGroups)
{
    SelectionProject project;
    project.showRow();
    CanvasScenePrivate &record = project.record();
    project.selection->selectFixture(5, SelectionManager::Clear | SelectionManager::Select);
    // The video display modes hide every group item; the fixture selection is no group's. (Mode
    // 2, video alone, clears every selection by itself.)
    record.setDisplayMode(4);
    EXPECT_EQ(project.managerFixtures(), (std::set<quint32>{5}));
    EXPECT_EQ(project.selectedFixtures(), (std::set<quint32>{5}));
    // Back to mode 0 before group 1 is selected, so that the next switch again hides group items
    // that were showing.
    record.setDisplayMode(0);
    project.selection->selectGroup(1, SelectionManager::Clear | SelectionManager::Select);
    record.setDisplayMode(3);
    // The deselection reaches the manager and comes back to the scene through the connected
    // signal, which clears the members and their marks.
    EXPECT_TRUE(project.managerGroups().empty());
    EXPECT_TRUE(project.selectedFixtures().empty());
    EXPECT_FALSE(project.has(2, CanvasFixture::GroupSelected));
}

// Fixture 1 sits between two visible neighbours and inside the band, so only its hidden layer can
// keep it out of the result.
TEST(CanvasSelection, RubberBandPassesOverFixturesOfHiddenLayers)
{
    SelectionProject project;
    auto hidden = std::make_unique<Layer>();
    hidden->visible = false;
    project.database.add(LAYER_ARRAY_ID, std::move(hidden), 1);
    for (quint32 id = 0; id < 3; ++id)
        project.addFixture(id);
    {
        Archive::EditTransaction transaction(project.database.id());
        // addFixture() puts everything on layer 0, so the fixture is moved afterwards, still
        // before show() reads the project.
        Archive::editObject(FIXTURE_ARRAY_ID, 1).as<Fixture>()->layerId = 1;
        transaction.commit();
    }
    project.show();
    CanvasScenePrivate &record = project.record();
    // Reaches from x = -5 to 195 and covers all three fixtures, which end at 120. Touching mode is
    // the more generous one, so fixture 1 is not left out for lack of overlap.
    record.rubberBand = QRectF(-5, -5, 200, 50);
    record.applyRubberBandSelection(false, false, Qt::IntersectsItemShape);
    EXPECT_EQ(project.managerFixtures(), (std::set<quint32>{0, 2}));
}

// Checks the painted result: group members, directly selected fixtures and unselected ones each
// have a fill of their own.
TEST(CanvasSelection, SelectedAndGroupSelectedFixturesShowOnTheView)
{
    SelectionProject project;
    project.showRow();
    QGraphicsView view(project.scene.get());
    // Without frame and scroll bars, a view of 400 x 40 shows the scene rectangle of the same size
    // one to one. The centre of fixture n is then at pixel 40 n + 20, which gives 20, 60 and 220
    // for fixtures 0, 1 and 5.
    view.setFrameShape(QFrame::NoFrame);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setSceneRect(QRectF(0, 0, 400, 40));
    view.resize(400, 40);
    view.show();
    project.selection->selectGroup(0, SelectionManager::Clear | SelectionManager::Select);
    QImage image = Grabs::image(view.viewport()->grab());
    // Read from the item rather than written down, since the group's fill is the item's own to
    // choose.
    const QColor groupFill = project.item(0).groupBrush().color();
    EXPECT_TRUE(Grabs::pixelIs(image, QPoint(20, 20), groupFill, QStringLiteral("canvas-selection-group")));
    EXPECT_TRUE(Grabs::pixelIs(image, QPoint(60, 20), groupFill, QStringLiteral("canvas-selection-group")));
    EXPECT_TRUE(
        Grabs::pixelIs(image, QPoint(220, 20), QColor(0xc0, 0xc0, 0xc0), QStringLiteral("canvas-selection-group")));

    // Fixture 1 still belongs to group 0 but is now selected by itself, so it must show the same
    // fill as the ungrouped fixture 5 and not the group's.
    project.selection->selectFixtures(bitsOf(2200, {5, 1}), SelectionManager::Clear | SelectionManager::Select);
    image = Grabs::image(view.viewport()->grab());
    for (const int x : {60, 220})
        EXPECT_TRUE(Grabs::pixelIs(image, QPoint(x, 20), QColor(0x20, 0x40, 0x80),
                                   QStringLiteral("canvas-selection-fixtures")));
    // Fixture 0 was marked only through group 0 and returns to the unselected fill once that
    // selection is replaced.
    EXPECT_TRUE(
        Grabs::pixelIs(image, QPoint(20, 20), QColor(0xc0, 0xc0, 0xc0), QStringLiteral("canvas-selection-fixtures")));
}
