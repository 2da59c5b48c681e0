// The fixture painter on an offscreen scene with a scripted project, a recording executor and a
// scripted array tool: rotation by wheel and steps, the tool tip's side, the click that creates
// one fixture, refused commands, port stepping on a root node with its join action, the ghost
// link from a port's label line, the array commit and the association lay-out of the arrays.

#include "appengine/tools/FixturePainter.h"

#include "appengine/editing/UndoStack.h"
#include "appengine/selection/PropertyWidgetList.h"
#include "appengine/state/StateMachine.h"
#include "appengine/tools/ArrayToolPropertyModel.h"

#include "commands/ArchiveCommand.h"
#include "commands/CommandExecutor.h"
#include "commands/FixtureCreationCommands.h"
#include "property_model_core/AbstractPropertyModel.h"

#include <QAction>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <typeinfo>

namespace {

constexpr quint32 NoFixtureId = FixturePainter::NoFixture;
constexpr quint8 NoPortNumber = FixturePainter::NoPort;
const FixTemplateKey PanelKey(1, 1, 7);
const FixTemplateKey RootKey(2, 1, 7);
const FixTemplateKey SubKey(3, 1, 7);
const FixTemplateKey MissingKey(9, 9, 7);

// A project held in maps that a test edits directly. The painter owns it through a unique_ptr, so
// the plain pointer a test keeps is valid only while that painter lives. Lookups of unknown ids or
// keys return default values.
class ScriptedProject : public FixturePainterProject
{
public:
    std::map<FixTemplateKey, PainterTemplate> templates;
    std::map<quint32, PainterFixture> fixtures;
    // Fixture id to the root node and port whose chain the fixture belongs to, however far down
    // the chain it sits; links below names only the direct neighbour.
    std::map<quint32, std::pair<quint32, quint8>> feeds;
    // The link that feeds each fixture directly.
    std::map<quint32, std::pair<quint32, quint8>> links;
    double pitch = 1.0;

    PainterTemplate fixtureTemplate(const FixTemplateKey &key) const override
    {
        const auto found = templates.find(key);
        return found == templates.end() ? PainterTemplate() : found->second;
    }
    PainterFixture fixture(quint32 id) const override
    {
        const auto found = fixtures.find(id);
        return found == fixtures.end() ? PainterFixture() : found->second;
    }
    std::pair<quint32, quint8> feedingPort(quint32 id) const override
    {
        const auto found = feeds.find(id);
        return found == feeds.end() ? std::make_pair(NoFixtureId, NoPortNumber) : found->second;
    }
    // Searches links from the feeding side to the fed fixture: with 2 stored as {1, 0}, the call
    // (1, 0) returns 2. If several fixtures name the same point the lowest id wins, because the
    // map is walked in key order.
    quint32 downstreamFixture(quint32 id, quint8 linkPoint) const override
    {
        for (const auto &[fixture, feed] : links)
            if (feed.first == id && feed.second == linkPoint)
                return fixture;
        return NoFixtureId;
    }
    bool isInLibrary(const FixTemplateKey &key) const override { return templates.count(key) != 0; }
    double pixelPitch() const override { return pitch; }

    // The template has to be registered before the fixture, because templates.at throws for an
    // unknown key. A fixture added without feed and link gets the no-fixture and no-port values,
    // so it hangs on nothing. Adding the same id again replaces its three entries.
    void addFixture(quint32 id, const FixTemplateKey &key, const QPointF &at, quint32 feedRoot = NoFixtureId,
                    quint8 feedPort = NoPortNumber, quint32 upstream = NoFixtureId, quint8 upstreamPoint = NoPortNumber)
    {
        PainterFixture f;
        f.found = true;
        f.templateKey = key;
        f.templateObjectId = quint32(key.productId);
        f.rect = templates.at(key).rect;
        f.transform = QTransform::fromTranslate(at.x(), at.y());
        fixtures[id] = f;
        feeds[id] = {feedRoot, feedPort};
        links[id] = {upstream, upstreamPoint};
    }
};

PainterTemplate makeTemplate(qint32 fixtureClass, QSizeF size, quint32 pixels)
{
    PainterTemplate t;
    t.found = true;
    t.fixtureClass = fixtureClass;
    t.pixelCount = pixels;
    t.rect = QRectF(QPointF(0, 0), size);
    // Links enter at the middle of the left edge and leave at the middle of the right one: a 40 x
    // 20 template has them at (0, 10) and (40, 10).
    t.linkIn = QPointF(0, size.height() / 2);
    t.linkOut = QPointF(size.width(), size.height() / 2);
    return t;
}

// What is kept of a command after it is gone. The position is filled only for a
// CreateFixtureCommand and the last three fields only for a CreateFixturesCommand; otherwise they
// keep their defaults.
struct Executed
{
    std::string type;
    QPointF position;
    // An array's join target, link point and maximum count.
    quint32 upstream = 0;
    quint8 linkPoint = 0;
    quint32 maximum = 0;
};

class RecordingExecutor : public CommandExecutor
{
public:
    bool accept = true;
    std::vector<Executed> executed;

    // Records before it answers, so a refused command counts in executed as well. An accepted
    // command is consumed by the reset; a refused one stays with the caller.
    bool executeCommand(std::unique_ptr<ArchiveCommand> &command) override
    {
        Executed e{typeid(*command).name(), QPointF()};
        if (const auto *single = dynamic_cast<const CreateFixtureCommand *>(command.get()))
            e.position = single->position();
        if (const auto *array = dynamic_cast<const CreateFixturesCommand *>(command.get())) {
            e.upstream = array->upstreamId();
            e.linkPoint = array->upstreamLinkPoint();
            e.maximum = array->maximumCount();
        }
        executed.push_back(e);
        if (accept)
            command.reset();
        return accept;
    }
    bool executeUndoCommand(std::unique_ptr<QUndoCommand> &) override { return accept; }
    std::shared_ptr<const PlatformDefinition> platformDefinition() const override { return {}; }
};

class ScriptedArrayTool : public ArrayTool
{
public:
    // The tests use 0 for a grid, 1 for a circle and 2 for a radial array; the painter chooses the
    // create command by it.
    int toolShape = 0;
    ArrayTopology order = ArrayTopology::LtrTtbRow;
    quint32 maximum = 0;
    int shape() const override { return toolShape; }
    ArrayTopology topology() const override { return order; }
    quint32 cellCount() const override { return 4; }
    quint32 wiredCount() const override { return 4; }
    void setMaximumCount(quint32 count) override { maximum = count; }
    quint32 maximumCount() const override { return maximum; }
    void setAssociation(bool) override { }
    void setIncomingLink(const QPointF &, bool) override { }
    QPointF chainEndPoint() const override { return QPointF(500, 500); }
    // Accepts the press only when told to and never ignores it, so an event that comes back
    // unaccepted was cleared by the painter, not by the tool.
    void mousePress(QGraphicsSceneMouseEvent *press) override
    {
        if (takesPress)
            press->accept();
    }
    bool takesPress = false;
};

// The array panel's values by property id.
class ScriptedArrayModel : public AbstractPropertyModel
{
public:
    std::map<int, QVariant> values;
    QVariant value(int property) const override
    {
        const auto found = values.find(property);
        return found == values.end() ? QVariant() : found->second;
    }
    // Emits even when the value is unchanged, so a painter that answered each change with another
    // write would loop without end.
    bool setValue(int property, const QVariant &value) override
    {
        values[property] = value;
        emit valueChanged(property, value);
        return true;
    }
    QAction *action(int) override { return nullptr; }
    void retranslate() override { }
    void refresh() override { }
};

// A painter over a project with a panel (class 0), a root node (class 1) and its sub-fixture
// (class 2). No state machine is connected, so tests call the entered and exited methods
// themselves. There is no array model either; tests that need one replace the painter.
class FixturePainterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        project = new ScriptedProject;
        project->templates[PanelKey] = makeTemplate(0, QSizeF(40, 20), 800);
        PainterTemplate root = makeTemplate(1, QSizeF(60, 80), 1);
        root.portCount = 4;
        // A port takes at most two fixtures, and the pixel limit is far away: two sub-fixtures of
        // 100 pixels use 200 of 100000. The count alone decides when a port is full in these
        // tests.
        root.maxFixturesPerPort = 2;
        root.maxPixelsPerPort = 100000;
        root.subDevices = {{SubKey, 0}};
        project->templates[RootKey] = root;
        project->templates[SubKey] = makeTemplate(2, QSizeF(10, 10), 100);
        painter = std::make_unique<FixturePainter>(nullptr, std::unique_ptr<FixturePainterProject>(project));
        painter->setScene(&scene);
        CommandExecutor::setInstance(&executor);
    }
    void TearDown() override
    {
        // The painter goes while the scene, the layer and the executor it worked with still exist.
        // The global executor pointer is then cleared, since it points to a member that dies with
        // the test.
        painter.reset();
        CommandExecutor::setInstance(nullptr);
    }

    // Adding from the library with the panel template, the pointer on the canvas at (100, 50).
    void startAdding(const FixTemplateKey &key = PanelKey)
    {
        // The pointer position comes last, when the layer, the template and the state are in
        // place. It becomes the ghost's corner, so the 40 x 20 panel has its centre at (120, 60).
        painter->setLayerItem(&layer, 3);
        painter->setLibrarySelection(key);
        painter->enteredAddOfflineFixtureState();
        painter->setCursorOnCanvas(true);
        painter->setGhostShown(true);
        painter->setPosition(QPointF(100, 50));
    }

    QGraphicsScene scene;
    QGraphicsRectItem layer;
    ScriptedProject *project = nullptr;
    RecordingExecutor executor;
    std::unique_ptr<FixturePainter> painter;
};

// One wheel turn: the rotation before it, whether the painter takes the event, and the rotation
// after it. In the table support 0 never turns, 1 turns by right angles and 2 also takes smaller
// steps; a delta of 120 is one notch of a usual wheel.
struct WheelCase
{
    const char *name;
    qint32 support;
    double from;
    double delta;
    Qt::KeyboardModifiers modifiers;
    bool handled;
    double to;
};

// A failure prints the case as its name, not as the row's bytes.
void PrintTo(const WheelCase &c, std::ostream *os)
{
    *os << c.name;
}

class WheelRotation : public FixturePainterTest, public ::testing::WithParamInterface<WheelCase>
{ };

TEST_P(WheelRotation, TurnsByTheSupportedSteps)
{
    const WheelCase &c = GetParam();
    painter->setRotationSupport(c.support);
    painter->setNewFixtureRotation(c.from);
    EXPECT_EQ(painter->wheelRotate(c.delta, c.modifiers), c.handled);
    EXPECT_DOUBLE_EQ(painter->rotation(), c.to);
}

// Support 1 adds 90: 180 becomes 270, which wraps to -90. With Shift the step is delta / 120
// degrees, kept to two decimals: 30 gives 0.25 and 40 gives 0.33. Without Shift, support 2 goes to
// the next multiple of five in the wheel's direction, whatever the size of the turn: 12.3 goes up
// to 15 or down to 10, and 480 still moves 0 to 5. Past the ends, 185 becomes -175 and -180
// becomes 180.
INSTANTIATE_TEST_SUITE_P(
    Table, WheelRotation,
    ::testing::Values(WheelCase{"WithoutAlt", 2, 10, 120, Qt::NoModifier, false, 10},
                      WheelCase{"NoRotation", 0, 0, 120, Qt::AltModifier, false, 0},
                      WheelCase{"RightAngles", 1, 0, 120, Qt::AltModifier, true, 90},
                      WheelCase{"RightAnglesWrap", 1, 180, 120, Qt::AltModifier, true, -90},
                      WheelCase{"ShiftOneDegree", 2, 10, 120, Qt::AltModifier | Qt::ShiftModifier, true, 11},
                      WheelCase{"ShiftFraction", 2, 10, 30, Qt::AltModifier | Qt::ShiftModifier, true, 10.25},
                      WheelCase{"ShiftTwoDecimals", 2, 0, 40, Qt::AltModifier | Qt::ShiftModifier, true, 0.33},
                      WheelCase{"SnapUp", 2, 12.3, 120, Qt::AltModifier, true, 15},
                      WheelCase{"SnapUpAgain", 2, 15, 120, Qt::AltModifier, true, 20},
                      WheelCase{"SnapDown", 2, 20, -120, Qt::AltModifier, true, 15},
                      WheelCase{"SnapDownFromBetween", 2, 12.3, -120, Qt::AltModifier, true, 10},
                      WheelCase{"BigStepIsStillFive", 2, 0, 480, Qt::AltModifier, true, 5},
                      WheelCase{"UpToHalfTurn", 2, 178, 120, Qt::AltModifier, true, 180},
                      WheelCase{"WrapPastHalfTurn", 2, 180, 120, Qt::AltModifier, true, -175},
                      WheelCase{"WrapBelowHalfTurn", 2, -177, -120, Qt::AltModifier, true, 180}),
    [](const ::testing::TestParamInfo<WheelCase> &info) { return std::string(info.param.name); });

// The range leaves out -180 and includes 180: -90 + 270 stays 180, and one more degree gives 181 -
// 360 = -179. A full turn back from 0 ends at 0.
TEST_F(FixturePainterTest, StepsOfRotationWrapIntoTheHalfOpenTurn)
{
    painter->offsetNewFixtureRotation(-360);
    EXPECT_DOUBLE_EQ(painter->rotation(), 0);
    painter->setNewFixtureRotation(-90);
    painter->offsetNewFixtureRotation(270);
    EXPECT_DOUBLE_EQ(painter->rotation(), 180);
    painter->offsetNewFixtureRotation(1);
    EXPECT_DOUBLE_EQ(painter->rotation(), -179);
}

// Exactly 90 in either direction still has the placement of an upright fixture, and 91 is the
// first to swap. The rear view has its own pair of placements, 1 and 2, so both inputs take part
// in the choice.
TEST_F(FixturePainterTest, TheToolTipSwapsSidesBeyondARightAngle)
{
    struct Row
    {
        double rotation;
        bool rear;
        int placement;
    };
    for (const Row &row : {Row{0, false, 0}, Row{90, false, 0}, Row{-90, false, 0}, Row{91, false, 3},
                           Row{-179, false, 3}, Row{0, true, 1}, Row{180, true, 2}}) {
        painter->setRearView(row.rear);
        painter->setNewFixtureRotation(row.rotation);
        EXPECT_EQ(painter->toolTipPlacement(), row.placement) << row.rotation << " rear " << row.rear;
    }
}

// A rotation turns about the centre, and a template of another size moves the corner to keep it:
// unturned, the 10 x 10 template would need its corner at (115, 55) for the centre (120, 60). The
// comparison has a tolerance because the turn by 33 degrees brings rounding errors.
TEST_F(FixturePainterTest, RotatingOrChangingTheTemplateKeepsTheGhostCentre)
{
    startAdding();
    const QPointF centre = painter->ghost()->mapToScene(painter->ghost()->rect().center());
    painter->setNewFixtureRotation(33);
    EXPECT_NEAR((painter->ghost()->mapToScene(painter->ghost()->rect().center()) - centre).manhattanLength(), 0, 1e-9);
    painter->setLibrarySelection(SubKey);
    EXPECT_NEAR((painter->ghost()->mapToScene(painter->ghost()->rect().center()) - centre).manhattanLength(), 0, 1e-9);
    EXPECT_EQ(painter->ghost()->rect().size(), QSizeF(10, 10));
}

// Half of the pitch of 4 is 2, so the ghost at (100, 50) creates at (98, 48). The tool tip shows
// that reduced position, not the ghost's own.
TEST_F(FixturePainterTest, AClickCreatesOneFixtureAtTheGhostLessHalfThePitch)
{
    project->pitch = 4.0;
    painter->resetForProject();
    startAdding();
    EXPECT_TRUE(painter->isGhostVisible());
    painter->createFixtureAtGhost();
    ASSERT_EQ(executor.executed.size(), 1u);
    EXPECT_EQ(executor.executed[0].type, typeid(CreateFixtureCommand).name());
    EXPECT_EQ(executor.executed[0].position, QPointF(98, 48));
    EXPECT_EQ(painter->toolTipText(), QStringLiteral("98.00mm,48.00mm"));
}

// The executor records the refused command, so the attempt did reach it. Position, visibility,
// template and mode stay, and a second click can try the same creation again.
TEST_F(FixturePainterTest, ARefusedCreateLeavesTheGhostAndStateAsTheyWere)
{
    startAdding();
    executor.accept = false;
    const QPointF before = painter->position();
    painter->createFixtureAtGhost();
    EXPECT_EQ(executor.executed.size(), 1u);
    EXPECT_EQ(painter->position(), before);
    EXPECT_TRUE(painter->isGhostVisible());
    EXPECT_EQ(painter->activeTemplateKey(), PanelKey);
    EXPECT_EQ(painter->mode(), PainterMode::AddFromLibrary);
}

// Only the layer is taken away after startAdding; mode, template and position would still allow a
// click, so the empty record is due to the layer alone.
TEST_F(FixturePainterTest, WithoutALayerAClickCreatesNothing)
{
    startAdding();
    painter->setLayerItem(nullptr, 0xFFFFFFFF);
    painter->createFixtureAtGhost();
    EXPECT_TRUE(executor.executed.empty());
}

// The key asked for stays active although no template answers to it, and class 4 tells that there
// is none. The empty key gives the same class. startAdding asks for the ghost to be shown, so the
// lack of a template is what hides it.
TEST_F(FixturePainterTest, AMissingTemplateHasClassFourAndNoGhost)
{
    startAdding(MissingKey);
    EXPECT_EQ(painter->activeTemplateKey(), MissingKey);
    EXPECT_EQ(painter->activeTemplateClass(), 4);
    painter->setLibrarySelection(FixTemplateKey());
    EXPECT_EQ(painter->activeTemplateClass(), 4);
    EXPECT_FALSE(painter->isGhostVisible());
}

TEST_F(FixturePainterTest, SubFixturesStepOverFullPortsOfTheRootNode)
{
    // Root node 1 at (200, 100); port 0 holds two sub-fixtures already (its limit).
    project->addFixture(1, RootKey, QPointF(200, 100));
    // Fixture 2 hangs directly on port 0 and fixture 3 on fixture 2, but both name root node 1 and
    // port 0 as their feed. The port's count therefore covers the whole chain: 2 of 2.
    project->addFixture(2, SubKey, QPointF(300, 100), 1, 0, 1, 0);
    project->addFixture(3, SubKey, QPointF(320, 100), 1, 0, 2, NoPortNumber);
    painter->setLayerItem(&layer, 3);
    QSignalSpy adding(painter.get(), &FixturePainter::addOfflineFixturesRequested);
    ASSERT_TRUE(painter->addSubFixtures(1));
    EXPECT_EQ(adding.count(), 1);
    EXPECT_EQ(painter->portUsage().size(), 3u);
    // The adding state was requested by signal above; no state machine is connected, so the test
    // enters it by hand.
    painter->enteredAddOfflineFixtureState();
    painter->setCursorOnCanvas(true);
    painter->setGhostShown(true);
    EXPECT_EQ(painter->mode(), PainterMode::AddSubFixtures);
    EXPECT_EQ(painter->rootNodeId(), 1u);
    EXPECT_TRUE(painter->nextPortAction()->isVisible());
    // The first port with room is 1; the port template is the active one.
    EXPECT_EQ(painter->currentPort(), 1);
    // No library selection is made in this test; the key comes from the root node's subDevices.
    EXPECT_EQ(painter->activeTemplateKey(), SubKey);
    EXPECT_EQ(painter->activeTemplateClass(), 2);
    EXPECT_FALSE(painter->joinAction()->isVisible());
    // While sub-fixtures are added the root node decides which templates may be used, so the panel
    // is refused although it is in the library.
    EXPECT_TRUE(painter->isTemplateAllowed(SubKey));
    EXPECT_FALSE(painter->isTemplateAllowed(PanelKey));
    // The ghost link starts on the label line of port 1: three quarters across, the middle of the
    // second of four lines of the 60 x 80 root node.
    EXPECT_EQ(painter->ghostLinkStart(), QPointF(200 + 45, 100 + 30));
    EXPECT_TRUE(painter->isGhostLinkVisible());
    // Backwards from 1 skips the full port 0 and wraps to the last port without a test.
    EXPECT_TRUE(painter->selectPreviousPort());
    EXPECT_EQ(painter->currentPort(), 3);
    // Forwards from 3 wraps (no none while adding sub-fixtures), skips port 0 and stops at 1.
    EXPECT_TRUE(painter->selectNextPort());
    EXPECT_EQ(painter->currentPort(), 1);
    EXPECT_FALSE(painter->joinAction()->isVisible());
    painter->createFixtureAtGhost();
    ASSERT_EQ(executor.executed.size(), 1u);
}

// The root node is cut to one port, which the chain of 2 and 3 fills. The refusal requests no
// adding and leaves neither port usage nor a root node id behind, so the next attempt starts
// afresh.
TEST_F(FixturePainterTest, ARootNodeWithEveryPortFullOffersNoSubFixtures)
{
    PainterTemplate &root = project->templates[RootKey];
    root.portCount = 1;
    project->addFixture(1, RootKey, QPointF(200, 100));
    project->addFixture(2, SubKey, QPointF(300, 100), 1, 0, 1, 0);
    project->addFixture(3, SubKey, QPointF(320, 100), 1, 0, 2, NoPortNumber);
    QSignalSpy information(painter.get(), &FixturePainter::informationRequested);
    QSignalSpy adding(painter.get(), &FixturePainter::addOfflineFixturesRequested);
    EXPECT_FALSE(painter->addSubFixtures(1));
    ASSERT_EQ(information.count(), 1);
    EXPECT_EQ(information.at(0).at(0).toString(), QStringLiteral("No space for sub-fixtures"));
    EXPECT_EQ(information.at(0).at(1).toString(), QStringLiteral("All ports on the selected root node are full."));
    EXPECT_EQ(adding.count(), 0);
    EXPECT_TRUE(painter->portUsage().isEmpty());
    EXPECT_EQ(painter->rootNodeId(), NoFixtureId);
}

// A free port is not enough: the only sub-fixture type the root node names has no template in the
// library, so the painter asks a question in place of starting.
TEST_F(FixturePainterTest, ARootNodeWithoutSubFixturesInTheLibraryAsksToImportPacks)
{
    project->templates[RootKey].subDevices = {{MissingKey, 0}};
    project->addFixture(1, RootKey, QPointF(200, 100));
    QSignalSpy question(painter.get(), &FixturePainter::importPacksQuestionRequested);
    EXPECT_FALSE(painter->addSubFixtures(1));
    ASSERT_EQ(question.count(), 1);
    EXPECT_EQ(question.at(0).at(0).toString(), QStringLiteral("No Valid Sub-Fixtures"));
    EXPECT_TRUE(painter->portUsage().isEmpty());
    // A fixture that is no root node is ignored.
    project->addFixture(2, PanelKey, QPointF(0, 0));
    // The panel has class 0, not the root node's class 1. The count stays at 1 from the first
    // question, so this refusal raises no second one.
    EXPECT_FALSE(painter->addSubFixtures(2));
    EXPECT_EQ(question.count(), 1);
}

// The usage is built from the change signal here, without addSubFixtures. It belongs to one adding
// period: the exit clears it together with the root node id.
TEST_F(FixturePainterTest, EndingAnAddingPeriodForgetsThePortUsage)
{
    project->addFixture(1, RootKey, QPointF(200, 100));
    painter->enteredAddOfflineFixtureState();
    painter->onFixturesChanged({1}, {});
    EXPECT_FALSE(painter->portUsage().isEmpty());
    QSignalSpy cancel(painter.get(), &FixturePainter::cancelTaskRequested);
    painter->finishAction()->trigger();
    EXPECT_EQ(cancel.count(), 1);
    painter->exitedAddOfflineFixtureState();
    EXPECT_TRUE(painter->portUsage().isEmpty());
    EXPECT_EQ(painter->rootNodeId(), NoFixtureId);
    EXPECT_EQ(painter->mode(), PainterMode::Idle);
    // In Idle the property panels end nothing.
    painter->filterPropertyWidgetSignal(7);
    EXPECT_EQ(cancel.count(), 1);
}

// The template chosen in the library panel stays chosen in the next project, and the array
// panel's model, which a new project resets, gets it back: an array of that type drawn there has
// the template's cells, not cells of no size.
TEST_F(FixturePainterTest, ANewProjectGivesTheChosenTemplateBackToTheArrayModel)
{
    ArrayToolPropertyModel arrayModel{ArrayShapeStates{}};
    auto *scripted = new ScriptedProject;
    scripted->templates[PanelKey] = makeTemplate(0, QSizeF(40, 20), 800);
    FixturePainter withModel(&arrayModel, std::unique_ptr<FixturePainterProject>(scripted));
    const auto modelTemplate = [&] {
        return arrayModel.value(ArrayToolPropertyModel::TemplateKey)
            .value<FixTemplateKey>()
            .toHexString()
            .toStdString();
    };
    const std::string chosen = PanelKey.toHexString().toStdString();
    withModel.setLibrarySelection(PanelKey);
    ASSERT_EQ(modelTemplate(), chosen);
    withModel.resetForProject();
    EXPECT_EQ(modelTemplate(), chosen);
    // The library panel tells its choice again in the new project.
    withModel.setLibrarySelection(PanelKey);
    EXPECT_EQ(modelTemplate(), chosen);
    // A project without the template chosen keeps none in the model.
    withModel.setLibrarySelection(MissingKey);
    withModel.resetForProject();
    // The model ends with the empty key, not with PanelKey left from the steps before.
    EXPECT_EQ(modelTemplate(), FixTemplateKey().toHexString().toStdString());
}

// The unlisted ids include the neighbours of listed ones, such as 6 beside 7, 18 between 17 and
// 19, and 29 and 32 around 30 and 31. Nothing answers the requests here, so the painter goes on
// adding and each of the seven listed ids sends its own.
TEST_F(FixturePainterTest, ListedPropertyPanelsEndAddingFromTheLibrary)
{
    startAdding();
    QSignalSpy cancel(painter.get(), &FixturePainter::cancelTaskRequested);
    for (int id : {0, 6, 18, 22, 24, 29, 32, 40})
        painter->filterPropertyWidgetSignal(id);
    EXPECT_EQ(cancel.count(), 0);
    for (int id : {7, 17, 19, 21, 23, 30, 31})
        painter->filterPropertyWidgetSignal(id);
    EXPECT_EQ(cancel.count(), 7);
}

TEST_F(FixturePainterTest, AnArrayWithoutCellsEndsWithoutACommand)
{
    startAdding();
    auto *tool = new ScriptedArrayTool;
    painter->setArrayTool(tool);
    // No root node port is involved, so the tool is told that there is no limit.
    EXPECT_EQ(tool->maximum, RootNodePortUsage::Unlimited);
    QSignalSpy finished(painter.get(), &FixturePainter::finishDrawArrayRequested);
    // Without an array model the counts read 0: nothing to create, the array ends.
    painter->commitArrayTool();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(executor.executed.empty());
    painter->setArrayTool(nullptr);
}

// Each row runs a refused and then an accepted commit on the same array. A refusal sends no end
// request and leaves the counts, so the array can be committed again; success sends one request
// and resets the counts for the next drag.
TEST(FixturePainterArrayCommit, EachShapeIsOneCommandAndARefusedOneKeepsTheArray)
{
    struct Row
    {
        int shape;
        const char *type;
    };
    for (const Row &row :
         {Row{0, typeid(CreateGridFixturesCommand).name()}, Row{1, typeid(CreateCircleFixturesCommand).name()},
          Row{2, typeid(CreateRadialFixturesCommand).name()}}) {
        ScriptedArrayModel model;
        model.values[FixturePainter::CountProperty] = 3u;
        model.values[FixturePainter::RowsProperty] = 2u;
        auto *project = new ScriptedProject;
        project->templates[PanelKey] = makeTemplate(0, QSizeF(40, 20), 800);
        FixturePainter painter(&model, std::unique_ptr<FixturePainterProject>(project));
        RecordingExecutor executor;
        CommandExecutor::setInstance(&executor);
        QGraphicsRectItem layer;
        painter.setLayerItem(&layer, 3);
        painter.setLibrarySelection(PanelKey);
        painter.enteredAddOfflineFixtureState();
        auto *tool = new ScriptedArrayTool;
        tool->toolShape = row.shape;
        painter.setArrayTool(tool);
        QSignalSpy finished(&painter, &FixturePainter::finishDrawArrayRequested);

        executor.accept = false;
        painter.commitArrayTool();
        ASSERT_EQ(executor.executed.size(), 1u) << row.shape;
        EXPECT_EQ(executor.executed[0].type, row.type);
        EXPECT_EQ(finished.count(), 0) << "a refused array stays";
        EXPECT_EQ(painter.arrayTool(), tool);
        EXPECT_EQ(model.values[FixturePainter::CountProperty].toUInt(), 3u);

        executor.accept = true;
        painter.commitArrayTool();
        EXPECT_EQ(executor.executed.size(), 2u);
        EXPECT_EQ(finished.count(), 1);
        // The next drag starts from one fixture (and one row for grids).
        EXPECT_EQ(model.values[FixturePainter::CountProperty].toUInt(), 1u);
        // Only a grid resets its rows to 1; circle and radial arrays keep the 2 set at the top.
        EXPECT_EQ(model.values[FixturePainter::RowsProperty].toUInt(), row.shape == 0 ? 1u : 2u);
        painter.setArrayTool(nullptr);
        // The executor is local to this pass of the loop, so the global pointer is cleared before
        // it goes out of scope.
        CommandExecutor::setInstance(nullptr);
    }
}

// A press on a handle of the array is the tool's; any other press commits the array and is left
// to the canvas.
TEST_F(FixturePainterTest, APressOffTheArrayHandlesCommitsIt)
{
    ScriptedArrayModel model;
    // With counts of 0 the commit would end the array without a command, so both are set.
    model.values[FixturePainter::CountProperty] = 2u;
    model.values[FixturePainter::RowsProperty] = 2u;
    // The new project is copied from the old one while that still exists; the assignment then
    // destroys the old painter with its project. From here on the member project must not be used
    // in this test.
    painter =
        std::make_unique<FixturePainter>(&model, std::unique_ptr<FixturePainterProject>(new ScriptedProject(*project)));
    startAdding();
    QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
    EXPECT_FALSE(painter->forwardPressToArrayTool(&press)) << "no array";
    auto *tool = new ScriptedArrayTool;
    painter->setArrayTool(tool);
    tool->takesPress = true;
    EXPECT_TRUE(painter->forwardPressToArrayTool(&press));
    EXPECT_TRUE(executor.executed.empty());
    tool->takesPress = false;
    // Marks the event as accepted beforehand. The tool leaves the flag alone this time, so the
    // check below shows that the painter clears it, which leaves the press to the canvas.
    press.accept();
    EXPECT_FALSE(painter->forwardPressToArrayTool(&press));
    EXPECT_FALSE(press.isAccepted());
    ASSERT_EQ(executor.executed.size(), 1u);
    EXPECT_EQ(executor.executed[0].type, typeid(CreateGridFixturesCommand).name());
    painter->setArrayTool(nullptr);

    // The press that starts a drag puts the ghost's centre into the array's start point.
    painter->publishArrayStart();
    // The ghost stands at (100, 50) with a size of 40 x 20, so its centre is 100 + 20 and 50 + 10.
    EXPECT_EQ(model.values[FixturePainter::StartXProperty].toDouble(), 120.0);
    EXPECT_EQ(model.values[FixturePainter::StartYProperty].toDouble(), 60.0);
}

// An array drawn on a port of a root node is joined to the root node at that port and limited to
// what the port still takes (port 0 is full, port 1 takes its limit of two).
TEST_F(FixturePainterTest, AnArrayOnARootNodePortIsJoinedToItAndLimitedByThePort)
{
    ScriptedArrayModel model;
    // More than the port's room of 2, so the limit matters: it has to reach both the tool and the
    // command.
    model.values[FixturePainter::CountProperty] = 3u;
    model.values[FixturePainter::RowsProperty] = 1u;
    auto *rootProject = new ScriptedProject(*project);
    // This assignment deletes the old painter and the project it owns, so the fixtures are added
    // to the copy, through rootProject.
    painter = std::make_unique<FixturePainter>(&model, std::unique_ptr<FixturePainterProject>(rootProject));
    rootProject->addFixture(1, RootKey, QPointF(200, 100));
    rootProject->addFixture(2, SubKey, QPointF(300, 100), 1, 0, 1, 0);
    rootProject->addFixture(3, SubKey, QPointF(320, 100), 1, 0, 2, NoPortNumber);
    painter->setLayerItem(&layer, 3);
    ASSERT_TRUE(painter->addSubFixtures(1));
    painter->enteredAddOfflineFixtureState();
    ASSERT_EQ(painter->currentPort(), 1);
    // The recorder never changes the project, so port 1 stays empty and offers 2 to each shape.
    // The order 0, 1, 2 matters, because shape + 1 is the expected number of records. An accepted
    // commit resets the count to 1, so the later shapes start from a smaller array and still carry
    // the limit.
    for (int shape : {0, 1, 2}) {
        auto *tool = new ScriptedArrayTool;
        tool->toolShape = shape;
        painter->setArrayTool(tool);
        EXPECT_EQ(tool->maximum, 2u) << "the port's room";
        EXPECT_FALSE(painter->selectNextPort()) << "no port change while an array is drawn";
        painter->commitArrayTool();
        ASSERT_EQ(executor.executed.size(), size_t(shape + 1));
        const Executed &e = executor.executed.back();
        EXPECT_EQ(e.upstream, 1u) << shape;
        // The link point on the root node is the number of the port.
        EXPECT_EQ(e.linkPoint, 1) << shape;
        EXPECT_EQ(e.maximum, 2u) << shape;
        painter->setArrayTool(nullptr);
    }
}

// The two directions differ: the painter's rotation is written to the panel's model, while a
// change in the panel is taken over without newFixtureRotationChanged.
TEST(FixturePainterArrayCommit, TurningTheWheelTurnsTheArray)
{
    ScriptedArrayModel model;
    FixturePainter painter(&model, std::make_unique<ScriptedProject>());
    painter.setNewFixtureRotation(45);
    EXPECT_EQ(model.values[FixturePainter::ArrayRotationProperty].toDouble(), 45.0);
    // A change from the panel turns new fixtures without a signal of the painter.
    QSignalSpy turned(&painter, &FixturePainter::newFixtureRotationChanged);
    // Goes through setValue because a direct write to values would not tell the painter.
    model.setValue(FixturePainter::ArrayRotationProperty, 30.0);
    EXPECT_EQ(painter.rotation(), 30.0);
    EXPECT_EQ(turned.count(), 0);
}

// The same adding period refuses the root node template and accepts the panel, so the refusal
// depends on the template alone. Starting an array hides the ghost that startAdding had asked to
// show.
TEST_F(FixturePainterTest, ARootNodeTemplateNeverStartsAnArray)
{
    startAdding(RootKey);
    EXPECT_FALSE(painter->startArray());
    painter->setLibrarySelection(PanelKey);
    QSignalSpy start(painter.get(), &FixturePainter::startDrawArrayRequested);
    EXPECT_TRUE(painter->startArray());
    ASSERT_EQ(start.count(), 1);
    EXPECT_FALSE(start.at(0).at(0).toBool());
    EXPECT_FALSE(painter->isGhostVisible());
}

// Association lay-out: positions of the rectangles' corners and rotations, in walk order.
struct LayoutCase
{
    const char *name;
    int shape;
    ArrayTopology topology;
    // The meaning depends on the shape. For a grid, first is the columns and second the rows; for
    // a circle, first is the number of items and second stays 0; for a radial array, first is the
    // spokes and second the rows on each spoke.
    quint32 first;
    quint32 second;
    double arrayRotation;
    // Expected (centre x, centre y, rotation) per item; the template is 10 x 20, the origin (0, 0).
    std::vector<std::array<double, 3>> items;
};

// A failure prints the case as its name, not as the row's bytes.
void PrintTo(const LayoutCase &c, std::ostream *os)
{
    *os << c.name;
}

class AssociationLayout : public ::testing::TestWithParam<LayoutCase>
{ };

TEST_P(AssociationLayout, PlacesTheItemsInWalkOrder)
{
    const LayoutCase &c = GetParam();
    FixtureArrayProperties p;
    p.firstCount = c.first;
    p.secondCount = c.second;
    p.arrayRotation = c.arrayRotation;
    p.radius = 100;
    p.verticalSpacing = 5;
    p.horizontalSpacing = 2;
    const QSizeF size(10, 20);
    const auto cells = FixturePainter::arrayLayout(c.shape, p, c.topology, size, 1.0, 1000);
    ASSERT_EQ(cells.size(), c.items.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        // The centre of the rectangle placed at the corner and turned about it.
        QTransform t;
        // QTransform applies the later call first, so the point is turned about the corner and
        // then moved. For the clockwise circle's second item at 90 degrees, (5, 10) turns to (-10,
        // 5), and the corner (110, -5) then gives the expected centre (100, 0).
        t.translate(cells[i].position.x(), cells[i].position.y());
        t.rotate(cells[i].rotation);
        // For grids the expected values are the corners, so the position is compared as it is.
        const QPointF centre = c.shape == 0 ? cells[i].position : t.map(QPointF(5, 10));
        EXPECT_NEAR(centre.x(), c.items[i][0], 1e-9) << i;
        EXPECT_NEAR(centre.y(), c.items[i][1], 1e-9) << i;
        EXPECT_NEAR(cells[i].rotation, c.items[i][2], 1e-9) << i;
    }
}

// The snake grid walks back along its second row, so (12.5, 25.5) comes before (0.5, 25.5). A turn
// by 90 degrees maps (x, y) to (-y, x): (12.5, 0.5) becomes (-0.5, 12.5). On spokes the angle
// counts from the top, with x = r sin a and y = -r cos a; at 120 degrees and distance 125 that is
// about 108.25 and 62.5. 360 / 7 is cut to 51, so the last of seven spokes is at 306. A count of 0
// or an unknown shape gives an empty list.
INSTANTIATE_TEST_SUITE_P(
    Table, AssociationLayout,
    ::testing::Values(
        // Grid corners: (w + 2) x column + 0.5, (h + 5) x row + 0.5.
        LayoutCase{"Grid",
                   0,
                   ArrayTopology::LtrTtbSnake,
                   2,
                   2,
                   0,
                   {{0.5, 0.5, 0}, {12.5, 0.5, 0}, {12.5, 25.5, 0}, {0.5, 25.5, 0}}},
        LayoutCase{"GridTurned", 0, ArrayTopology::LtrTtbRow, 2, 1, 90, {{-0.5, 0.5, 90}, {-0.5, 12.5, 90}}},
        // Angle 0 up, clockwise: the second of four goes right.
        LayoutCase{"CircleClockwise",
                   1,
                   ArrayTopology::CircleClockwise,
                   4,
                   0,
                   0,
                   {{0, -100, 0}, {100, 0, 90}, {0, 100, 180}, {-100, 0, 270}}},
        LayoutCase{"CircleAnticlockwise",
                   1,
                   ArrayTopology::CircleAnticlockwise,
                   4,
                   0,
                   0,
                   {{0, -100, 0}, {-100, 0, 270}, {0, 100, 180}, {100, 0, 90}}},
        // Row 0 is the outermost: distance (2 - 0 - 1) x 25 + 100 = 125, then 100.
        LayoutCase{"RadialInward",
                   2,
                   ArrayTopology::RadialInward,
                   3,
                   2,
                   0,
                   {{0, -125, 0},
                    {0, -100, 0},
                    {125 * std::sin(2.0943951023931953), 125 * 0.5, 120},
                    {100 * std::sin(2.0943951023931953), 100 * 0.5, 120},
                    {-125 * std::sin(2.0943951023931953), 125 * 0.5, 240},
                    {-100 * std::sin(2.0943951023931953), 100 * 0.5, 240}}},
        // Seven spokes are 51 whole degrees apart.
        LayoutCase{"RadialSevenSpokes",
                   2,
                   ArrayTopology::RadialInward,
                   7,
                   1,
                   0,
                   {{0, -100, 0},
                    {100 * std::sin(51 * M_PI / 180), -100 * std::cos(51 * M_PI / 180), 51},
                    {100 * std::sin(102 * M_PI / 180), -100 * std::cos(102 * M_PI / 180), 102},
                    {100 * std::sin(153 * M_PI / 180), -100 * std::cos(153 * M_PI / 180), 153},
                    {100 * std::sin(204 * M_PI / 180), -100 * std::cos(204 * M_PI / 180), 204},
                    {100 * std::sin(255 * M_PI / 180), -100 * std::cos(255 * M_PI / 180), 255},
                    {100 * std::sin(306 * M_PI / 180), -100 * std::cos(306 * M_PI / 180), 306}}},
        LayoutCase{"EmptyRing", 1, ArrayTopology::CircleClockwise, 0, 0, 0, {}},
        LayoutCase{"UnknownShape", 5, ArrayTopology::LtrTtbRow, 2, 2, 0, {}}),
    [](const ::testing::TestParamInfo<LayoutCase> &info) { return std::string(info.param.name); });

// 65536 x 65536 is 2 to the power of 32, which 32 bits would turn into 0. A ring counts its first
// number alone: 7 with a second count of 0 is still 7.
TEST(FixturePainterArrays, CellCountsDoNotWrapInThirtyTwoBits)
{
    EXPECT_EQ(FixturePainter::arrayCellCount(0, 65536, 65536), quint64(1) << 32);
    EXPECT_EQ(FixturePainter::arrayCellCount(2, 0xFFFFFFFF, 2), quint64(0xFFFFFFFF) * 2);
    EXPECT_EQ(FixturePainter::arrayCellCount(1, 7, 0), 7u);
}

// The painter joined to the interface state machine and the side panel's list: its own states
// follow the adding state, its requests reach the machine as events, and a listed panel in the
// list before or after a change ends adding from the library.
TEST(FixturePainterConnections, TheMachineAndThePanelListDriveTheModes)
{
    UndoStack undoStack{12u};
    StateMachine machine(&undoStack, nullptr);
    machine.processPendingEvents();
    PropertyWidgetList list(&machine);
    auto *project = new ScriptedProject;
    project->templates[PanelKey] = makeTemplate(0, QSizeF(40, 20), 800);
    FixturePainter painter(nullptr, std::unique_ptr<FixturePainterProject>(project), nullptr, &machine, &list);
    painter.setLibrarySelection(PanelKey);
    // Runs the machine right after the event is posted, so the checks that follow see the new
    // state.
    const auto post = [&machine](int type) {
        machine.post(type);
        machine.processPendingEvents();
    };

    post(StateMachine::addOfflineFixturesEvent);
    EXPECT_EQ(painter.mode(), PainterMode::AddFromLibrary);
    EXPECT_EQ(painter.activeTemplateKey(), PanelKey);
    // The first list holds the panels before the change, the second those after it. The test emits
    // the signal itself, without changing what the list holds.
    emit list.changed({PropertyIds::Fixture}, {PropertyIds::Group});
    machine.processPendingEvents();
    EXPECT_EQ(painter.mode(), PainterMode::AddFromLibrary) << "other panels end nothing";
    emit list.changed({PropertyIds::Scaler}, {PropertyIds::Fixture});
    machine.processPendingEvents();
    EXPECT_EQ(painter.mode(), PainterMode::Idle) << "a listed panel before the change ends adding";
    // Leaving the state clears the active key. The library selection is kept apart from it and
    // makes the key active again at the next entry, as the last check shows.
    EXPECT_FALSE(painter.activeTemplateKey().isComplete());

    post(StateMachine::addOfflineFixturesEvent);
    EXPECT_EQ(painter.mode(), PainterMode::AddFromLibrary);
    // Activating a listed panel ends adding too, without a changed signal.
    emit list.activated(PropertyIds::TestPattern);
    machine.processPendingEvents();
    EXPECT_EQ(painter.mode(), PainterMode::Idle);

    post(StateMachine::addOfflineFixturesEvent);
    painter.finishAction()->trigger();
    machine.processPendingEvents();
    EXPECT_EQ(painter.mode(), PainterMode::Idle);
    post(StateMachine::addOfflineFixturesEvent);
    EXPECT_EQ(painter.activeTemplateKey(), PanelKey) << "the library selection survives";
}

// The array panel's own model: it takes the active template through its setter, and its commit
// and discard actions reach the painter and are offered only while an array is drawn.
TEST(FixturePainterConnections, TheArrayPanelModelFollowsThePainter)
{
    ArrayToolPropertyModel model{ArrayShapeStates()};
    auto *project = new ScriptedProject;
    project->templates[PanelKey] = makeTemplate(0, QSizeF(40, 20), 800);
    FixturePainter painter(&model, std::unique_ptr<FixturePainterProject>(project));
    QGraphicsRectItem layer;
    painter.setLayerItem(&layer, 3);
    painter.setLibrarySelection(PanelKey);
    painter.enteredAddOfflineFixtureState();
    EXPECT_EQ(model.value(ArrayToolPropertyModel::TemplateKey).value<FixTemplateKey>(), PanelKey);

    QAction *commit = model.action(ArrayToolPropertyModel::CommitAction);
    QAction *discard = model.action(ArrayToolPropertyModel::DiscardAction);
    ASSERT_TRUE(commit && discard);
    auto *tool = new ScriptedArrayTool;
    painter.setArrayTool(tool);
    EXPECT_TRUE(commit->isEnabled() && commit->isVisible() && discard->isEnabled());
    QSignalSpy finished(&painter, &FixturePainter::finishDrawArrayRequested);
    // Discarding ends the array with the same request as a successful commit.
    discard->trigger();
    EXPECT_EQ(finished.count(), 1);
    painter.setArrayTool(nullptr);
    EXPECT_FALSE(commit->isEnabled() || commit->isVisible() || discard->isEnabled());

    painter.setLibrarySelection(MissingKey);
    // The painter's own active key stays at the missing one in this case, while the panel's model
    // gets an empty key, so the two differ on purpose.
    EXPECT_FALSE(model.value(ArrayToolPropertyModel::TemplateKey).value<FixTemplateKey>().isComplete())
        << "a missing template clears the panel's";
}

} // namespace
