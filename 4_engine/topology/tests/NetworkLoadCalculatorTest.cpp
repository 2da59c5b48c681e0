#include "topology/NetworkLoadCalculator.h"

#include "live_control/LiveControlTracker.h"
#include "platform_definitions/CaskoPlatformDefinition.h"
#include "platform_definitions/OrlenPlatformDefinition.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/ConfiguredFixtures.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/FixtureTemplateNames.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/ProjectProperties.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/VideoTimingState.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace network_load_test {

constexpr double PlainLoad = 3.0 * 10 * 128 * 128 * 60; // 29,491,200 bit/s

struct TemplateSetup
{
    quint32 horizontal = 128;
    quint32 vertical = 128;
    double width = 128.0;
    double height = 128.0;
    FixtureClass fixtureClass = FixtureClass::Fixture;
    double loadPenalty = 1.0;
    bool rotationPenalty = true;
};

// A project database with its settings objects, a calculator on a platform and the tracker's
// state cleared around every case.
class NetworkLoadCalculatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LiveControlTracker::instance().clear();
        auto canvas = std::make_unique<CanvasProperties>();
        canvas->pixelPitch = 1.0;
        database.add(MISC_ARRAY_ID, std::move(canvas), canvasPropertiesRef.objectId);
        auto video = std::make_unique<VideoProperties>();
        video->outputBitDepth = 10;
        database.add(MISC_ARRAY_ID, std::move(video), videoPropertiesRef.objectId);
        database.add(MISC_ARRAY_ID, std::make_unique<ProjectProperties>(), projectPropertiesRef.objectId);
        auto timing = std::make_unique<VideoTimingState>();
        timing->outputFrameRate = 60.0;
        database.add(MISC_STATE_ARRAY_ID, std::move(timing), videoTimingStateRef.objectId);
        auto preset = std::make_unique<Preset>();
        preset->positionPreset = std::make_unique<PositionPreset>();
        database.add(PRESET_ARRAY_ID, std::move(preset), editPresetRef.objectId);
        database.add(MISC_STATE_ARRAY_ID, std::make_unique<ConfiguredFixtures>(), configuredFixturesRef.objectId);
        calculator.setPlatformDefinition(std::make_shared<CaskoPlatformDefinition>());
    }
    void TearDown() override { LiveControlTracker::instance().clear(); }

    quint32 addTemplate(const TemplateSetup &setup = {})
    {
        auto fixtureTemplate = std::make_unique<FixtureTemplate>();
        fixtureTemplate->setDimensions(setup.horizontal, setup.vertical, setup.width, setup.height);
        fixtureTemplate->fixtureClass = setup.fixtureClass;
        fixtureTemplate->loadPenalty = setup.loadPenalty;
        fixtureTemplate->rotationPenalty = setup.rotationPenalty;
        return database.add(FIXTURE_TEMPLATE_ARRAY_ID, std::move(fixtureTemplate));
    }
    quint32 addFixture(quint32 templateId, double rotation = 0.0, quint32 groupId = Archive::INVALID_OBJECT)
    {
        auto fixture = std::make_unique<Fixture>(templateId);
        fixture->rotation = rotation;
        fixture->groupId = groupId;
        return database.add(FIXTURE_ARRAY_ID, std::move(fixture));
    }
    quint32 addGroup(std::initializer_list<quint32> fixtures, double rotation)
    {
        auto group = std::make_unique<Group>();
        for (quint32 fixture : fixtures)
            group->addFixture(fixture);
        const quint32 id = database.add(GROUP_ARRAY_ID, std::move(group));
        editSingleton<Preset>(editPresetRef, [&](Preset &preset) {
            preset.positionPreset->addGroupPlacement(id, QPointF(), QPointF(), rotation);
        });
        return id;
    }
    // Edits a committed object in one transaction; returns the change signal of the commit.
    template<class T, class Edit> Archive::ObjectChangeSignal editSingleton(const Archive::ObjectRef &ref, Edit edit)
    {
        const Archive::ConstObjectPtr before = Archive::getObject(ref);
        {
            Archive::EditTransaction transaction(database.id());
            Archive::ObjectPtr object = Archive::editObject(ref);
            edit(*object.as<T>());
            transaction.commit();
        }
        return Archive::ObjectChangeSignal(database.id(), ref.arrayId, ref.objectId, Archive::getObject(ref), before);
    }
    // Configures fixtures on outputs in the project, as the panel controller's commit does.
    void configure(std::initializer_list<std::pair<quint32, qint32>> fixtures)
    {
        editSingleton<ConfiguredFixtures>(configuredFixturesRef, [&](ConfiguredFixtures &configured) {
            for (const auto &[fixtureId, output] : fixtures) {
                ConfiguredFixtures::Entry entry;
                entry.fixtureClass = 0;
                entry.panelId = fixtureId;
                entry.interface = Panel::Interface(output, 0);
                configured.setFixture(fixtureId, entry);
            }
        });
    }
    static ConfiguredFixtures::Entry onOutput(qint32 output)
    {
        ConfiguredFixtures::Entry entry;
        entry.fixtureClass = 0;
        entry.interface = Panel::Interface(output, 0);
        return entry;
    }
    // One fixture on output 0, reloaded.
    quint32 loadOne(const TemplateSetup &setup = {}, double rotation = 0.0)
    {
        const quint32 fixture = addFixture(addTemplate(setup), rotation);
        configure({{fixture, 0}});
        calculator.reload();
        return fixture;
    }

    object_test::ProjectTestDatabase database;
    NetworkLoadCalculator calculator;
};

TEST_F(NetworkLoadCalculatorTest, BooksBitDepthTimesPixelsTimesRate)
{
    loadOne();
    EXPECT_DOUBLE_EQ(calculator.outputLoad(0), 29491200.0);
    EXPECT_NEAR(calculator.outputLoadFraction(0), 0.0390, 0.00005);
    EXPECT_DOUBLE_EQ(calculator.totalLoad(), 29491200.0);
    EXPECT_DOUBLE_EQ(calculator.totalCapacity(), 3780000000.0);
    EXPECT_FALSE(calculator.isOutputOverloaded(0));
    EXPECT_EQ(calculator.outputCapacity(0), 756000000u);
}

// The processor capacity by model and output bit depth: Casko, Ferro and PC alike, Dunlo less.
TEST_F(NetworkLoadCalculatorTest, ProcessorCapacityByModelAndBitDepth)
{
    struct ModelDefinition : CaskoPlatformDefinition
    {
        explicit ModelDefinition(PlatformType type) : type(type) { }
        PlatformType platformType() const override { return type; }
        PlatformType type;
    };
    struct Case
    {
        PlatformType model;
        quint8 bitDepth;
        double capacity;
    };
    const Case cases[] = {
        {PlatformType::Casko, 10, 3780000000.0}, {PlatformType::Ferro, 12, 4536000000.0},
        {PlatformType::PC, 10, 3780000000.0},    {PlatformType::PC, 12, 4536000000.0},
        {PlatformType::PC, 8, 3024000000.0},     {PlatformType::Dunlo, 10, 945000000.0},
        {PlatformType::Dunlo, 8, 756000000.0},   {PlatformType(5), 10, 0.0},
    };
    loadOne();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(quint32(c.model)) + " at " + std::to_string(c.bitDepth));
        editSingleton<VideoProperties>(videoPropertiesRef,
                                       [&](VideoProperties &video) { video.outputBitDepth = c.bitDepth; });
        NetworkLoadCalculator model;
        model.setPlatformDefinition(std::make_shared<ModelDefinition>(c.model));
        model.reload();
        EXPECT_DOUBLE_EQ(model.totalCapacity(), c.capacity);
    }
}

TEST_F(NetworkLoadCalculatorTest, RotationPenaltyAppliesOffTheRightAngles)
{
    struct Case
    {
        double fixtureRotation;
        double groupRotation;
        bool doubled;
    };
    const double infinity = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {45.0, 0.0, true},       {30.0, 60.0, false},        {-90.0, 0.0, false},          {450.0, 0.0, false},
        {-630.0, 0.0, false},    {720.0, 0.0, false},        {1000000045.0, 0.0, true},    {infinity, 0.0, false},
        {-infinity, 0.0, false}, {std::nan(""), 0.0, false}, {infinity, -infinity, false},
    };
    for (const Case &c : cases) {
        NetworkLoadCalculator::FixtureLoadEntry entry;
        entry.rotationPenalty = true;
        entry.fixtureRotation = c.fixtureRotation;
        entry.groupRotation = c.groupRotation;
        EXPECT_EQ(entry.rotationPenaltyApplies(), c.doubled) << c.fixtureRotation << " + " << c.groupRotation;
        entry.rotationPenalty = false;
        EXPECT_FALSE(entry.rotationPenaltyApplies());
        entry.liveRotation = true;
        EXPECT_TRUE(entry.rotationPenaltyApplies());
    }
}

TEST_F(NetworkLoadCalculatorTest, RotatedAndGroupedFixturesAreDoubled)
{
    const quint32 templateId = addTemplate();
    const quint32 turned = addFixture(templateId, 45.0);
    const quint32 grouped = addFixture(templateId, 30.0);
    addGroup({grouped}, 60.0);
    {
        Archive::EditTransaction transaction(database.id());
        Archive::editObject(FIXTURE_ARRAY_ID, grouped).as<Fixture>()->groupId = 0;
        transaction.commit();
    }
    configure({{turned, 0}, {grouped, 1}});
    calculator.reload();
    EXPECT_DOUBLE_EQ(calculator.outputLoad(0), 2 * PlainLoad);
    EXPECT_DOUBLE_EQ(calculator.outputLoad(1), PlainLoad);
}

TEST_F(NetworkLoadCalculatorTest, LiveRotationDoublesWhateverTheAngleAndSignalsTheChange)
{
    const quint32 fixture = addFixture(addTemplate({128, 128, 128, 128, FixtureClass::Fixture, 1.0, false}), 0.0, 0);
    addGroup({fixture}, 0.0);
    configure({{fixture, 1}});
    calculator.reload();
    ASSERT_DOUBLE_EQ(calculator.outputLoad(1), PlainLoad);

    QSignalSpy spy(&calculator, &NetworkLoadCalculator::loadsChanged);
    LiveControlTracker::instance().addGroupControls(0, 1u << LiveControlTracker::RotationOffsetCode);
    calculator.onLiveControlChange();
    EXPECT_DOUBLE_EQ(calculator.outputLoad(1), 2 * PlainLoad);
    ASSERT_EQ(spy.count(), 1);
    const auto changed = spy.at(0).at(0).value<Bitvector>();
    EXPECT_EQ(changed.size(), calculator.outputCount());
    EXPECT_EQ(changed.count(), 1u);
    EXPECT_TRUE(changed.test(1));

    calculator.onLiveControlChange(); // nothing new
    EXPECT_EQ(spy.count(), 1);
    LiveControlTracker::instance().removeGroup(0);
    calculator.onLiveControlChange();
    EXPECT_DOUBLE_EQ(calculator.outputLoad(1), PlainLoad);
}

TEST_F(NetworkLoadCalculatorTest, UltraLowLatencyDoublesAndInterpolationCountsCanvasPixels)
{
    editSingleton<CanvasProperties>(canvasPropertiesRef,
                                    [](CanvasProperties &canvas) { canvas.capacity.ultraLowLatency = true; });
    const quint32 templateId = addTemplate();
    const quint32 plain = addFixture(templateId);
    const quint32 turned = addFixture(templateId, 45.0);
    configure({{plain, 0}, {turned, 1}});
    calculator.reload();
    EXPECT_DOUBLE_EQ(calculator.outputLoad(0), 2 * PlainLoad);
    EXPECT_DOUBLE_EQ(calculator.outputLoad(1), 4 * PlainLoad);

    // 100 × 100 pixels over 400 × 400 on a canvas of pitch 2: 40,000 canvas pixels.
    const auto change = editSingleton<CanvasProperties>(canvasPropertiesRef, [](CanvasProperties &canvas) {
        canvas.capacity.ultraLowLatency = false;
        canvas.interpolated = true;
        canvas.pixelPitch = 2.0;
    });
    const quint32 big = addFixture(addTemplate({100, 100, 400, 400}));
    const quint32 strip = addFixture(addTemplate({1, 100, 1, 400}));
    calculator.onCanvasPropertiesChange(change);
    EXPECT_TRUE(calculator.isDirty());
    calculator.onArchiveEdit();
    configure({{big, 2}, {strip, 3}});
    calculator.onConfiguredFixturesChange(
        ConfiguredFixturesChangeSet::between({}, {{big, onOutput(2)}, {strip, onOutput(3)}}));
    EXPECT_DOUBLE_EQ(calculator.outputLoad(2), 3.0 * 10 * 40000 * 60);
    EXPECT_DOUBLE_EQ(calculator.outputLoad(3), 3.0 * 10 * 200 * 60);
}

TEST_F(NetworkLoadCalculatorTest, ProcessingPixelsOnVarroAndOrlen)
{
    struct Case
    {
        std::shared_ptr<PlatformDefinition> platform;
        double rate;
        bool ultraLowLatency;
        double pixels;
        double capacity;
    };
    const Case cases[] = {
        {std::make_shared<OrlenPlatformDefinition>(), 60.0, false, 4096, 4500000},
        {std::make_shared<OrlenPlatformDefinition>(), 120.0, false, 8192, 4500000},
        {std::make_shared<VarroPlatformDefinition>(), 120.0, true, 16384, 9000000},
    };
    const quint32 fixture = addFixture(addTemplate({32, 32, 32, 32, FixtureClass::Fixture, 3.0, true}), 45.0);
    configure({{fixture, 0}});
    for (const Case &c : cases) {
        editSingleton<VideoTimingState>(videoTimingStateRef,
                                        [&](VideoTimingState &timing) { timing.outputFrameRate = c.rate; });
        editSingleton<CanvasProperties>(canvasPropertiesRef, [&](CanvasProperties &canvas) {
            canvas.capacity.ultraLowLatency = c.ultraLowLatency;
        });
        NetworkLoadCalculator model;
        model.setPlatformDefinition(c.platform);
        model.reload();
        EXPECT_DOUBLE_EQ(model.totalLoad(), c.pixels);
        EXPECT_DOUBLE_EQ(model.totalCapacity(), c.capacity);
        EXPECT_FALSE(model.isTotalOverloaded());
        EXPECT_DOUBLE_EQ(model.totalLoadFraction(), c.pixels / c.capacity);
    }
}

// At a frame rate of 0 the outputs carry nothing while the processing pixels are still booked: a
// change of the total alone is signalled, so that the capacity banner follows it.
TEST_F(NetworkLoadCalculatorTest, AChangeOfTheTotalAloneIsSignalled)
{
    editSingleton<VideoTimingState>(videoTimingStateRef,
                                    [](VideoTimingState &timing) { timing.outputFrameRate = 0.0; });
    NetworkLoadCalculator model;
    model.setPlatformDefinition(std::make_shared<VarroPlatformDefinition>());
    const quint32 fixture = addFixture(addTemplate({4096, 4096, 4096, 4096}));
    configure({{fixture, 0}});
    model.reload();
    ASSERT_DOUBLE_EQ(model.outputLoad(0), 0.0);
    ASSERT_DOUBLE_EQ(model.totalLoad(), 4096.0 * 4096.0);
    EXPECT_TRUE(model.isTotalOverloaded());

    QSignalSpy spy(&model, &NetworkLoadCalculator::loadsChanged);
    const auto change = editSingleton<CanvasProperties>(
        canvasPropertiesRef, [](CanvasProperties &canvas) { canvas.capacity.ultraLowLatency = true; });
    model.onCanvasPropertiesChange(change);
    model.onArchiveEdit();
    EXPECT_DOUBLE_EQ(model.outputLoad(0), 0.0);
    EXPECT_DOUBLE_EQ(model.totalLoad(), 2 * 4096.0 * 4096.0);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_FALSE(spy.at(0).at(0).value<Bitvector>().any());

    model.onCanvasPropertiesChange(change); // the same figures again: nothing to tell
    model.onArchiveEdit();
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(NetworkLoadCalculatorTest, RootNodesDistributionBoxesAndSwitchPortsAreNeverBooked)
{
    const quint32 root = addFixture(addTemplate({128, 128, 128, 128, FixtureClass::RootNode}));
    const quint32 box = addFixture(addTemplate({128, 128, 128, 128, FixtureClass::DistributionUnit}));
    const quint32 sub = addFixture(addTemplate({128, 128, 128, 128, FixtureClass::Subdevice}));
    const quint32 missingTemplate = addFixture(77);
    configure({{root, 0}, {box, 1}, {sub, 2}, {missingTemplate, 3}, {999, 3}});
    calculator.reload();
    EXPECT_EQ(calculator.fixtureEntries().size(), 1u);
    EXPECT_DOUBLE_EQ(calculator.outputLoad(2), PlainLoad);

    // A switch port of a Varro trunk takes no booking and has no capacity.
    auto varro = std::make_shared<VarroPlatformDefinition>();
    const quint32 switchPort = VarroPlatformDefinition::FirstSwitchPort;
    ASSERT_EQ(varro->portKind(switchPort), OutputPortKind::TrunkSwitchPort);
    NetworkLoadCalculator model;
    model.setPlatformDefinition(varro);
    configure({{sub, qint32(switchPort)}});
    model.reload();
    EXPECT_TRUE(model.fixtureEntries().empty());
    EXPECT_FALSE(model.isOutputUsable(switchPort));
    EXPECT_EQ(model.outputCapacity(switchPort), 0u);
    EXPECT_DOUBLE_EQ(model.outputLoadFraction(switchPort), 0.0); // 0 / 0 answers 0
}

TEST_F(NetworkLoadCalculatorTest, NothingIsBookedUntilRateAndDepthAreKnown)
{
    editSingleton<VideoTimingState>(videoTimingStateRef,
                                    [](VideoTimingState &timing) { timing.outputFrameRate = -1.0; });
    const quint32 fixture = loadOne();
    EXPECT_DOUBLE_EQ(calculator.outputLoad(0), 0.0);
    EXPECT_EQ(calculator.fixtureEntries().count(fixture), 1u);
    const auto change = editSingleton<VideoTimingState>(
        videoTimingStateRef, [](VideoTimingState &timing) { timing.outputFrameRate = 60.0; });
    calculator.onVideoTimingStateChange(change);
    EXPECT_DOUBLE_EQ(calculator.outputLoad(0), 0.0);
    QSignalSpy spy(&calculator, &NetworkLoadCalculator::loadsChanged);
    calculator.onArchiveEdit();
    EXPECT_DOUBLE_EQ(calculator.outputLoad(0), PlainLoad);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_TRUE(spy.at(0).at(0).value<Bitvector>().test(0));
}

TEST_F(NetworkLoadCalculatorTest, FractionIsCappedAndOverloadIsStrict)
{
    // 756,000,000 / (3 × 10 × 60) = 420,000 pixels fill a copper output exactly.
    loadOne({600, 700, 600, 700});
    EXPECT_DOUBLE_EQ(calculator.outputLoad(0), 756000000.0);
    EXPECT_FALSE(calculator.isOutputOverloaded(0));
    EXPECT_FALSE(calculator.isAnyOutputOverloaded());
    EXPECT_DOUBLE_EQ(calculator.outputLoadFraction(0), 1.0);
    const quint32 second = addFixture(addTemplate({1, 1, 1, 1}));
    calculator.onConfiguredFixturesChange(ConfiguredFixturesChangeSet::between({}, {{second, onOutput(0)}}));
    EXPECT_TRUE(calculator.isOutputOverloaded(0));
    EXPECT_TRUE(calculator.isAnyOutputOverloaded());
    EXPECT_TRUE(calculator.isTrunkOverloaded(0)); // a single-trunk platform's trunk holds every output
    EXPECT_FALSE(calculator.isTrunkOverloaded(1));
    EXPECT_DOUBLE_EQ(calculator.outputLoadFraction(0), 1.0);
    EXPECT_DOUBLE_EQ(calculator.outputLoadFraction(50), 0.0);
    EXPECT_FALSE(calculator.isOutputOverloaded(50));
}

TEST_F(NetworkLoadCalculatorTest, LoopSideAnswersForThePrimaryOutput)
{
    const quint32 templateId = addTemplate();
    const quint32 a = addFixture(templateId);
    const quint32 b = addFixture(templateId);
    configure({{a, 2}, {b, 3}});
    calculator.reload();

    QSignalSpy spy(&calculator, &NetworkLoadCalculator::loadsChanged);
    const auto change = editSingleton<ProjectProperties>(
        projectPropertiesRef, [](ProjectProperties &project) { project.redundantNetworkLoops = 0x2; });
    calculator.onProjectPropertiesChange(change);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<Bitvector>().count(), calculator.outputCount());
    EXPECT_DOUBLE_EQ(calculator.outputLoad(3), PlainLoad); // the loads stay
    EXPECT_EQ(calculator.effectiveOutput(3), 2u);
    EXPECT_DOUBLE_EQ(calculator.outputLoadFraction(3), calculator.outputLoadFraction(2));

    const quint32 c = addFixture(templateId);
    calculator.onConfiguredFixturesChange(ConfiguredFixturesChangeSet::between({}, {{c, onOutput(2)}}));
    ASSERT_EQ(spy.count(), 2);
    const auto changed = spy.at(1).at(0).value<Bitvector>();
    EXPECT_EQ(changed.count(), 2u);
    EXPECT_TRUE(changed.test(2));
    EXPECT_TRUE(changed.test(3));
    EXPECT_DOUBLE_EQ(calculator.outputLoadFraction(3), 2 * PlainLoad / 756000000.0);
}

TEST_F(NetworkLoadCalculatorTest, FixtureEditsBookAtOnceAndRemovalsAtTheEndOfTheEdit)
{
    const quint32 fixture = loadOne();
    const auto before = std::static_pointer_cast<const Fixture>(Archive::getObject(FIXTURE_ARRAY_ID, fixture).shared());
    auto turned = std::make_shared<Fixture>(*before);
    turned->rotation = 45.0;
    QSignalSpy spy(&calculator, &NetworkLoadCalculator::loadsChanged);
    Archive::ArrayChange<Fixture> edit;
    edit.changed.push_back({fixture, before, turned});
    calculator.onFixtureArrayChange(edit);
    EXPECT_DOUBLE_EQ(calculator.outputLoad(0), 2 * PlainLoad);
    EXPECT_EQ(spy.count(), 1);

    Archive::ArrayChange<Fixture> removal;
    removal.removed.push_back(turned);
    calculator.onFixtureArrayChange(removal);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_DOUBLE_EQ(calculator.outputLoad(0), 2 * PlainLoad);
    calculator.onArchiveEdit();
    EXPECT_DOUBLE_EQ(calculator.outputLoad(0), 0.0);
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(NetworkLoadCalculatorTest, GroupRotationOfTheCurrentPresetMovesLoad)
{
    const quint32 fixture = addFixture(addTemplate(), 0.0, 0);
    addGroup({fixture}, 0.0);
    configure({{fixture, 0}});
    calculator.reload();
    const auto change =
        editSingleton<Preset>(editPresetRef, [](Preset &preset) { preset.positionPreset->setGroupRotation(0, 45.0); });
    calculator.onCurrentPresetChange(change);
    EXPECT_DOUBLE_EQ(calculator.outputLoad(0), 2 * PlainLoad);
}

TEST_F(NetworkLoadCalculatorTest, FixtureMovedWhileDirtyIsBookedOnItsNewOutput)
{
    const quint32 fixture = loadOne();
    const auto change =
        editSingleton<VideoProperties>(videoPropertiesRef, [](VideoProperties &video) { video.outputBitDepth = 12; });
    calculator.onVideoPropertiesChange(change);
    ASSERT_TRUE(calculator.isDirty());
    std::map<quint32, ConfiguredFixtures::Entry> before{{fixture, onOutput(0)}};
    std::map<quint32, ConfiguredFixtures::Entry> after{{fixture, onOutput(2)}};
    calculator.onConfiguredFixturesChange(ConfiguredFixturesChangeSet::between(before, after));
    calculator.onArchiveEdit();
    EXPECT_DOUBLE_EQ(calculator.outputLoad(0), 0.0);
    EXPECT_DOUBLE_EQ(calculator.outputLoad(2), PlainLoad * 12 / 10);
}

TEST_F(NetworkLoadCalculatorTest, WithoutPlatformOrSettingsObjectsNothingMoves)
{
    NetworkLoadCalculator inert;
    inert.reload();
    EXPECT_EQ(inert.outputCount(), 0u);
    EXPECT_DOUBLE_EQ(inert.outputLoadFraction(0), 0.0);
    EXPECT_DOUBLE_EQ(inert.totalLoadFraction(), 0.0);
    EXPECT_FALSE(inert.isTrunkOverloaded(0));

    loadOne();
    {
        Archive::EditTransaction transaction(database.id());
        Archive::removeObject(MISC_ARRAY_ID, Archive::getObject(videoPropertiesRef));
        Archive::removeObject(MISC_STATE_ARRAY_ID, Archive::getObject(videoTimingStateRef));
        transaction.commit();
    }
    calculator.reload();
    EXPECT_DOUBLE_EQ(calculator.outputLoad(0), PlainLoad);
    calculator.reset();
    EXPECT_DOUBLE_EQ(calculator.outputLoad(0), 0.0);
    EXPECT_TRUE(calculator.fixtureEntries().empty());
}

TEST(ConfiguredFixturesChangeSetTest, ComparesClassPanelAndInterfaceOnly)
{
    ConfiguredFixtures::Entry a;
    a.fixtureClass = 0;
    a.panelId = 5;
    a.interface = Panel::Interface(1, 0);
    ConfiguredFixtures::Entry rate = a;
    rate.maxFrameRate = 120.0;
    ConfiguredFixtures::Entry moved = a;
    moved.interface = Panel::Interface(1, 2);
    const auto changes =
        ConfiguredFixturesChangeSet::between({{1, a}, {2, a}, {3, a}}, {{2, rate}, {3, moved}, {4, a}});
    EXPECT_EQ(changes.removed.size(), 1u);
    EXPECT_EQ(changes.removed.count(1), 1u);
    EXPECT_EQ(changes.added.count(4), 1u);
    EXPECT_EQ(changes.changed.size(), 1u);
    EXPECT_EQ(changes.changed.count(3), 1u);
}

} // namespace network_load_test
