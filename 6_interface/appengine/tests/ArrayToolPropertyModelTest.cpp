/*
 * Drives an ArrayToolPropertyModel by its setters, steps and resets, and checks what it stores and
 * which valueChanged signals it sends, in order. The fixture hands the model a state machine for
 * its shape actions and a project with one 100 x 50 template and 1990 used fixtures, so size and
 * capacity results are known numbers. A signal spy collects every announcement, and reading it
 * also empties it, so a test drains it after setup and then compares exact lists. Steps within a
 * test build on each other, because the model keeps its state between them.
 */
#include "appengine/tools/ArrayToolPropertyModel.h"

#include "appengine/tests/WallTesting.h"

#include "platform_definitions/OrlenPlatformDefinition.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/FixtureUsageTracker.h"

#include <QAction>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QState>
#include <QStateMachine>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace wall_test {
namespace {

using Model = ArrayToolPropertyModel;

// A platform definition with the chosen rotation support.
class RotationPlatform : public OrlenPlatformDefinition
{
public:
    explicit RotationPlatform(quint32 support)
    {
        // Both bits are cleared first, so the outcome depends on the argument alone: 2 leaves free
        // rotation, 1 leaves 90 degree rotation, and another value such as 0 leaves neither.
        features &= ~(PlatformFeature::FreeRotation | PlatformFeature::Rotation90);
        if (support == 2)
            features |= PlatformFeature::FreeRotation;
        else if (support == 1)
            features |= PlatformFeature::Rotation90;
    }
};

// The constructor body runs after the members are built, so the template and the usage count enter
// the project once the model already exists. The tests therefore rely on the model looking them up
// when it needs them.
class ArrayToolPropertyModelTest : public ::testing::Test
{
protected:
    ArrayToolPropertyModelTest()
    {
        auto big = makeTemplate(otherKey, FixtureClass::Fixture);
        big->horizontalPixels = 100;
        big->verticalPixels = 50;
        project.library[otherKey] = big;
        auto tracker = std::make_unique<FixtureUsageTracker>();
        tracker->fixtureCount = 1990;
        project.database.add(USAGE_TRACKER_ARRAY_ID, std::move(tracker), fixtureUsageTrackerRef.objectId);
    }

    // The array states of the machine, before the model binds its shape actions to them.
    ArrayShapeStates makeStates()
    {
        // A parallel state activates all its children together, so starting the machine makes the
        // grid state active without a further transition.
        arrayStates = new QState(QState::ParallelStates, &machine);
        machine.setInitialState(arrayStates);
        ArrayShapeStates shapes;
        shapes.grid = new QState(QState::ParallelStates, arrayStates);
        return shapes;
    }

    // (property, value) of every valueChanged since the last call.
    std::vector<std::pair<int, QVariant>> emitted()
    {
        std::vector<std::pair<int, QVariant>> result;
        for (const QList<QVariant> &arguments : spy)
            result.emplace_back(arguments.at(0).toInt(), arguments.at(1));
        // Without this a later call would report old signals again. Tests also call the function
        // for this effect alone, to discard what their setup announced.
        spy.clear();
        return result;
    }
    // Drains the spy through emitted(), so the values are gone afterwards. A test that needs both
    // ids and values has to call emitted() once and keep the result.
    std::vector<int> emittedIds()
    {
        std::vector<int> ids;
        for (const auto &[id, value] : emitted())
            ids.push_back(id);
        return ids;
    }

    WallProject project;
    QStateMachine machine;
    // Has to stay above the model: makeStates() assigns this pointer while the model is being
    // initialised, and a later declaration would set it back to null.
    QState *arrayStates = nullptr;
    Model model{makeStates()};
    // Declared after the model because it connects to it, so signals sent during the model's
    // construction are not recorded.
    QSignalSpy spy{&model, &AbstractPropertyModel::valueChanged};
};

// Before any input the canvas size is invalid, the fixture size is (-1, -1) and the shape is -1.
// Property numbers outside the range, here 19 and -1, read as an invalid QVariant instead of
// failing.
TEST_F(ArrayToolPropertyModelTest, InitialValues)
{
    EXPECT_FALSE(model.value(Model::CanvasSize).toSize().isValid());
    EXPECT_EQ(model.value(Model::Width).toUInt(), 1u);
    EXPECT_EQ(model.value(Model::FixtureSize).toSizeF(), QSizeF(-1, -1));
    EXPECT_FALSE(model.value(Model::TemplateKey).value<FixTemplateKey>().isComplete());
    EXPECT_TRUE(model.value(Model::CapacityAvailable).toBool());
    EXPECT_EQ(model.shape(), -1);
    EXPECT_FALSE(model.value(19).isValid());
    EXPECT_FALSE(model.value(-1).isValid());
    EXPECT_EQ(model.title(), QString());
}

TEST_F(ArrayToolPropertyModelTest, SetValueTable)
{
    struct Row
    {
        int property;
        QVariant value;
        bool accepted;
        std::vector<int> emitted;
    };
    // The rows run in order on one model, so each depends on those above it. Width 1 is refused
    // because it is already the value, and -1e9 for HSpace is accepted once and refused when
    // repeated. The first five properties are refused here even with new values; other calls of
    // the model change them.
    const Row rows[] = {
        {Model::CanvasSize, QSize(10, 10), false, {}},
        {Model::UnitScale, 2.0, false, {}},
        {Model::TemplateKey, QVariant::fromValue(otherKey), false, {}},
        {Model::FixtureSize, QSizeF(1, 1), false, {}},
        {Model::FixtureOffset, QPointF(1, 1), false, {}},
        {19, 1, false, {}},
        {Model::Width, 1u, false, {}},
        {Model::Width, 3u, true, {Model::Width}},
        {Model::Height, 4u, true, {Model::Height}},
        {Model::HSpace, -1e9, true, {Model::HSpace}},
        {Model::HSpace, -1e9, false, {}},
        {Model::YPosition, 7.5, true, {Model::YPosition}},
        {Model::GroupFixtures, true, true, {Model::GroupFixtures}},
        {Model::GroupFixtures, true, false, {}},
        {Model::CapacityAvailable, false, true, {Model::CapacityAvailable}},
        // With no shape the capacity check gives true again.
        {Model::PendingFixtureCount, 3, true, {Model::PendingFixtureCount, Model::CapacityAvailable}},
        {Model::PendingFixtureCount, QStringLiteral("not a number"), true, {Model::PendingFixtureCount}},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(model.setValue(row.property, row.value), row.accepted) << "property " << row.property;
        EXPECT_EQ(emittedIds(), row.emitted) << "property " << row.property;
    }
    // Reading back these two extremes, the largest signed 32-bit integer and infinity, yields an
    // invalid QVariant rather than the number.
    model.setValue(Model::Width, 2147483647u);
    EXPECT_FALSE(model.value(Model::Width).isValid());
    model.setValue(Model::Radius, std::numeric_limits<double>::infinity());
    EXPECT_FALSE(model.value(Model::Radius).isValid());
}

TEST_F(ArrayToolPropertyModelTest, NaturalRadiusAndRadiusSnapping)
{
    model.updateCanvas(CanvasProperties());
    emitted();
    model.setFixtureTemplateKey(otherKey);
    EXPECT_EQ(model.value(Model::FixtureSize).toSizeF(), QSizeF(100, 50));
    EXPECT_EQ(model.value(Model::FixtureOffset).toPointF(), QPointF(-0.5, -0.5));
    EXPECT_EQ(emittedIds(), (std::vector<int>{Model::TemplateKey, Model::FixtureOffset}));
    model.setShape(0);
    emitted();

    // With the grid shape Width sets the radius to the natural one.
    EXPECT_TRUE(model.setValue(Model::Width, 8u));
    // Pi is taken in single precision: 145.71067811865476 with a double one.
    EXPECT_DOUBLE_EQ(model.naturalRadius(), 145.71067438765434);
    EXPECT_EQ(emittedIds(), (std::vector<int>{Model::Width, Model::Radius}));
    const double natural = model.naturalRadius();
    EXPECT_EQ(model.value(Model::Radius).toDouble(), natural);

    // Inside the band the value snaps to the natural radius; repeating it still announces it.
    model.setValue(Model::Radius, 0.0);
    emitted();
    EXPECT_TRUE(model.setValue(Model::Radius, 1.005 * natural));
    EXPECT_EQ(model.value(Model::Radius).toDouble(), natural);
    // The return value and the signal differ here: false because the radius stays at the natural
    // one, yet Radius is announced, which is why the next check expects two entries.
    EXPECT_FALSE(model.setValue(Model::Radius, 1.005 * natural));
    EXPECT_EQ(emittedIds(), (std::vector<int>{Model::Radius, Model::Radius}));

    // Steps that land in the band leave the radius; a larger step goes through.
    EXPECT_TRUE(model.stepValue(Model::Radius, 1));
    EXPECT_EQ(model.value(Model::Radius).toDouble(), natural);
    EXPECT_TRUE(model.stepValue(Model::Radius, 10));
    EXPECT_EQ(model.value(Model::Radius).toDouble(), natural + 10);
    EXPECT_EQ(emittedIds(), (std::vector<int>{Model::Radius, Model::Radius}));

    // Circle: within the band of the new natural radius the radius follows it; 5 % away it stays.
    model.setShape(1);
    model.setValue(Model::Width, 200u);
    model.setValue(Model::Radius, model.naturalRadius());
    // One fixture more in 200 raises the natural radius by about half a percent, so the old radius
    // still lies within the band of the new one and is carried along.
    model.setValue(Model::Width, 201u);
    EXPECT_EQ(model.value(Model::Radius).toDouble(), model.naturalRadius());
    model.setValue(Model::Radius, model.naturalRadius() * 1.05);
    const double away = model.value(Model::Radius).toDouble();
    model.setValue(Model::Width, 200u);
    EXPECT_EQ(model.value(Model::Radius).toDouble(), away);
    // Grid: two fixtures or fewer have no ring.
    model.setShape(0);
    model.setValue(Model::Width, 2u);
    // A natural radius of 0 is a normal result, and since Width sets the radius in the grid shape,
    // the stored radius drops to 0 with it.
    EXPECT_EQ(model.naturalRadius(), 0.0);
    EXPECT_EQ(model.value(Model::Radius).toDouble(), 0.0);

    // An invalid key after a valid one: 13, and 15 because the offset was not (0, 0).
    emitted();
    model.setFixtureTemplateKey(FixTemplateKey());
    EXPECT_EQ(emittedIds(), (std::vector<int>{Model::TemplateKey, Model::FixtureOffset}));
    // The size after an invalid key is (0, 0), not the (-1, -1) of a model that never had a key.
    EXPECT_EQ(model.value(Model::FixtureSize).toSizeF(), QSizeF(0, 0));
    // A template of 0 x 0 pixels has its corner at (-0.5, -0.5).
    model.setFixtureTemplateKey(panelKey);
    EXPECT_EQ(emittedIds(), (std::vector<int>{Model::TemplateKey, Model::FixtureOffset}));
    // The same key again announces nothing, neither the key nor the offset.
    model.setFixtureTemplateKey(panelKey);
    EXPECT_EQ(emittedIds(), std::vector<int>{});
}

TEST_F(ArrayToolPropertyModelTest, StepTable)
{
    model.setFixtureTemplateKey(otherKey);
    CanvasProperties canvas;
    // With interpolation on, lengths move by the pitch per step: two steps take XOrigin from 3 to
    // 3 + 2 * 0.5 = 4. Rotations are not scaled by it.
    canvas.interpolated = true;
    canvas.pixelPitch = 0.5;
    model.updateCanvas(canvas);
    // Angles stay above -180 and up to 180 inclusive. One step from 180 gives 181, which wraps to
    // -179; one step back gives -180, which is stored as 180. Likewise 178 + 5 = 183 becomes -177.
    model.setValue(Model::FixtureRotation, 180.0);
    model.setValue(Model::GridRotation, 178.0);
    model.setValue(Model::XOrigin, 3.0);
    emitted();

    struct Row
    {
        int property;
        double steps;
        bool accepted;
        double after;
    };
    // The rows share one model, so the starting value is what the previous row left. Spacing may
    // reach minus the fixture's size but not pass it: -101 steps of 0.5 would put VSpace at -50.5,
    // below -50, and are refused whole rather than clamped, while -100 steps land on -50.
    const Row rows[] = {
        {Model::FixtureRotation, 1, true, -179},
        {Model::FixtureRotation, -1, true, 180},
        {Model::GridRotation, 5, true, -177},
        {Model::HSpace, -200, true, -100}, // exactly minus the fixture width
        {Model::HSpace, -1, false, -100},
        {Model::VSpace, -101, false, 0},
        {Model::VSpace, -100, true, -50},
        {Model::XOrigin, 0, false, 3},
        {Model::XOrigin, 2, true, 4},
        {Model::TemplateKey, 1, false, 0},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(model.stepValue(row.property, row.steps), row.accepted) << row.property << " by " << row.steps;
        const auto changes = emitted();
        EXPECT_EQ(changes.size(), row.accepted ? 1u : 0u) << row.property << " by " << row.steps;
        // A template key has no numeric value to compare, so for that row just the refusal and the
        // silence are checked.
        if (row.property != Model::TemplateKey) {
            EXPECT_EQ(model.value(row.property).toDouble(), row.after) << row.property << " by " << row.steps;
        }
    }
}

TEST_F(ArrayToolPropertyModelTest, CapacityAtTheBoundary)
{
    // Room for ten more fixtures.
    model.setValue(Model::Width, 4u);
    model.setValue(Model::Height, 4u);
    emitted();
    // Until here no shape was set and the 16 fixtures went unchecked. Choosing the grid makes them
    // count, and 1990 + 16 exceeds the room.
    model.setShape(0);
    const auto changes = emitted();
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.front().first, Model::CapacityAvailable) << "before the values of the shape";
    EXPECT_FALSE(model.value(Model::CapacityAvailable).toBool());
    model.setValue(Model::Height, 2u);
    // The grid is now 4 x 2, so two pending fixtures bring the total to exactly 2000, which is
    // allowed; a third makes 2001.
    model.setValue(Model::PendingFixtureCount, 2);
    EXPECT_TRUE(model.value(Model::CapacityAvailable).toBool()) << "8 + 2 fixtures fit";
    model.setValue(Model::PendingFixtureCount, 3);
    EXPECT_FALSE(model.value(Model::CapacityAvailable).toBool());
    // A circle counts Width only.
    model.setShape(1);
    // Width 4 plus the three pending fixtures makes 7, which fits although the grid of the same
    // settings did not.
    EXPECT_TRUE(model.value(Model::CapacityAvailable).toBool());
    // Counts whose 32-bit product wraps to a small number are refused.
    model.setShape(0);
    model.setValue(Model::PendingFixtureCount, 0);
    // 65536 * 65536 is 2^32, which is 0 in 32 bits. A product taken at that width would look like
    // an empty array and pass.
    model.setValue(Model::Width, 65536u);
    model.setValue(Model::Height, 65536u);
    EXPECT_FALSE(model.value(Model::CapacityAvailable).toBool());
    // No array being drawn: no check.
    model.setShape(3);
    // The counts are still 65536 each, so the true result comes from the shape alone.
    EXPECT_TRUE(model.value(Model::CapacityAvailable).toBool());
}

TEST_F(ArrayToolPropertyModelTest, RotationFlags)
{
    QSignalSpy flags(&model, &AbstractPropertyModel::flagsChanged);
    model.setRotationSupport(RotationPlatform(1));
    // 4099 is 3 + 4096: both rotation properties carry the flags that Width has plus one more bit.
    // Without rotation support the value falls to 1.
    EXPECT_EQ(int(model.flags(Model::FixtureRotation)), 4099);
    EXPECT_EQ(int(model.flags(Model::GridRotation)), 4099);
    EXPECT_EQ(int(model.flags(Model::Width)), 3);
    model.setRotationSupport(RotationPlatform(2));
    // Support stands at 2 now, so going to 0 is a real change and has to announce both properties,
    // FixtureRotation first. Setting 0 again must stay silent.
    flags.clear();
    model.setRotationSupport(RotationPlatform(0));
    ASSERT_EQ(flags.count(), 2);
    EXPECT_EQ(flags[0].at(0).toInt(), Model::FixtureRotation);
    EXPECT_EQ(int(flags[0].at(1).value<AbstractPropertyModel::Flags>()), 1);
    EXPECT_EQ(flags[1].at(0).toInt(), Model::GridRotation);
    model.setRotationSupport(RotationPlatform(0));
    EXPECT_EQ(flags.count(), 2);
}

TEST_F(ArrayToolPropertyModelTest, ActionsAndTopologySignals)
{
    // Topology actions pack two numbers into one id: 5 in the low byte and the topology above it,
    // so topology 17 has the id 5 + 17 * 256 = 4357. An unknown low byte or topology gives null.
    ASSERT_NE(model.action(5 | (17 << 8)), nullptr);
    EXPECT_EQ(model.action(5 | (17 << 8))->text(), QStringLiteral("No Circle Topology"));
    EXPECT_EQ(model.action(6), nullptr);
    EXPECT_EQ(model.action(5 | (30 << 8)), nullptr);
    EXPECT_EQ(model.action(Model::CommitAction)->text(), QStringLiteral("Commit Array"));
    EXPECT_EQ(model.action(Model::CommitAction)->statusTip(), QStringLiteral("Commit the array of fixtures"));
    EXPECT_FALSE(model.action(Model::CommitAction)->isVisible());
    EXPECT_EQ(model.action(Model::RadialShapeAction)->toolTip(), QStringLiteral("Draw radial spokes of fixtures"));
    EXPECT_TRUE(model.action(Model::GridShapeAction)->isChecked());
    EXPECT_FALSE(model.action(Model::CircleShapeAction)->isChecked());
    EXPECT_EQ(model.findAction(ArrayTopology(23))->text(), model.findAction(ArrayTopology(18))->text());

    // Three spies show that a trigger reaches the signal of its own family and not the others: the
    // counts at the end are still one each after three triggers.
    QSignalSpy grid(&model, &Model::gridTopologyChanged);
    QSignalSpy circle(&model, &Model::circleTopologyChanged);
    QSignalSpy radial(&model, &Model::radialTopologyChanged);
    model.findAction(ArrayTopology::RadialClockwise)->trigger();
    ASSERT_EQ(radial.count(), 1);
    EXPECT_EQ(radial[0].at(0).value<ArrayTopology>(), ArrayTopology::RadialClockwise);
    EXPECT_EQ(circle.count(), 0);
    model.findAction(ArrayTopology::CircleClockwise)->trigger();
    ASSERT_EQ(circle.count(), 1);
    EXPECT_EQ(circle[0].at(0).value<ArrayTopology>(), ArrayTopology::CircleClockwise);
    model.findAction(ArrayTopology::BttRtlSnake)->trigger();
    EXPECT_EQ(grid.count(), 1);
    EXPECT_EQ(radial.count(), 1);
    EXPECT_TRUE(model.findAction(ArrayTopology::BttRtlSnake)->isChecked());
}

TEST_F(ArrayToolPropertyModelTest, ShapeActionFollowsItsState)
{
    // The grid action is bound to the grid state: checked while it is active.
    QAction *gridAction = model.action(Model::GridShapeAction);
    // The action starts out checked, so it is unchecked by hand first; otherwise the later check
    // would pass even if entering the state did nothing.
    gridAction->setChecked(false);
    QState *elsewhere = new QState(&machine);
    QAction leave;
    // The transition leaves the parent state, which also exits the grid state inside it.
    arrayStates->addTransition(&leave, &QAction::triggered, elsewhere);
    machine.start();
    // Both start() and the transition take effect through the event loop, so events must run
    // before each check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(gridAction->isChecked());
    leave.trigger();
    QCoreApplication::processEvents();
    EXPECT_FALSE(gridAction->isChecked());
}

TEST_F(ArrayToolPropertyModelTest, ResetsAndCanvas)
{
    model.setFixtureTemplateKey(otherKey);
    model.setValue(Model::Width, 5u);
    emitted();
    model.resetKeepingTemplate();
    const auto changes = emitted();
    // The reset announces 13 properties twice, 13 * 2 = 26. The template key is at index 11 of
    // each pass, hence 11 and 13 + 11 = 24; a property added to the pass moves these numbers.
    ASSERT_EQ(changes.size(), 26u);
    EXPECT_FALSE(changes[11].second.value<FixTemplateKey>().isComplete()) << "first emission: the reset key";
    EXPECT_EQ(changes[24].second.value<FixTemplateKey>(), otherKey) << "second emission: the kept key";
    EXPECT_EQ(model.value(Model::Width).toUInt(), 1u);

    CanvasProperties canvas;
    model.updateCanvas(canvas);
    EXPECT_EQ(emittedIds(), (std::vector<int>{Model::CanvasSize, Model::UnitScale}));
    EXPECT_EQ(model.canvasWidth(), 1920.0);
    model.updateCanvas(canvas);
    EXPECT_EQ(emittedIds(), std::vector<int>{});
    canvas.interpolated = true;
    canvas.pixelPitch = 2.5;
    model.updateCanvas(canvas);
    EXPECT_EQ(emittedIds(), std::vector<int>{Model::UnitScale});
    // The width is the resolution times the unit scale, 1920 * 2.5. The resolution did not change,
    // so UnitScale alone was announced.
    EXPECT_EQ(model.canvasWidth(), 4800.0);

    // reset reads the project's canvas settings.
    auto stored = std::make_unique<CanvasProperties>();
    // Interpolation and pitch keep their defaults here, so reset() also has to bring the unit
    // scale back from 2.5 to 1.
    stored->capacity.resolution = QSize(640, 480);
    project.database.add(canvasPropertiesRef.arrayId, std::move(stored), canvasPropertiesRef.objectId);
    model.setShape(1);
    model.reset();
    EXPECT_EQ(model.shape(), -1);
    EXPECT_EQ(model.value(Model::CanvasSize).toSize(), QSize(640, 480));
    EXPECT_EQ(model.value(Model::UnitScale).toDouble(), 1.0);
}

} // namespace
} // namespace wall_test
