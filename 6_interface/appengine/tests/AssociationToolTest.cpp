/*
 * Tests the pairing of a string's panels with canvas fixtures, first in AssociationTool alone and
 * then through FixturePainter. beginAssociation() lists the pending panels in blocks of one
 * template, associate() adds items to a chain that may end in proposals, unwind() takes back one
 * step and commit() gives the list to the executor. A scripted scene, message boxes and executor
 * record what reaches them. The tool posts its events to a running state machine, so a test calls
 * process() before it counts them. The library check, message boxes and executor are global hooks,
 * set and removed by the test class.
 */
#include "appengine/tools/AssociationTool.h"

#include "appengine/dialogs/MessageBoxes.h"
#include "appengine/selection/SelectionManager.h"
#include "appengine/tests/WallTesting.h"
#include "appengine/tools/ArrayToolPropertyModel.h"
#include "appengine/tools/FixturePainter.h"
#include "appengine/tools/PlainCanvasFixture.h"
#include "appengine/wall/HighlightTool.h"
#include "appengine/wall/PanelOsdController.h"

#include "commands/ArchiveCommand.h"
#include "commands/CommandExecutor.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureUsageTracker.h"

#include "testing/LogCapture.h"

#include <QAbstractTransition>
#include <QCoreApplication>
#include <QGraphicsRectItem>
#include <QSignalSpy>
#include <QState>
#include <QStateMachine>
#include <QUndoCommand>

#include <gtest/gtest.h>

#include <cmath>

namespace wall_test {
namespace {

// In the project but refused by the library check below. 0x0ca1 is 3233, so the error text shows
// this key in reverse order as 3233/1/5.
constexpr FixTemplateKey missingKey{5, 1, 0x0ca1};

// A canvas item as the association tool sees it; counts its own destruction.
class TestItem : public QGraphicsRectItem, public AssociationCanvasItem
{
public:
    TestItem(qint32 fixtureId, const FixTemplateKey &key, int *destroyed = nullptr)
        : QGraphicsRectItem(0, 0, 10, 10), m_fixtureId(fixtureId), m_key(key), m_destroyed(destroyed)
    { }
    ~TestItem() override
    {
        if (m_destroyed)
            ++*m_destroyed;
    }

    qint32 fixtureId() const override { return m_fixtureId; }
    FixTemplateKey templateKey() const override { return m_key; }
    // Differs from the layer passed to associateFixtures(), so the commit list shows that the
    // passed layer 4 is used and not this one.
    qint32 layerId() const override { return 7; }
    qint32 state() const override { return m_state; }
    // States are bits that are set and cleared singly, so an item can be Proposed and
    // HoveredTarget at once and lose one without the other.
    void setState(qint32 mask) override { m_state |= mask; }
    void clearState(qint32 mask) override { m_state &= ~mask; }
    QPointF linkOutPoint(quint8) const override { return QPointF(10, 5); }
    QPointF linkInPoint() const override { return QPointF(0, 5); }
    QGraphicsItem *graphicsItem() override { return this; }

private:
    qint32 m_fixtureId;
    FixTemplateKey m_key;
    int *m_destroyed;
    qint32 m_state = 0;
};

class TestScene : public AssociationCanvasScene
{
public:
    AssociationCanvasItem *fixtureItem(qint32 fixtureId) const override
    {
        const auto found = items.find(fixtureId);
        return found == items.end() ? nullptr : found->second.get();
    }
    std::map<qint32, std::unique_ptr<TestItem>> items;
};

class RecordingBoxes : public MessageBoxes
{
public:
    // Answers Ok at once instead of waiting for a user, and keeps title and text as one string.
    QMessageBox::StandardButton show(Kind, QWidget *, const QString &title, const QString &text,
                                     QMessageBox::StandardButtons, QMessageBox::StandardButton) override
    {
        boxes.push_back((title + QStringLiteral(": ") + text).toStdString());
        return QMessageBox::Ok;
    }
    std::vector<std::string> boxes;
};

// Records what is committed. A refused command stays with the caller, whose pointer is moved from
// only on success, so a test can refuse one commit and accept the next.
class RecordingExecutor : public CommandExecutor
{
public:
    bool executeCommand(std::unique_ptr<ArchiveCommand> &command) override
    {
        ++calls;
        if (refuse)
            return false;
        taken = std::move(command);
        return true;
    }
    bool executeUndoCommand(std::unique_ptr<QUndoCommand> &) override { return false; }
    std::shared_ptr<const PlatformDefinition> platformDefinition() const override { return nullptr; }

    bool refuse = false;
    int calls = 0;
    std::unique_ptr<ArchiveCommand> taken;
};

// Counts the events of one type that reach the running machine.
class CountingTransition : public QAbstractTransition
{
public:
    CountingTransition(QEvent::Type type, int &count) : m_type(type), m_count(count) { }

protected:
    // Returning false means the transition is never taken: the machine stays in its idle state and
    // goes on counting.
    bool eventTest(QEvent *event) override
    {
        if (event->type() == m_type)
            ++m_count;
        return false;
    }
    void onTransition(QEvent *) override { }

private:
    QEvent::Type m_type;
    int &m_count;
};

// Bits 16 to 31 of the node address are the card number. An item without a panel has 0 there and
// reads "at 0".
std::string describe(const AssociateFixturesCommand::Input &input)
{
    if (const auto *existing = boost::get<AssociateFixturesCommand::ExistingFixture>(&input))
        return "existing " + std::to_string(existing->fixtureId) + " at " +
            std::to_string((existing->nodeAddress >> 16) & 0xFFFF);
    const auto &created = boost::get<AssociateFixturesCommand::NewFixture>(input);
    return QStringLiteral("new %1 layer %2 group %3 (%4, %5) %6 at %7")
        .arg(created.templateKey.productId)
        .arg(created.layerId)
        .arg(created.groupIndex)
        .arg(created.position.x())
        .arg(created.position.y())
        .arg(created.rotation)
        .arg((created.nodeAddress >> 16) & 0xFFFF)
        .toStdString();
}

class AssociationToolTest : public ::testing::Test
{
protected:
    AssociationToolTest()
    {
        AssociationTool::setLibraryTypeCheck([](const FixTemplateKey &key) { return key != missingKey; });
        // The template itself exists, so that only the library check can refuse the key.
        project.library[missingKey] = makeTemplate(missingKey, FixtureClass::Fixture);
        MessageBoxes::install(&boxes);
        CommandExecutor::setInstance(&executor);
        // Holds the fixture count that the capacity tests raise to just below the limit.
        auto tracker = std::make_unique<FixtureUsageTracker>();
        project.database.add(USAGE_TRACKER_ARRAY_ID, std::move(tracker), fixtureUsageTrackerRef.objectId);
        tool.setCanvasScene(&scene);
        // The machine enters its initial state only once events are processed, and it refuses
        // events posted before it runs.
        machine.start();
        QCoreApplication::processEvents();
    }
    // The hooks hold pointers to members of this object, so they are cleared before the members
    // go.
    ~AssociationToolTest() override
    {
        tool.reset();
        AssociationTool::setLibraryTypeCheck(nullptr);
        MessageBoxes::install(nullptr);
        CommandExecutor::setInstance(nullptr);
    }

    // Runs as the initializer of the events member, so the machine and the two counters must be
    // declared above that. The machine owns the idle state, and the state owns its transitions.
    AssociationEvents makeEvents()
    {
        auto *idle = new QState(&machine);
        machine.setInitialState(idle);
        AssociationEvents events;
        events.machine = &machine;
        events.associateStringEvent = QEvent::Type(QEvent::registerEventType());
        events.addOnlineFixturesEvent = QEvent::Type(QEvent::registerEventType());
        idle->addTransition(new CountingTransition(events.associateStringEvent, associateEvents));
        idle->addTransition(new CountingTransition(events.addOnlineFixturesEvent, chooseEvents));
        return events;
    }
    ArrayShapeStates noStates() { return {}; }

    // Existing fixtures with their items, each wired to the next at link point 255 (the last to
    // `last`, -1 none).
    void addFixtures(std::vector<qint32> ids, const FixTemplateKey &key, qint32 last = -1)
    {
        for (size_t i = 0; i < ids.size(); ++i) {
            auto fixture = std::make_unique<Fixture>(0);
            // {10, 11, 12, 13} gives 10 to 11 to 12 to 13; the last one is wired only if `last`
            // names a fixture.
            const qint32 next = i + 1 < ids.size() ? ids[i + 1] : last;
            if (next != -1)
                fixture->setLinkTarget(quint32(next), 255);
            project.database.add(FIXTURE_ARRAY_ID, std::move(fixture), quint32(ids[i]));
            // Needed under the same id as the fixture: the wiring is in the project, the item to
            // propose in the scene.
            scene.items[ids[i]] = std::make_unique<TestItem>(ids[i], key);
        }
    }
    TestItem *item(qint32 id) { return scene.items.at(id).get(); }
    // The id -1 marks a fixture still to be created. A successful associate() takes the item over;
    // after a refusal it stays with the caller.
    TestItem *newItem(const FixTemplateKey &key = panelKey, QPointF pos = QPointF())
    {
        auto *created = new TestItem(-1, key, &destroyedItems);
        created->setPos(pos);
        return created;
    }
    PanelTopology::PanelInfo string(quint32 root) { return project.topology.copyPanelInfo(root); }
    std::string commitList()
    {
        std::string text;
        for (const auto &input : tool.commitList())
            text += (text.empty() ? "" : "; ") + describe(input);
        return text;
    }
    void process() { QCoreApplication::processEvents(); }

    WallProject project;
    RecordingBoxes boxes;
    RecordingExecutor executor;
    TestScene scene;
    int associateEvents = 0;
    int chooseEvents = 0;
    int destroyedItems = 0;
    // From here the order of the members matters: makeEvents() uses the machine, and the tool uses
    // the events, models and topology declared before it and is destroyed before them.
    QStateMachine machine;
    AssociationEvents events = makeEvents();
    ArrayToolPropertyModel arrayModel{noStates()};
    SelectionManager selection{{{PANEL_ARRAY_ID, 2048}}};
    PanelOsdController osd{&selection};
    HighlightTool highlight{nullptr, &osd, &project.topology};
    AssociationTool tool{&arrayModel, &highlight, &project.topology, events};
    QSignalSpy progress{&tool, &AssociationTool::progress};
    QSignalSpy templates{&tool, &AssociationTool::fixtureTemplateChanged};
};

// The four numbers are the panels done in the current block, the size of that block, its index and
// the number of blocks: "1 2 0 2" is one of two in the first of two blocks.
std::string lastProgress(QSignalSpy &spy)
{
    if (spy.isEmpty())
        return "none";
    const QList<QVariant> &last = spy.last();
    return std::to_string(last.at(0).value<size_t>()) + " " + std::to_string(last.at(1).value<size_t>()) + " " +
        std::to_string(last.at(2).value<size_t>()) + " " + std::to_string(last.at(3).value<size_t>());
}

TEST_F(AssociationToolTest, BlocksOfTypesAAndB)
{
    // The blocks are keyed by the position of their first panel: two of one type start at 0, the
    // single other one at 2. So the keys are 0 and 2 while the block indexes are 0 and 1.
    project.add({{1, node(1), panelKey, link(1), link(2)},
                 {2, node(2), panelKey, link(2), link(3)},
                 {3, node(3), otherKey, link(3), link(4)}});
    ASSERT_TRUE(tool.beginAssociation(string(1)));
    process();
    EXPECT_EQ(associateEvents, 1);
    ASSERT_EQ(tool.blocks().size(), 2u);
    EXPECT_EQ(tool.blocks().at(0).size, 2);
    EXPECT_EQ(tool.blocks().at(0).blockIndex, 0);
    EXPECT_EQ(tool.blocks().at(0).templateKey, panelKey);
    EXPECT_EQ(tool.blocks().at(2).size, 1);
    EXPECT_EQ(tool.blocks().at(2).blockIndex, 1);
    EXPECT_EQ(tool.blocks().at(2).templateKey, otherKey);
    EXPECT_EQ(lastProgress(progress), "0 2 0 2");
    ASSERT_EQ(templates.count(), 1);
    // Taking the signal out empties the spy, so the count of 1 further down is the change at the
    // block border alone.
    EXPECT_EQ(templates.takeFirst().at(0).value<FixTemplateKey>(), panelKey);
    EXPECT_EQ(highlight.identifiedNodes(), std::set<quint64>{node(1)}) << "the next panel on the wall";
    EXPECT_TRUE(tool.commitAction()->isEnabled());
    EXPECT_FALSE(tool.unwindAction()->isEnabled());
    EXPECT_EQ(tool.currentRunLength(), 2);

    EXPECT_FALSE(tool.associate(newItem(otherKey), 0, false, false)) << "wrong type for the position";
    ++destroyedItems; // that item was never the tool's
    EXPECT_TRUE(tool.associate(newItem(), 0, false, false));
    EXPECT_EQ(lastProgress(progress), "1 2 0 2");
    EXPECT_TRUE(tool.associate(newItem(), 0, false, false));
    // The first block is full, so the position moves on to 0 of 1 in block index 1 and the
    // required type changes.
    EXPECT_EQ(lastProgress(progress), "0 1 1 2");
    ASSERT_EQ(templates.count(), 1);
    EXPECT_EQ(templates.takeFirst().at(0).value<FixTemplateKey>(), otherKey);
    EXPECT_EQ(arrayModel.value(ArrayToolPropertyModel::PendingFixtureCount).toInt(), 2);
    EXPECT_EQ(tool.links().size(), 1u);
    EXPECT_EQ(tool.links().links().begin()->state, CanvasLink::Normal);
}

TEST_F(AssociationToolTest, AMissingTypeIsNamedOnce)
{
    // Cards 1, 3 and 4 use the missing type, which is still named once. Card 2 has a known type,
    // but one missing type refuses the whole string.
    project.add({{1, node(1), missingKey, link(1), link(2)},
                 {2, node(2), panelKey, link(2), link(3)},
                 {3, node(3), missingKey, link(3), link(4)},
                 {4, node(4), missingKey, link(4), link(5)}});
    testing_support::LogCapture log;
    EXPECT_FALSE(tool.beginAssociation(string(1)));
    process();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0], "Error: The following panel types are missing from the Fixture Library: 3233/1/5");
    // The reason stays in the log once the box is closed.
    EXPECT_TRUE(log.contains("Association refused: the following panel types are missing from the Fixture "
                             "Library: 3233/1/5"))
        << log.text();
    EXPECT_EQ(tool.pendingCount(), 0);
    EXPECT_EQ(associateEvents, 0);
}

TEST_F(AssociationToolTest, ProposalsShiftAcceptAndUnwind)
{
    project.addString(1, 6);
    addFixtures({10, 11, 12, 13}, panelKey);
    ASSERT_TRUE(tool.beginAssociation(string(1)));

    // The fixtures wired after the chosen one are proposed.
    ASSERT_TRUE(tool.associate(item(10), 0, false, false));
    // The chain is 10 confirmed and 11, 12 and 13 proposed: the proposals end at 4 and three links
    // join them.
    EXPECT_EQ(tool.associatedCount(), 1u);
    EXPECT_EQ(tool.proposalEnd(), 4u);
    EXPECT_EQ(item(11)->state(), AssociationCanvasItem::Proposed);
    EXPECT_EQ(tool.links().size(), 3u);

    // A click without Shift on another fixture drops the proposals.
    TestItem *placed = newItem(panelKey, QPointF(40, 60));
    ASSERT_TRUE(tool.associate(placed, 3, false, false));
    EXPECT_EQ(tool.associatedCount(), 2u);
    EXPECT_EQ(item(11)->state(), 0);
    EXPECT_EQ(tool.chain().size(), 2u);
    // The last step was one new item. Removing it leaves 10 at the end, whose wiring brings the
    // three proposals back.
    tool.unwind();
    EXPECT_EQ(destroyedItems, 1) << "the new fixture leaves the canvas";
    EXPECT_EQ(tool.proposalEnd(), 4u) << "proposed again from the remaining entry";

    // Shift on a proposal confirms every proposal up to it as one step.
    ASSERT_TRUE(tool.associate(item(12), 0, true, false));
    // 11 and 12 join 10; 13 lies beyond the click and stays a proposal.
    EXPECT_EQ(tool.associatedCount(), 3u);
    EXPECT_EQ(item(11)->state(), AssociationCanvasItem::Associated);
    EXPECT_EQ(item(13)->state(), AssociationCanvasItem::Proposed);
    EXPECT_EQ(lastProgress(progress), "3 6 0 1");

    // A Shift step through the last proposal and one new fixture confirms two, taken back in one.
    TestItem *extra = newItem();
    ASSERT_TRUE(tool.associate(extra, 0, true, false));
    EXPECT_EQ(tool.associatedCount(), 5u);
    // Takes back 13 and the new item together, since one Shift click made them one step. The next
    // unwind does the same for 11 and 12.
    tool.unwind();
    EXPECT_EQ(tool.associatedCount(), 3u);
    EXPECT_EQ(destroyedItems, 2);
    EXPECT_EQ(item(13)->state(), AssociationCanvasItem::Proposed);
    tool.unwind();
    EXPECT_EQ(tool.associatedCount(), 1u);
    EXPECT_EQ(item(11)->state(), AssociationCanvasItem::Proposed);
    EXPECT_EQ(arrayModel.value(ArrayToolPropertyModel::PendingFixtureCount).toInt(), 4);
    tool.unwind();
    EXPECT_EQ(tool.associatedCount(), 0u);
    EXPECT_FALSE(tool.unwindAction()->isEnabled());
    EXPECT_EQ(item(10)->state(), 0);
}

TEST_F(AssociationToolTest, UnwindingAStepOfFourEntries)
{
    project.addString(1, 6);
    addFixtures({10, 11, 12, 13}, panelKey);
    ASSERT_TRUE(tool.beginAssociation(string(1)));
    ASSERT_TRUE(tool.associate(item(10), 0, false, false));
    // Shift on an item that is not a proposal confirms all three proposals and then adds it: 1 + 4
    // is 5.
    ASSERT_TRUE(tool.associate(newItem(), 0, true, false));
    EXPECT_EQ(tool.associatedCount(), 5u) << "three proposals and the new fixture in one step";
    tool.unwind();
    EXPECT_EQ(tool.associatedCount(), 1u);
    EXPECT_EQ(destroyedItems, 1);
    EXPECT_EQ(tool.proposalEnd(), 4u);
    EXPECT_EQ(tool.links().size(), 3u);
}

TEST_F(AssociationToolTest, AWiringLoopProposesEachFixtureOnce)
{
    project.addString(1, 6);
    // 22 is wired back to 20, a ring. The string has six panels, so it is the ring and not the
    // string's length that ends the proposals at three.
    addFixtures({20, 21, 22}, panelKey, 20);
    ASSERT_TRUE(tool.beginAssociation(string(1)));
    ASSERT_TRUE(tool.associate(item(21), 0, false, false));
    EXPECT_EQ(tool.proposalEnd(), 3u) << "21, then 22 and 20; back at 21 the walk stops";
    EXPECT_EQ(tool.chain().size(), 3u);
}

TEST_F(AssociationToolTest, LookAheadMovesThePosition)
{
    project.add({{1, node(1), panelKey, link(1), link(2)},
                 {2, node(2), panelKey, link(2), link(3)},
                 {3, node(3), otherKey, link(3), link(4)}});
    addFixtures({10, 11}, panelKey);
    ASSERT_TRUE(tool.beginAssociation(string(1)));
    ASSERT_TRUE(tool.associate(item(10), 0, false, false));
    // Drops the signal from beginAssociation(), so that only the change caused by looking ahead is
    // counted.
    templates.clear();
    tool.setHoveredFixture(item(11));
    EXPECT_EQ(item(11)->state(), AssociationCanvasItem::Proposed | AssociationCanvasItem::HoveredTarget);
    // With the pointer on 11 the position is the panel that 11 would take, card 2. Without a
    // hovered item it is the panel after all proposals, card 3, which is of the other type.
    tool.setLookAhead(true);
    EXPECT_EQ(tool.currentPanelAddress(), node(2));
    tool.setHoveredFixture(nullptr);
    EXPECT_EQ(item(11)->state() & AssociationCanvasItem::LookAhead, AssociationCanvasItem::LookAhead);
    EXPECT_EQ(tool.currentPanelAddress(), node(3));
    ASSERT_EQ(templates.count(), 1);
    EXPECT_EQ(templates.takeFirst().at(0).value<FixTemplateKey>(), otherKey);
    // Without look-ahead the position is again the first panel without a confirmed fixture.
    tool.setLookAhead(false);
    EXPECT_EQ(item(11)->state(), AssociationCanvasItem::Proposed);
    EXPECT_EQ(tool.currentPanelAddress(), node(2));
}

TEST_F(AssociationToolTest, CommitListWithSurplusItemsAndHalfPixelOffset)
{
    project.addString(1, 2);
    addFixtures({10}, panelKey);
    ASSERT_TRUE(tool.beginAssociation(string(1)));
    ASSERT_TRUE(tool.associate(item(10), 0, false, false));
    TestItem *a = newItem(panelKey, QPointF(10, 20));
    a->setRotation(90);
    TestItem *b = newItem(panelKey, QPointF(30, 20));
    TestItem *c = newItem(panelKey, QPointF(50, 20));
    // Fixture 10 has the first of the two panels, so the first item takes card 2 and the other two
    // get address 0.
    tool.associateFixtures({a, b, c}, 4, true);
    EXPECT_EQ(tool.pendingCount(), 4) << "the surplus items join without a panel";
    EXPECT_EQ(tool.associatedCount(), 4u);
    // A new position moves up and left by half a pixel: (10, 20) becomes (9.5, 19.5). With
    // interpolation and a pitch of 3 the shift is 1.5, giving (8.5, 18.5).
    EXPECT_EQ(commitList(),
              "existing 10 at 1; new 1 layer 4 group 0 (9.5, 19.5) 90 at 2; "
              "new 1 layer 4 group 0 (29.5, 19.5) 0 at 0; new 1 layer 4 group 0 (49.5, 19.5) 0 at 0");

    // An interpolated canvas takes half its pixel pitch.
    auto canvas = std::make_unique<CanvasProperties>();
    canvas->interpolated = true;
    canvas->pixelPitch = 3.0;
    // Added after the chain was made: the shift is worked out when the list is requested, not when
    // an item joins.
    project.database.add(canvasPropertiesRef.arrayId, std::move(canvas), canvasPropertiesRef.objectId);
    EXPECT_NE(commitList().find("new 1 layer 4 group 0 (8.5, 18.5) 90 at 2"), std::string::npos) << commitList();
}

TEST_F(AssociationToolTest, ARefusedCommitKeepsTheChain)
{
    project.addString(1, 2);
    ASSERT_TRUE(tool.beginAssociation(string(1)));
    ASSERT_TRUE(tool.associate(newItem(), 0, false, false));
    // A refusal must leave everything as it was, so the highlight stays on the next panel and no
    // event is posted.
    executor.refuse = true;
    tool.commit();
    process();
    EXPECT_EQ(executor.calls, 1);
    EXPECT_EQ(chooseEvents, 0) << "still associating";
    EXPECT_EQ(tool.chain().size(), 1u);
    EXPECT_EQ(highlight.identifiedNodes(), std::set<quint64>{node(2)});

    executor.refuse = false;
    tool.commit();
    process();
    EXPECT_EQ(executor.calls, 2);
    EXPECT_NE(executor.taken, nullptr);
    EXPECT_EQ(chooseEvents, 1);
    EXPECT_TRUE(highlight.identifiedNodes().empty());
    // The executor has the command, but the canvas item is still the tool's, and reset() deletes
    // it.
    tool.reset();
    EXPECT_EQ(destroyedItems, 1);

    // An empty chain only posts the event.
    tool.commit();
    process();
    EXPECT_EQ(executor.calls, 2);
    EXPECT_EQ(chooseEvents, 2);
}

TEST_F(AssociationToolTest, CapacityCountsOnlyTheFixturesToCreate)
{
    project.addString(1, 3);
    addFixtures({10}, panelKey);
    {
        Archive::EditTransaction transaction(project.database.id());
        Archive::ObjectPtr held = Archive::editObject(fixtureUsageTrackerRef);
        // Leaves room for one more fixture. The change is committed before the association starts,
        // so the tool meets the raised count.
        held.as<FixtureUsageTracker>()->fixtureCount = FixtureUsageTracker::FixtureCapacity - 1;
        transaction.commit();
    }
    ASSERT_TRUE(tool.beginAssociation(string(1)));
    EXPECT_TRUE(tool.associate(item(10), 0, false, false)) << "an existing fixture adds nothing";
    EXPECT_TRUE(tool.associate(newItem(), 0, false, false));
    TestItem *third = newItem();
    // The second new item would exceed the limit. It is refused with one box and stays the test's
    // to delete.
    EXPECT_FALSE(tool.associate(third, 0, false, false));
    delete third;
    ASSERT_EQ(boxes.boxes.size(), 1u);
    // rfind() with position 0 matches only at the start, so this checks the title and leaves the
    // wording open.
    EXPECT_EQ(boxes.boxes[0].rfind("Association Tool: ", 0), 0u) << boxes.boxes[0];
}

TEST_F(AssociationToolTest, AStringWithoutAssociableEntries)
{
    // The only panel is flagged as having no template. The association starts and posts its event,
    // but without pending panels there is nothing to commit, discard or announce.
    project.add({{1, node(1), panelKey, link(1), link(2), {0, 0}, Panel::NoTemplateFlag}});
    ASSERT_TRUE(tool.beginAssociation(string(1)));
    process();
    EXPECT_EQ(tool.pendingCount(), 0);
    EXPECT_FALSE(tool.commitAction()->isEnabled());
    EXPECT_FALSE(tool.discardAction()->isEnabled());
    EXPECT_EQ(progress.count(), 0);
    EXPECT_EQ(associateEvents, 1);
    EXPECT_EQ(templates.count(), 0);
}

// The fixture painter in the association mode, on the tool above: what the painter reads of the
// project is scripted (the panel templates are 10 x 20, a root node 1 of 4 ports at (200, 100)).
class PainterProject : public FixturePainterProject
{
public:
    PainterTemplate fixtureTemplate(const FixTemplateKey &key) const override
    {
        PainterTemplate t;
        t.found = key == panelKey || key == otherKey || key == rootKey;
        t.fixtureClass = key == rootKey ? 1 : 0;
        t.portCount = key == rootKey ? 4 : 0;
        t.rect = key == rootKey ? QRectF(0, 0, 60, 80) : QRectF(0, 0, 10, 20);
        t.linkIn = QPointF(0, 10);
        t.linkOut = QPointF(10, 10);
        return t;
    }
    PainterFixture fixture(quint32 id) const override
    {
        PainterFixture f;
        f.found = id == 1;
        f.templateKey = rootKey;
        f.templateObjectId = 77;
        f.rect = QRectF(0, 0, 60, 80);
        f.transform = QTransform::fromTranslate(200, 100);
        return f;
    }
    // Id 0xFFFFFFFF and port 255 mean none: no fixture in this project is wired to another.
    std::pair<quint32, quint8> feedingPort(quint32) const override { return {0xFFFFFFFF, 255}; }
    quint32 downstreamFixture(quint32, quint8) const override { return 0xFFFFFFFF; }
    bool isInLibrary(const FixTemplateKey &) const override { return true; }
    double pixelPitch() const override { return 1.0; }
    // The panels of card 1 sit on port 2 of root node 1.
    std::pair<quint32, quint8> resolveNodeAddress(quint64 address) const override
    {
        // Only card 1 resolves, so a link from the root node can appear for the first panel alone.
        return address == node(1) ? std::make_pair(1u, quint8(2)) : std::make_pair(0xFFFFFFFFu, quint8(255));
    }
};

// The array panel's values as the painter reads them.
class PainterArrayValues : public AbstractPropertyModel
{
public:
    QVariant value(int property) const override
    {
        const auto found = values.find(property);
        return found == values.end() ? QVariant() : found->second;
    }
    bool setValue(int property, const QVariant &value) override
    {
        values[property] = value;
        return true;
    }
    QAction *action(int) override { return nullptr; }
    void retranslate() override { }
    void refresh() override { }
    std::map<int, QVariant> values;
};

// An array tool with scripted shape, order and counts. It keeps the limit and the association flag
// that the painter sets, for the tests to read.
class PainterArray : public ArrayTool
{
public:
    int toolShape = 1;
    ArrayTopology order = ArrayTopology::CircleClockwise;
    quint32 cells = 3;
    quint32 maximum = 0;
    bool associating = false;
    int shape() const override { return toolShape; }
    ArrayTopology topology() const override { return order; }
    quint32 cellCount() const override { return cells; }
    quint32 wiredCount() const override { return cells; }
    void setMaximumCount(quint32 count) override { maximum = count; }
    quint32 maximumCount() const override { return maximum; }
    void setAssociation(bool on) override { associating = on; }
    void setIncomingLink(const QPointF &, bool) override { }
    QPointF chainEndPoint() const override { return QPointF(); }
};

class PainterAssociationTest : public AssociationToolTest
{
protected:
    PainterAssociationTest()
    {
        painter.setLayerItem(&layer, 3);
        values.values[FixturePainter::RadiusProperty] = 100.0;
    }
    // The base destructor resets the tool as well, but by then the layer has deleted its children,
    // the chain's items.
    ~PainterAssociationTest() override
    {
        // The chain's new items are children of the layer: the tool lets go of them first.
        tool.reset();
        painter.setArrayTool(nullptr);
    }

    // Rotations and node addresses (card numbers) of the chain, in chain order.
    std::string chainText()
    {
        std::string text;
        for (const auto &input : tool.commitList()) {
            const auto &created = boost::get<AssociateFixturesCommand::NewFixture>(input);
            // Rounded so that a tiny floating-point error in an angle does not show in the text.
            text += (text.empty() ? "" : " ") + std::to_string(int(std::lround(created.rotation))) + "@" +
                std::to_string((created.nodeAddress >> 16) & 0xFFFF);
        }
        return text;
    }
    // The count goes into the property values and into the array, so the two agree when the
    // painter takes the array.
    PainterArray *drawCircle(quint32 count, ArrayTopology order)
    {
        values.values[FixturePainter::CountProperty] = count;
        values.values[FixturePainter::RowsProperty] = 1u;
        auto *array = new PainterArray;
        array->cells = count;
        array->order = order;
        painter.setArrayTool(array);
        return array;
    }

    // Declared before the painter, which is given pointers to the layer and the values, so both
    // outlive it.
    QGraphicsRectItem layer;
    PainterArrayValues values;
    FixturePainter painter{&values, std::make_unique<PainterProject>(), &tool, nullptr, nullptr};
    QSignalSpy finished{&painter, &FixturePainter::finishDrawArrayRequested};
};

TEST_F(PainterAssociationTest, TheFirstPanelOfABlockLinksFromItsRootNodePort)
{
    // Cards 1 to 3, of which card 1 is on port 2 of root node 1.
    project.addString(1, 3);
    ASSERT_TRUE(tool.beginAssociation(string(1)));
    process();
    painter.enteredAssociateFixtureState();
    EXPECT_EQ(painter.mode(), PainterMode::Associate);
    EXPECT_EQ(painter.activeTemplateKey(), panelKey);
    EXPECT_EQ(painter.rootNodeId(), 1u);
    EXPECT_EQ(painter.currentPort(), 2);
    EXPECT_TRUE(painter.ghostItem()->state() & AssociationCanvasItem::HoveredTarget);
    painter.setCursorOnCanvas(true);
    painter.setGhostShown(true);
    EXPECT_TRUE(painter.isGhostVisible());
    // Ports count from 0. The node is 60 x 80: three quarters of the width is 45, and four lines
    // of 20 put the middle of the third at 50.
    EXPECT_TRUE(painter.isGhostLinkVisible());
    // The label line of port 2 of four: three quarters across, the middle of the third line.
    EXPECT_EQ(painter.ghostLinkStart(), QPointF(200 + 45, 100 + 50));

    // The next panel of the block hangs off the one placed before: no root node, no link.
    auto *placed = new PlainCanvasFixture(&layer, 3);
    placed->setTemplate(panelKey, PainterProject().fixtureTemplate(panelKey));
    // The position moves to card 2, which resolves to no root node port, so the ghost loses its
    // link.
    ASSERT_TRUE(painter.associateItem(placed, false));
    EXPECT_EQ(painter.rootNodeId(), FixturePainter::NoFixture);
    EXPECT_FALSE(painter.isGhostLinkVisible());
    // A wrong template is refused and left to the canvas.
    PlainCanvasFixture wrong(nullptr, 3);
    wrong.setTemplate(otherKey, PainterProject().fixtureTemplate(otherKey));
    EXPECT_FALSE(painter.associateItem(&wrong, false));
    EXPECT_EQ(tool.associatedCount(), 1u);

    painter.exitedAssociateFixtureState();
    EXPECT_EQ(painter.mode(), PainterMode::Idle);
    EXPECT_FALSE(painter.ghostItem()->state() & AssociationCanvasItem::HoveredTarget);
    EXPECT_FALSE(painter.isGhostVisible());
    EXPECT_EQ(tool.pendingCount(), 0) << "leaving the mode resets the association";
}

// Choosing another string while associating re-enters the associating state: the new string's
// panels stay pending; leaving the state without a new string drops them.
TEST_F(PainterAssociationTest, ANewStringWhileAssociatingSurvivesTheReentry)
{
    project.addString(1, 3);
    // The second string is of another type, so the active key below shows which string the painter
    // follows.
    project.addString(11, 2, 1, otherKey);
    ASSERT_TRUE(tool.beginAssociation(string(11)));
    process();
    painter.enteredAssociateFixtureState();
    drawCircle(2, ArrayTopology::CircleClockwise);
    // The new string begins before the old state is left: that exit must discard the old array yet
    // keep the new string's three panels. The second exit has no new string behind it and drops
    // them.
    ASSERT_TRUE(tool.beginAssociation(string(1)));
    painter.exitedAssociateFixtureState();
    EXPECT_EQ(finished.count(), 1) << "the old string's array is discarded";
    painter.setArrayTool(nullptr);
    painter.enteredAssociateFixtureState();
    EXPECT_EQ(tool.pendingCount(), 3);
    EXPECT_EQ(painter.activeTemplateKey(), panelKey);
    EXPECT_EQ(painter.rootNodeId(), 1u);
    EXPECT_EQ(painter.currentPort(), 2);
    process();
    painter.exitedAssociateFixtureState();
    EXPECT_EQ(tool.pendingCount(), 0);
    EXPECT_EQ(painter.rootNodeId(), FixturePainter::NoFixture);
}

TEST_F(PainterAssociationTest, ADrawnRingIsHandedOverInWiringOrderAndTheLastPanelCommits)
{
    // Each entry of the chain is rotation@card. Three cells are 120 degrees apart; anticlockwise,
    // the second panel sits at 240 and the third at 120.
    struct Row
    {
        quint32 firstCard;
        ArrayTopology order;
        const char *chain;
    };
    // Angle 0 up and clockwise: each item turns by its place on the ring.
    for (const Row &row : {Row{1, ArrayTopology::CircleClockwise, "0@1 120@2 240@3"},
                           Row{11, ArrayTopology::CircleAnticlockwise, "0@11 240@12 120@13"}}) {
        project.addString(row.firstCard, 3);
        ASSERT_TRUE(tool.beginAssociation(string(row.firstCard)));
        process();
        painter.enteredAssociateFixtureState();
        PainterArray *array = drawCircle(3, row.order);
        EXPECT_TRUE(array->associating);
        EXPECT_EQ(array->maximum, 3u) << "no more cells than panels of the block";
        // The executor counts over both rows, so each row compares with its own start.
        const int callsBefore = executor.calls;
        painter.commitArrayTool();
        // The chain can still be read after the commit, because the tool is reset only when the
        // state is left.
        EXPECT_EQ(chainText(), row.chain);
        EXPECT_EQ(executor.calls, callsBefore + 1) << "the last pending panel commits";
        EXPECT_EQ(finished.count(), 1);
        painter.setArrayTool(nullptr);
        finished.clear();
        painter.exitedAssociateFixtureState();
        process();
    }
}

// The array can hold the panels of one block; at that count the ghost shows the panel after the
// array, and it is hidden once no panel would be left for it.
TEST_F(PainterAssociationTest, TheArrayStopsAtTheBlockAndTheGhostShowsWhatFollows)
{
    project.add({{1, node(1), panelKey, link(1), link(2)},
                 {2, node(2), panelKey, link(2), link(3)},
                 {3, node(3), otherKey, link(3), link(4)}});
    ASSERT_TRUE(tool.beginAssociation(string(1)));
    process();
    painter.enteredAssociateFixtureState();
    painter.setCursorOnCanvas(true);
    painter.setGhostShown(true);
    PainterArray *array = drawCircle(1, ArrayTopology::CircleClockwise);
    EXPECT_EQ(array->maximum, 2u);
    // Two cells use up the block, so the ghost shows card 3. At one cell card 2 is still open and
    // the ghost returns to its type.
    painter.onArrayCountChanged(2);
    EXPECT_EQ(painter.ghostItem()->templateKey(), otherKey);
    EXPECT_TRUE(painter.isGhostVisible());
    painter.onArrayCountChanged(1);
    EXPECT_EQ(painter.ghostItem()->templateKey(), panelKey);
    EXPECT_TRUE(painter.isGhostVisible());
    // With the two of the block as the last panels nothing follows the array.
    painter.exitedAssociateFixtureState();
    // Here the block is the whole string: with two cells no panel remains for the ghost.
    project.addString(11, 2);
    ASSERT_TRUE(tool.beginAssociation(string(11)));
    process();
    painter.enteredAssociateFixtureState();
    painter.setGhostShown(true);
    array = drawCircle(1, ArrayTopology::CircleClockwise);
    EXPECT_EQ(array->maximum, 2u);
    painter.onArrayCountChanged(2);
    EXPECT_FALSE(painter.isGhostVisible());
}

TEST_F(PainterAssociationTest, AFullProjectShowsOneBoxAndKeepsTheArray)
{
    project.addString(1, 3);
    {
        Archive::EditTransaction transaction(project.database.id());
        Archive::ObjectPtr held = Archive::editObject(fixtureUsageTrackerRef);
        // Room for two where the ring needs three. The whole array is refused; it is not placed in
        // part.
        held.as<FixtureUsageTracker>()->fixtureCount = FixtureUsageTracker::FixtureCapacity - 2;
        transaction.commit();
    }
    ASSERT_TRUE(tool.beginAssociation(string(1)));
    process();
    painter.enteredAssociateFixtureState();
    PainterArray *array = drawCircle(3, ArrayTopology::CircleClockwise);
    painter.commitArrayTool();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    // The title is the painter's, not the "Association Tool" one of a refused associate(): the
    // count is checked before any item joins the chain.
    EXPECT_EQ(boxes.boxes[0].rfind("Associate Fixtures: ", 0), 0u) << boxes.boxes[0];
    EXPECT_EQ(painter.arrayTool(), array);
    EXPECT_EQ(finished.count(), 0);
    EXPECT_TRUE(tool.chain().empty());
    EXPECT_EQ(layer.childItems().size(), 0) << "no temporary item is left behind";

    // Counts whose product does not fit 32 bits fail the check rather than wrap to a small one.
    values.values[FixturePainter::CountProperty] = 65536u;
    // 65536 x 65536 is 2^32, which is 0 in 32 bits and would look as if there were room.
    values.values[FixturePainter::RowsProperty] = 65536u;
    array->toolShape = 0;
    array->cells = 0;
    painter.commitArrayTool();
    EXPECT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(painter.arrayTool(), array);
}

TEST_F(PainterAssociationTest, ARefusedAssociationCommitKeepsTheChain)
{
    project.addString(1, 2);
    ASSERT_TRUE(tool.beginAssociation(string(1)));
    process();
    painter.enteredAssociateFixtureState();
    // The ring fills both pending panels, so committing the array also commits the association,
    // which the executor refuses.
    drawCircle(2, ArrayTopology::CircleClockwise);
    executor.refuse = true;
    painter.commitArrayTool();
    EXPECT_EQ(executor.calls, 1);
    EXPECT_EQ(tool.chain().size(), 2u) << "the user loses nothing";
}

TEST(PlainCanvasFixture, PlacingDrawsItTranslucentAboveEverything)
{
    PlainCanvasFixture item;
    item.setZValue(4);
    PainterTemplate t;
    t.found = true;
    t.fixtureClass = 2;
    t.rect = QRectF(0, 0, 30, 10);
    item.setTemplate(subKey, t);
    EXPECT_EQ(item.rect(), QRectF(0, 0, 30, 10));
    EXPECT_EQ(item.templateClass(), 2);
    item.setState(AssociationCanvasItem::Placing | AssociationCanvasItem::HoveredTarget);
    EXPECT_EQ(item.opacity(), 0.75);
    EXPECT_EQ(item.zValue(), PlainCanvasFixture::PlacingZValue);
    // Only the Placing bit goes: opacity and height return to their earlier values and
    // HoveredTarget stays.
    item.clearState(AssociationCanvasItem::Placing);
    EXPECT_EQ(item.opacity(), 1.0);
    EXPECT_EQ(item.zValue(), 4);
    EXPECT_EQ(item.state(), AssociationCanvasItem::HoveredTarget);
    // An invalid key shows an empty outline of no class.
    item.setTemplate(FixTemplateKey(), t);
    EXPECT_TRUE(item.rect().isEmpty());
    // The class of the template passed in is 2 and is ignored, since the key is invalid.
    EXPECT_EQ(item.templateClass(), AssociationCanvasItem::NoTemplateClass);
}

} // namespace
} // namespace wall_test
