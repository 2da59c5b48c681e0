/*
 * Drives the topology editing tool with synthetic mouse and key events on a small project, and
 * checks its selection, drag chain, ghost links and handles, and the commands it commits. Each
 * test builds its own TopologyProject, which fills the database, creates scene and tool and enters
 * the editing mode before the test body runs. A committed edit goes through the command executor
 * onto an undo stack; the array change it causes comes back through a watching callback to
 * topology, caches and scene, so tests compare stored links with drawn ones. Caches, executor and
 * template lookup are process-wide, so setup and teardown must leave them usable for the next
 * test.
 */
#include "widgets/canvas/EditTopologyTool.h"

#include "widgets/canvas/CanvasGeometryCache.h"
#include "widgets/canvas/CanvasScene.h"
#include "widgets/canvas/CanvasScenePrivate.h"

#include "appengine/editing/UndoStack.h"
#include "appengine/layers/LayerCache.h"
#include "appengine/state/StateMachine.h"
#include "command_helpers/ProjectTemplates.h"
#include "commands/CommandExecutor.h"
#include "engine_record/ZentavoAppEngine.h"
#include "topology/FixtureTopology.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "archive/Archive.h"
#include "archive/ArrayChange.h"
#include "archive/ArrayTransponder.h"

#include <QAction>
#include <QApplication>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

const FixTemplateKey topologyPanelKey(1, 1, 0x200);
const FixTemplateKey topologyRootKey(1, 2, 0x201);
const FixTemplateKey topologySubKey(1, 3, 0x202);

// A project on one layer: root node 0 feeding 1 -> 2 -> 3 from port 0; loose panels 4 and 5;
// 6 and 7 wired into a loop, as a damaged file may hold them; sub-fixture 8, of the one type the
// root node lists. The fixtures stand
// 100 units apart on a row. Committed changes reach the scene and the topology as the
// application object hands them on.
struct TopologyProject
{
    object_test::ProjectTestDatabase database{{{LIVE_CONTROL_ARRAY_ID, 0x80000000u, QStringLiteral("control"), 512},
                                               {LAYER_ARRAY_ID, 0x80000000u, QStringLiteral("layer"), 64}}};
    // Owns the templates the library lookup hands out by address. A std::map never moves its
    // entries, so those pointers stay valid while the project lives.
    std::map<FixTemplateKey, FixtureTemplate> templates;
    // A Fixture is built from the database id of its template, not from the key, so the id given
    // to each template is kept here.
    std::map<FixTemplateKey, quint32> templateIds;
    QUndoStack undoStack;
    UndoStackCommandExecutor executor{&undoStack};
    // Separate from undoStack, whose count the tests read as the number of committed commands.
    UndoStack machineStack{std::optional<unsigned>(12)};
    StateMachine machine{&machineStack, nullptr};
    FixtureTopology topology{nullptr};
    ZentavoAppEngine engine;
    std::unique_ptr<CanvasScene> scene;
    std::unique_ptr<EditTopologyTool> tool;
    std::unique_ptr<Archive::ArrayTransponder> watch;

    // The transponder passes back the pointer given to setCallback, hence a static function with a
    // cast. Topology and caches take the change before the scene, so the scene handles it with
    // both already current. The scene is used unchecked: no fixture may change once it is gone
    // while the watch is still set.
    static void forward(void *self, const Archive::ArrayChangeSignal &signal)
    {
        auto *project = static_cast<TopologyProject *>(self);
        project->topology.applyFixtureChanges(Archive::ArrayChange<Fixture>::fromChangeSet(*signal.changes));
        LayerCache::instance()->handleFixtureArrayChange(Archive::ArrayChange<Fixture>::fromChangeSet(*signal.changes));
        CanvasGeometryCache::instance().onFixtureArrayChange(
            Archive::ArrayChange<Fixture>::fromChangeSet(*signal.changes));
        project->scene->handleFixtureChanges(*signal.changes);
    }

    // The order matters: templates get their ids before fixtures refer to them, topology and
    // caches are filled before the scene loads, and the mode is entered last, when scene, tool and
    // watch all exist.
    TopologyProject()
    {
        // A function-local static runs its initialiser once per process, so all tests share one
        // layer cache. That is why it is cleared before it is reloaded below and again on
        // teardown.
        static LayerCache *cache = LayerCache::create();
        (void)cache;
        for (const auto &[key, fixtureClass] : {std::pair{topologyPanelKey, FixtureClass::Fixture},
                                                {topologyRootKey, FixtureClass::RootNode},
                                                {topologySubKey, FixtureClass::Subdevice}}) {
            FixtureTemplate &entry = templates[key];
            entry.key = key;
            entry.fixtureClass = fixtureClass;
            entry.setDimensions(40, 40, 40, 40);
            if (fixtureClass == FixtureClass::RootNode) {
                // Two ports give the root node handles at link points 0 and 1 besides its own at
                // 255.
                entry.portCount = 2;
                // The only type listed for the root node; a drag from one of its ports therefore
                // offers fixture 8 and no panel.
                entry.setSubDeviceGroup(topologySubKey, 1);
            }
            // The database takes a clone because the map keeps the original for the lookup below.
            templateIds[key] = database.add(FIXTURE_TEMPLATE_ARRAY_ID, entry.clone());
        }
        // The lambda captures this, so the destructor has to clear the lookup before the project's
        // memory goes.
        setLibraryTemplateLookup([this](const FixTemplateKey &key) -> const FixtureTemplate * {
            const auto found = templates.find(key);
            return found == templates.end() ? nullptr : &found->second;
        });
        database.add(MISC_ARRAY_ID, std::make_unique<CanvasProperties>(), canvasPropertiesRef.objectId);
        auto layer = std::make_unique<Layer>();
        layer->visible = true;
        // Id 0 is the layerId that addFixture gives to every fixture.
        database.add(LAYER_ARRAY_ID, std::move(layer), 0);
        // Links map a link point to the id of the fixture it feeds: 0 and 1 are ports, 255 is a
        // fixture's own output. Here port 0 feeds fixture 1, and port 1 stays free for the port
        // drag test.
        addFixture(0, topologyRootKey, {{0, 1}});
        addFixture(1, topologyPanelKey, {{255, 2}});
        addFixture(2, topologyPanelKey, {{255, 3}});
        addFixture(3, topologyPanelKey, {});
        addFixture(4, topologyPanelKey, {});
        addFixture(5, topologyPanelKey, {});
        addFixture(6, topologyPanelKey, {{255, 7}});
        addFixture(7, topologyPanelKey, {{255, 6}});
        addFixture(8, topologySubKey, {});
        // Built in one go, since the watch is not set yet and the additions above never pass
        // through forward.
        topology.rebuild();
        LayerCache::instance()->clear();
        LayerCache::instance()->reload();
        CanvasGeometryCache::instance().reload();
        CommandExecutor::setInstance(&executor);
        scene = std::make_unique<CanvasScene>(engine);
        scene->reload();
        tool = std::make_unique<EditTopologyTool>(&topology);
        // The scene's record holds a plain pointer while the unique_ptr here keeps ownership, so
        // the destructor resets the record before it deletes the tool.
        record().topologyTool = tool.get();
        // Set only after the project is filled, so that forward sees just the changes made by
        // commands and their undo.
        watch = std::make_unique<Archive::ArrayTransponder>(FIXTURE_ARRAY_ID);
        watch->setCallback(&TopologyProject::forward, this);
        record().buildModeStates(machine);
        machine.processPendingEvents();
        machine.post(StateMachine::editTopologyEvent);
        // Handles the posted event before the constructor returns, so a test finds the tool active
        // at its first line.
        machine.processPendingEvents();
    }
    // Takes down in dependency order: the watch first, because forward uses the scene; then the
    // executor, which points at this project's undo stack; then the tool and the scene. The scene
    // may already be gone, as one test deletes it early, and record() would dereference null,
    // hence the check.
    ~TopologyProject()
    {
        watch.reset();
        CommandExecutor::setInstance(nullptr);
        if (scene)
            record().topologyTool = nullptr;
        tool.reset();
        scene.reset();
        CanvasGeometryCache::destroyInstance();
        LayerCache::instance()->clear();
        setLibraryTemplateLookup(nullptr);
    }

    // The id also sets the place: fixture 5 stands at x = 500. The key must already have a
    // template, or at() throws.
    void addFixture(quint32 id, const FixTemplateKey &key, const std::map<quint8, quint32> &links)
    {
        auto fixture = std::make_unique<Fixture>(templateIds.at(key));
        fixture->position = QPointF(100.0 * id, 0);
        fixture->layerId = 0;
        fixture->links = links;
        database.add(FIXTURE_ARRAY_ID, std::move(fixture), id);
    }

    CanvasScenePrivate &record() { return scene->record(); }
    // Looks the fixture up on every call, so a test reads the state after the latest command or
    // undo. The id must exist, as the result is dereferenced unchecked.
    const Fixture &fixture(quint32 id) const { return *Archive::getObject(FIXTURE_ARRAY_ID, id).as<Fixture>(); }
    // Position of a handle, by default the fixture's own one at link point 255. Handles exist only
    // while the mode is active, so this must not be called after it ends.
    QPointF at(quint32 id, quint8 linkPoint = 255) const { return tool->node(id, linkPoint)->pos(); }

    // Screen positions follow the scene's, so drags measure as far as they move.
    void move(const QPointF &scenePos, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QGraphicsSceneMouseEvent event(QEvent::GraphicsSceneMouseMove);
        event.setScenePos(scenePos);
        event.setScreenPos(scenePos.toPoint());
        // The tool can compare this with the current screen position to tell a drag from a click.
        event.setButtonDownScreenPos(Qt::LeftButton, pressedAt.toPoint());
        event.setModifiers(modifiers);
        tool->mouseMove(&event);
    }
    // Moves the pointer there first, as a real mouse would. pressedAt changes only after that
    // move, so the move still carries the previous press as its button-down position. The click
    // count goes to the tool as an argument: 2 stands for a double click.
    void press(const QPointF &scenePos, int clicks = 1, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        move(scenePos, modifiers);
        pressedAt = scenePos;
        QGraphicsSceneMouseEvent event(QEvent::GraphicsSceneMousePress);
        event.setScenePos(scenePos);
        event.setScreenPos(scenePos.toPoint());
        event.setButtonDownScreenPos(Qt::LeftButton, scenePos.toPoint());
        event.setButton(Qt::LeftButton);
        event.setModifiers(modifiers);
        tool->mousePress(&event, clicks);
    }
    void release(const QPointF &scenePos)
    {
        QGraphicsSceneMouseEvent event(QEvent::GraphicsSceneMouseRelease);
        event.setScenePos(scenePos);
        event.setButton(Qt::LeftButton);
        tool->mouseRelease(&event);
    }
    void click(const QPointF &scenePos, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        press(scenePos, 1, modifiers);
        release(scenePos);
    }
    void key(int key)
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        tool->keyPress(&event);
        // A QKeyEvent starts out accepted, so this fails only if the tool ignores the key.
        EXPECT_TRUE(event.isAccepted());
    }
    // From the own handle of one fixture, dragged onto the handle of another.
    void dragOnto(quint32 from, quint32 to)
    {
        press(at(from));
        // Twice the platform's drag distance, so the drag starts near the source before the
        // pointer reaches the target: with a distance of 10 this moves 20 units down. The button
        // stays down afterwards; the caller ends the drag by release or Escape.
        move(at(from) + QPointF(0, 2 * QApplication::startDragDistance()));
        move(at(to));
    }

    // Scene position of the last press, (0, 0) before the first one.
    QPointF pressedAt;
};

} // namespace

TEST(EditTopologyTool, BeginsWithAHandlePerLinkPointAndEndsWithout)
{
    TopologyProject project;
    ASSERT_TRUE(project.tool->isActive());
    EXPECT_EQ(project.record().state, CanvasScenePrivate::EditingTopology);
    // Nine own handles and the root node's two ports.
    EXPECT_EQ(project.tool->nodeCount(), 11u);
    const QPointF port0 = project.at(0, 0);
    const QPointF port1 = project.at(0, 1);
    EXPECT_GT(port1.y(), port0.y());
    EXPECT_EQ(port1.x(), port0.x());
    EXPECT_EQ(project.tool->nodeAt(port1), project.tool->node(0, 1));
    // The fixtures stand on the row y = 0, so a point at y = -500 is clear of every handle. Other
    // tests use it as empty canvas too.
    EXPECT_EQ(project.tool->nodeAt(QPointF(50, -500)), nullptr);
    project.machine.post(StateMachine::finishEditTopologyEvent);
    project.machine.processPendingEvents();
    EXPECT_FALSE(project.tool->isActive());
    EXPECT_EQ(project.tool->nodeCount(), 0u);
    EXPECT_EQ(project.record().statusTips.size(), 1u);
}

TEST(EditTopologyTool, DoubleClickSelectsAPortFedStringWhole)
{
    TopologyProject project;
    // Fixture 2 lies in the middle, so the selection has to grow both ways: back over 1 to port 0
    // and on to 3. That makes four entries joined by three links.
    project.press(project.at(2), 2);
    const auto &selection = project.tool->selection();
    ASSERT_EQ(selection.size(), 4);
    EXPECT_EQ(selection.first(), project.tool->node(0, 0));
    EXPECT_EQ(selection.last(), project.tool->node(3, 255));
    EXPECT_EQ(project.tool->firstEnd(), project.tool->node(0, 0));
    EXPECT_TRUE(project.tool->firstEnd()->isHighlighted());
    // Links are looked up by the end they leave from, so the string's last fixture, 3, has no
    // entry here.
    for (const auto &[from, linkPoint] : {std::pair<quint32, quint8>{0, 0}, {1, 255}, {2, 255}})
        EXPECT_EQ(project.record().links.link(from, linkPoint)->state, CanvasLink::Highlighted);
    EXPECT_TRUE(EditTopologyTool::removeLinkAction->isEnabled());
    // The selection begins at a port: it cannot be reversed.
    EXPECT_FALSE(EditTopologyTool::reverseTopologyAction->isEnabled());

    // A press on empty canvas clears it.
    project.press(QPointF(50, -500));
    EXPECT_TRUE(project.tool->selection().isEmpty());
    EXPECT_EQ(project.record().links.link(1, 255)->state, CanvasLink::Normal);
    EXPECT_FALSE(EditTopologyTool::removeLinkAction->isEnabled());
}

TEST(EditTopologyTool, CyclicWiringEnds)
{
    // The main check is that each call returns at all: a walk without a stop would go round 6 and
    // 7 forever. Double click, Shift+click and drag are each tried on the loop.
    TopologyProject project;
    // Through the loop 6 -> 7 -> 6: the walks stop at a fixture already seen.
    project.press(project.at(7), 2);
    project.click(project.at(6));
    project.click(project.at(7), Qt::ShiftModifier);
    project.dragOnto(7, 4);
    EXPECT_TRUE(project.tool->isDragging());
    // Going back from 7 leads to 6 and then to 7 again, never to a port, so no root is reported.
    EXPECT_EQ(project.tool->chainRoot().first, EditTopologyTool::NoFixture);
    project.key(Qt::Key_Escape);
    EXPECT_FALSE(project.tool->isDragging());
}

TEST(EditTopologyTool, DragDrawsLinksThroughACommand)
{
    TopologyProject project;
    project.dragOnto(4, 5);
    ASSERT_TRUE(project.tool->isDragging());
    // Only 4 is in the chain. 5 is merely the target under the pointer, yet the ghost link to it
    // is already drawn.
    ASSERT_EQ(project.tool->chain().size(), 1u);
    EXPECT_EQ(project.tool->ghostLinks().size(), 1u);
    project.release(project.at(5));
    EXPECT_FALSE(project.tool->isDragging());
    EXPECT_TRUE(project.tool->ghostLinks().empty());
    ASSERT_EQ(project.undoStack.count(), 1);
    // The stored link and the drawn one are checked separately: the command writes the first, and
    // forward brings it to the scene as the second.
    EXPECT_EQ(project.fixture(4).linkTarget(255), 5u);
    const CanvasLink *drawn = project.record().links.link(4, 255);
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->to, 5u);
    EXPECT_EQ(drawn->state, CanvasLink::Highlighted);
    EXPECT_TRUE(EditTopologyTool::removeLinkAction->isEnabled());
    EXPECT_TRUE(EditTopologyTool::reverseTopologyAction->isEnabled());
    // Undo changes the fixture array as well, so it takes the same way through forward and removes
    // the drawn link.
    project.undoStack.undo();
    EXPECT_EQ(project.fixture(4).linkTarget(255), Archive::INVALID_OBJECT);
    EXPECT_EQ(project.record().links.link(4, 255), nullptr);
}

TEST(EditTopologyTool, HandlesShownDuringADrag)
{
    TopologyProject project;
    project.dragOnto(4, 5);
    struct Case
    {
        quint32 fixture;
        quint8 linkPoint;
        bool shown;
    };
    const Case cases[] = {
        {4, 255, false}, // in the chain
        {0, 0, false}, // a port, while the chain end is a panel's own node
        {0, 255, true}, // the root node's own node
        {8, 255, false}, // a sub-fixture
        {5, 255, true},  {1, 255, true},
    };
    for (const Case &c : cases) {
        // Names the failing case as one number: link points stay below 1000, so fixture 8 at 255
        // reads 8255.
        SCOPED_TRACE(c.fixture * 1000 + c.linkPoint);
        EXPECT_EQ(project.tool->node(c.fixture, c.linkPoint)->isVisible(), c.shown);
    }
    // Escape ends the drag without a command; every handle shows again; a second Escape leaves.
    QSignalSpy finish(StateMachine::finishEditTopologyAction, &QAction::triggered);
    project.key(Qt::Key_Escape);
    EXPECT_FALSE(project.tool->isDragging());
    EXPECT_EQ(project.undoStack.count(), 0);
    EXPECT_EQ(finish.count(), 0);
    for (const Case &c : cases)
        EXPECT_TRUE(project.tool->node(c.fixture, c.linkPoint)->isVisible());
    project.key(Qt::Key_Escape);
    EXPECT_EQ(finish.count(), 1);
}

TEST(EditTopologyTool, RemovesAndReversesTheSelectionThroughUndoableCommands)
{
    TopologyProject project;
    project.click(project.at(1));
    project.click(project.at(3), Qt::ShiftModifier);
    ASSERT_EQ(project.tool->selection().size(), 3);
    EXPECT_TRUE(EditTopologyTool::reverseTopologyAction->isEnabled());

    EditTopologyTool::reverseTopologyAction->trigger();
    ASSERT_EQ(project.undoStack.count(), 1);
    // Reversing 1 -> 2 -> 3 also moves the feed from outside the selection: port 0 led to 1 and
    // now leads to 3, giving 0 -> 3 -> 2 -> 1. All of it is one command, so a single undo brings
    // it back.
    EXPECT_EQ(project.fixture(0).linkTarget(0), 3u);
    EXPECT_EQ(project.fixture(3).linkTarget(255), 2u);
    EXPECT_EQ(project.fixture(2).linkTarget(255), 1u);
    EXPECT_TRUE(project.tool->selection().isEmpty());
    project.undoStack.undo();
    EXPECT_EQ(project.fixture(0).linkTarget(0), 1u);

    project.click(project.at(1));
    project.click(project.at(3), Qt::ShiftModifier);
    ASSERT_EQ(project.tool->selection().size(), 3);
    project.key(Qt::Key_Delete);
    // Still 1, not 2: a push onto a QUndoStack discards the commands undone before it, so the
    // removal takes the place of the reversal.
    ASSERT_EQ(project.undoStack.count(), 1);
    EXPECT_EQ(project.fixture(1).linkTarget(255), Archive::INVALID_OBJECT);
    EXPECT_EQ(project.fixture(2).linkTarget(255), Archive::INVALID_OBJECT);
    // Only links between selected entries go, here 1 -> 2 and 2 -> 3. The link from port 0 into
    // the selection stays.
    EXPECT_EQ(project.fixture(0).linkTarget(0), 1u);
    EXPECT_EQ(project.record().links.link(1, 255), nullptr);
    EXPECT_FALSE(EditTopologyTool::removeLinkAction->isEnabled());
    project.undoStack.undo();
    EXPECT_EQ(project.fixture(1).linkTarget(255), 2u);
    EXPECT_EQ(project.fixture(2).linkTarget(255), 3u);
    EXPECT_NE(project.record().links.link(2, 255), nullptr);

    // One entry (Shift+click on the anchor itself): enabled, and does nothing.
    project.click(project.at(4));
    project.click(project.at(4), Qt::ShiftModifier);
    ASSERT_EQ(project.tool->selection().size(), 1);
    EXPECT_TRUE(EditTopologyTool::removeLinkAction->isEnabled());
    EditTopologyTool::removeLinkAction->trigger();
    EXPECT_EQ(project.undoStack.count(), 1);
}

TEST(EditTopologyTool, FixtureRemovedDuringADragLeavesTheChain)
{
    TopologyProject project;
    // 5 joins the chain when the mouse leaves it for 3, and 3 when the mouse leaves it.
    project.dragOnto(4, 5);
    project.move(project.at(3));
    project.move(QPointF(50, -500));
    ASSERT_EQ(project.tool->chain(), (std::list<quint32>{4, 5, 3}));
    // Called on the tool directly, so fixture 5 stays in the database and its links can still be
    // read below.
    project.tool->removeFixture(5);
    EXPECT_EQ(project.tool->chain(), (std::list<quint32>{4, 3}));
    EXPECT_TRUE(project.tool->isDragging());
    project.release(QPointF(50, -500));
    // 5 never reached the command.
    ASSERT_EQ(project.undoStack.count(), 1);
    // With 5 taken out, its neighbours in the chain are joined: 4, 5, 3 becomes 4, 3 and commits
    // as 4 -> 3. The release over empty canvas adds no further target.
    EXPECT_EQ(project.fixture(4).linkTarget(255), 3u);
    EXPECT_EQ(project.fixture(5).linkTarget(255), Archive::INVALID_OBJECT);
    EXPECT_EQ(project.record().links.linkTo(5), nullptr);

    // The chain end going ends the drag as Escape does.
    project.dragOnto(2, 3);
    ASSERT_TRUE(project.tool->isDragging());
    project.tool->removeFixture(2);
    EXPECT_FALSE(project.tool->isDragging());
    EXPECT_TRUE(project.tool->chain().empty());
    EXPECT_TRUE(project.tool->ghostLinks().empty());
}

TEST(EditTopologyTool, SceneGoingFirstEndsTheMode)
{
    TopologyProject project;
    // Leaves handles, chain and ghost link alive, so the scene goes away in the middle of a drag.
    project.dragOnto(4, 5);
    ASSERT_TRUE(project.tool->isActive());
    // The handles are the scene's items: the tool lets go of them before they are deleted.
    project.scene.reset();
    EXPECT_FALSE(project.tool->isActive());
    EXPECT_EQ(project.tool->nodeCount(), 0u);
    EXPECT_FALSE(project.tool->isDragging());
}

TEST(EditTopologyTool, DragFromAPortOffersTheRootNodesTypes)
{
    TopologyProject project;
    const QPointF port = project.at(0, 1);
    project.press(port);
    project.move(port + QPointF(0, 2 * QApplication::startDragDistance()));
    ASSERT_TRUE(project.tool->isDragging());
    // A drag that starts at a port has that port as its root, given as fixture 0 and link point 1.
    EXPECT_EQ(project.tool->chainRoot(), (std::pair<quint32, quint8>(0, 1)));
    // The reverse of a drag from a panel: the sub-fixture is offered, while panels and the other
    // port are hidden.
    EXPECT_TRUE(project.tool->node(8, 255)->isVisible());
    EXPECT_FALSE(project.tool->node(5, 255)->isVisible());
    EXPECT_FALSE(project.tool->node(0, 0)->isVisible());
    // A hidden handle cannot become the target.
    project.move(project.at(5));
    EXPECT_EQ(project.tool->nodeAt(project.at(5)), nullptr);
    project.move(project.at(8));
    project.release(project.at(8));
    ASSERT_EQ(project.undoStack.count(), 1);
    EXPECT_EQ(project.fixture(0).linkTarget(1), 8u);
    // Committed from a port: both actions, although the selection begins at a port.
    EXPECT_TRUE(EditTopologyTool::removeLinkAction->isEnabled());
    EXPECT_TRUE(EditTopologyTool::reverseTopologyAction->isEnabled());
    // The port counts as the first entry of the selection, ahead of the fixture just linked to it.
    EXPECT_EQ(project.tool->selection().first(), project.tool->node(0, 1));
}
