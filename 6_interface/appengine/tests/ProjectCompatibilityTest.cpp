/*
 * Tests the two passes that fit a loaded project to the hardware it is opened on: check(), which
 * refuses a project with a message, and fixUp(), which changes settings the platform cannot run. A
 * typical test builds a small project in a test database, commits the settings of one table row,
 * runs a pass against a platform definition and reads the committed objects back. A made-up
 * platform takes its feature bits from the test; two tests also run the real models. The passes
 * work inside an edit transaction that the caller opens, and it is the caller's commit that makes
 * fix-ups last. The last tests cover rollback, missing objects and repeated loading from a file.
 */
#include "appengine/project_loading/ProjectCompatibility.h"

#include "commands/tests/CommandHarness.h"

#include "platform_definitions/CaskoPlatformDefinition.h"
#include "platform_definitions/DunloPlatformDefinition.h"
#include "platform_definitions/FerroPlatformDefinition.h"
#include "platform_definitions/OrlenPlatformDefinition.h"
#include "platform_definitions/PlatformDefinition.h"
#include "platform_definitions/VarroPlatformDefinition.h"

#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/LiveControlProfile.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/ProjectStreamVersion.h"
#include "zentavo_objects/TypeRegistry.h"
#include "zentavo_objects/VideoInputState.h"
#include "zentavo_objects/VideoModeState.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/VideoTimingState.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "archive/Archive.h"
#include "archive/ConstArrayIterator.h"
#include "archive/DatabaseFileSettings.h"
#include "archive/EditTransaction.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace {

using command_test::commitEdit;

const VideoInputKey Hdmi{VideoInputKey::Hdmi, 0};
const VideoInputKey Sdi{VideoInputKey::Sdi, 0};
// The test platform does not support this one, so the tests use it where a project has to ask for
// an input that is not there.
const VideoInputKey Dvi{VideoInputKey::Dvi, 0};

// A model with HDMI and SDI inputs, SDI as genlock source, 23.5 to 61 Hz, five frames of delay and
// canvases up to 3840 x 2160 at up to 60 Hz, low latency required above 50 Hz.
class TestPlatform : public PlatformDefinition
{
public:
    // Only the feature bits vary from test to test; the limits below stay fixed, so the expected
    // values in the tables can be worked out from them.
    explicit TestPlatform(quint64 featureBits) { features = featureBits; }
    PlatformType platformType() const override { return PlatformType::Orlen; }
    quint32 outputCount() const override { return 4; }
    bool isVideoInputSupported(const VideoInputKey &key) const override { return key == Hdmi || key == Sdi; }
    // HDMI is the default input but second in this list, so a test can tell a fallback to the
    // default from a fallback to the first entry.
    std::vector<VideoInputKey> videoInputs() const override { return {Sdi, Hdmi}; }
    VideoInputKey defaultVideoInput() const override { return Hdmi; }
    double minimumFrameRate() const override { return 23.5; }
    double maximumFrameRate() const override { return 61.0; }
    quint32 testPatternPixelRate() const override { return 500000000; }
    std::vector<VideoInputKey> genlockSources() const override { return genlock; }
    // The default source is not in genlockSources(), so a project that ends up on it has taken the
    // fallback and not an entry of the list.
    VideoInputKey defaultGenlockSource() const override { return VideoInputKey{VideoInputKey::Internal, 0}; }
    quint32 maximumFrameRateMultiplier() const override { return 1; }
    bool isCanvasCapacityAllowed(const CanvasCapacity &capacity) const override
    {
        // Each limit is inclusive. 4096 x 2160 fails on the width alone, while 3840 x 2160 at 60
        // Hz would pass.
        return capacity.resolution.width() <= 3840 && capacity.resolution.height() <= 2160 &&
            capacity.frameRate.actualRate() <= 60.0;
    }
    CanvasCapacity defaultCanvasCapacity() const override
    {
        return CanvasCapacity(QSize(1920, 1080), FrameRate(60, false));
    }
    bool isLowLatencyRequired(const CanvasProperties &canvas) const override
    {
        // Strictly above 50: the 50 Hz canvas of CompatibilityProject does not require low
        // latency, the default canvas at 60 Hz does.
        return canvas.capacity.frameRate.actualRate() > 50.0;
    }
    quint32 maximumFrameDelay() const override { return 5; }
    quint32 maximumStoredFrames() const override { return 4; }

    std::vector<VideoInputKey> genlock{Sdi};
};

// Bits handed to TestPlatform. With Rotation90 the check accepts quarter turns only; with
// FreeRotation it accepts angles such as 33.3 too.
constexpr quint64 Rotation90 = 0x80;
constexpr quint64 FreeRotation = 0x100;
constexpr quint64 SubFixtures = 0x400000;
constexpr quint64 Interpolation = 0x40;

// A loaded project: the fixed objects, one panel template, and what a row adds.
class CompatibilityProject : public object_test::ProjectTestDatabase
{
public:
    // The fixed objects go in under the ids of their well-known refs, so code that looks them up
    // through those refs finds them. The values already suit TestPlatform: canvas and genlock run
    // at 50 Hz, inside 23.5 to 61, and the edit preset is on HDMI.
    CompatibilityProject()
    {
        auto canvas = std::make_unique<CanvasProperties>();
        canvas->capacity = CanvasCapacity(QSize(1920, 1080), FrameRate(50, false));
        add(MISC_ARRAY_ID, std::move(canvas), canvasPropertiesRef.objectId);
        auto video = std::make_unique<VideoProperties>();
        video->genlockFrameRate = FrameRate(50, false);
        add(MISC_ARRAY_ID, std::move(video), videoPropertiesRef.objectId);
        add(MISC_ARRAY_ID, std::make_unique<LiveControlProfile>(), liveControlProfileRef.objectId);
        add(MISC_STATE_ARRAY_ID, std::make_unique<VideoModeState>(), videoModeStateRef.objectId);
        add(MISC_STATE_ARRAY_ID, std::make_unique<VideoTimingState>(), videoTimingStateRef.objectId);
        auto edit = std::make_unique<Preset>();
        edit->setVideoInput(Hdmi);
        add(PRESET_ARRAY_ID, std::move(edit), editPresetRef.objectId);
        panelTemplate = addTemplate(FixtureClass::Fixture);
    }

    quint32 addTemplate(FixtureClass kind)
    {
        auto fixtureTemplate = std::make_unique<FixtureTemplate>();
        fixtureTemplate->fixtureClass = kind;
        return add(FIXTURE_TEMPLATE_ARRAY_ID, std::move(fixtureTemplate));
    }
    // INVALID_OBJECT stands for the panel template, since a default argument cannot name a
    // non-static member.
    quint32 addFixture(double rotation, quint32 templateId = Archive::INVALID_OBJECT)
    {
        auto fixture = std::make_unique<Fixture>(templateId == Archive::INVALID_OBJECT ? panelTemplate : templateId);
        fixture->rotation = rotation;
        return add(FIXTURE_ARRAY_ID, std::move(fixture));
    }
    // fill runs before the preset enters the database, so it can write to the preset without an
    // edit transaction.
    quint32 addPreset(const std::function<void(Preset &)> &fill)
    {
        auto preset = std::make_unique<Preset>();
        fill(*preset);
        return add(PRESET_ARRAY_ID, std::move(preset));
    }
    // The first group stays straight and only the second is turned, so a check that stopped at the
    // first placement would miss it.
    quint32 addGroupRotation(double rotation)
    {
        return addPreset([rotation](Preset &preset) {
            auto positions = std::make_unique<PositionPreset>();
            positions->addGroupPlacement(0, QPointF(), QPointF(), 0.0);
            positions->addGroupPlacement(1, QPointF(), QPointF(), rotation);
            preset.setPositionPreset(positions);
        });
    }

    quint32 panelTemplate = Archive::INVALID_OBJECT;
};

// Returns a reference into the committed object. An edit works on a copy that takes its place at
// commit, so fetch the object again after each fix-up run. It must exist and be a T, because the
// result is dereferenced straight away.
template<class T> const T &committed(const Archive::ObjectRef &ref)
{
    return *Archive::getObject(ref).as<T>();
}

// Commits the change on its own, before the pass under test opens its transaction, so that pass
// finds it as part of the stored project.
template<class T> void edit(const Archive::ObjectRef &ref, const std::function<void(T &)> &change)
{
    commitEdit([&] { change(*Archive::editObject(ref).as<T>()); });
}

// Runs the fix-ups in one transaction and commits it.
void fixUp(const PlatformDefinition &platform)
{
    Archive::EditTransaction transaction;
    ProjectCompatibility{&platform, false}.fixUp();
    transaction.commit();
}

std::string check(const PlatformDefinition &platform)
{
    // A marker that differs from the refusal texts: a passing check must leave the message alone
    // and a refusing one must replace it, which the expectation below compares in one step.
    QString message = QStringLiteral("untouched");
    Archive::EditTransaction transaction;
    const bool passed = ProjectCompatibility{&platform, false}.check(message);
    EXPECT_EQ(passed, message == QStringLiteral("untouched"));
    return passed ? "pass" : message.toStdString();
}

// The definition of every hardware model, by name.
std::vector<std::pair<const char *, std::shared_ptr<PlatformDefinition>>> everyModel()
{
    // shared_ptr, because the entries are copied out of the initializer list, which unique_ptr
    // would not allow. A model added here is covered by both tests that loop over the models.
    return {
        {"Casko", std::make_shared<CaskoPlatformDefinition>()}, {"Dunlo", std::make_shared<DunloPlatformDefinition>()},
        {"Ferro", std::make_shared<FerroPlatformDefinition>()}, {"Varro", std::make_shared<VarroPlatformDefinition>()},
        {"Orlen", std::make_shared<OrlenPlatformDefinition>()},
    };
}

// Where a project has several reasons to be refused, one message comes back: interpolation goes
// before sub-fixtures, and rotated panels before rotated groups.
TEST(ProjectCompatibilityTest, CheckRefusesWithTheFirstReason)
{
    const std::string interpolation = "This hardware doesn't support pixel interpolation.";
    const std::string subFixtures = "This hardware doesn't support sub-fixtures.";
    const std::string panels = "This hardware cannot load a project with rotated panels.";
    const std::string groups = "This hardware cannot load a project with rotated groups.";
    struct Row
    {
        const char *name;
        quint64 features;
        std::function<void(CompatibilityProject &)> setup;
        std::string result;
    };
    const auto interpolated = [](CompatibilityProject &) {
        edit<CanvasProperties>(canvasPropertiesRef, [](CanvasProperties &canvas) { canvas.interpolated = true; });
    };
    // Returns a setup that adds one panel per angle. The angles are captured by value because the
    // setup runs later, when the table is walked.
    const auto fixturesAt = [](std::vector<double> angles) {
        return [angles](CompatibilityProject &project) {
            for (double angle : angles)
                project.addFixture(angle);
        };
    };
    // A template alone is enough for a sub-fixture refusal; no fixture has to use it. The
    // quarter-turn row shows that the rotation test has some tolerance: 90.7 passes, and negative
    // angles such as -270 count too, while 45 is refused. NaN compares false with everything, so a
    // test that only refused angles found to be too far from a quarter turn would let it through.
    const std::vector<Row> rows = {
        {"nothing to refuse", 0, {}, "pass"},
        {"interpolation and a root node, neither supported", 0,
         [&](CompatibilityProject &project) {
             interpolated(project);
             // The fixture is straight, so rotation gives no reason to refuse; interpolation and
             // the root-node template both do.
             project.addFixture(0, project.addTemplate(FixtureClass::RootNode));
         },
         interpolation},
        {"interpolation supported", Interpolation | SubFixtures, interpolated, "pass"},
        {"an unused root-node template", 0,
         [](CompatibilityProject &project) { project.addTemplate(FixtureClass::RootNode); }, subFixtures},
        {"a sub-fixture template", 0,
         [](CompatibilityProject &project) { project.addTemplate(FixtureClass::Subdevice); }, subFixtures},
        {"a distribution unit template", 0,
         [](CompatibilityProject &project) { project.addTemplate(FixtureClass::DistributionUnit); }, "pass"},
        {"sub-fixtures supported", SubFixtures,
         [](CompatibilityProject &project) { project.addTemplate(FixtureClass::RootNode); }, "pass"},
        {"quarter turns with 90-degree rotation", Rotation90, fixturesAt({0, 90, -90, 180, 90.7, -270}), "pass"},
        {"45 degrees with 90-degree rotation", Rotation90, fixturesAt({90, 45}), panels},
        {"no rotation: 0 passes", 0, fixturesAt({0, 0}), "pass"},
        {"no rotation: 90 fails", 0, fixturesAt({0, 90}), panels},
        {"free rotation runs no rotation test", FreeRotation,
         [](CompatibilityProject &project) {
             project.addFixture(33.3);
             // Neither 33.3 nor 12.5 is near a quarter turn, so the project would be refused if
             // the panel or the group test ran.
             project.addGroupRotation(12.5);
         },
         "pass"},
        {"a rotated group after straight fixtures", Rotation90,
         [](CompatibilityProject &project) {
             project.addFixture(90);
             project.addGroupRotation(90);
             // The panel and the first group are at 90 and pass, which leaves this 45 as the
             // reason for the refusal.
             project.addGroupRotation(45);
         },
         groups},
        {"a rotated panel is reported before a rotated group", Rotation90,
         [](CompatibilityProject &project) {
             project.addGroupRotation(45);
             // Added after the group, yet reported first: the order of the checks decides the
             // message, not the order in which objects were added.
             project.addFixture(45);
         },
         panels},
        {"NaN is not a supported rotation", Rotation90, fixturesAt({std::nan("")}), panels},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        CompatibilityProject project;
        // The first row has no setup, and calling an empty std::function throws.
        if (row.setup)
            row.setup(project);
        EXPECT_EQ(check(TestPlatform(row.features)), row.result);
    }
}

TEST(ProjectCompatibilityTest, CheckReadsTheCanvasAndPresetsAsTheTransactionSeesThem)
{
    CompatibilityProject project;
    const TestPlatform platform(Rotation90);
    QString message;
    Archive::EditTransaction transaction;
    // Changed but not committed: the check has to read the pending canvas, since the committed one
    // still has interpolation off.
    Archive::editObject(canvasPropertiesRef).as<CanvasProperties>()->interpolated = true;
    // The extra parentheses keep the macro from splitting its argument at the comma between the
    // braces.
    EXPECT_FALSE((ProjectCompatibility{&platform, false}.check(message)));
    EXPECT_EQ(message.toStdString(), "This hardware doesn't support pixel interpolation.");
}

TEST(ProjectCompatibilityTest, FrameRatesAndDelays)
{
    struct Row
    {
        FrameRate rate;
        FrameRate expected;
    };
    // An out-of-range rate becomes the maximum, 61 and not fractional, even from below: 23 is
    // under 23.5 and goes up to 61. A rate in range keeps both fields, so {61, true} stays, while
    // {62, true} loses its flag along with its value. NaN must be replaced too, which takes a test
    // for being in range, as NaN is neither below the minimum nor above the maximum.
    const Row rows[] = {
        {{60, true}, {60, true}},   {{24, true}, {24, true}},   {{120, false}, {61, false}},
        {{23, false}, {61, false}}, {{61, false}, {61, false}}, {{std::nan(""), false}, {61, false}},
        {{61, true}, {61, true}},   {{62, true}, {61, false}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.rate.rate);
        CompatibilityProject project;
        edit<VideoProperties>(videoPropertiesRef, [&](VideoProperties &video) { video.genlockFrameRate = row.rate; });
        fixUp(TestPlatform(0));
        const FrameRate &rate = committed<VideoProperties>(videoPropertiesRef).genlockFrameRate;
        EXPECT_EQ(rate.rate, row.expected.rate);
        EXPECT_EQ(rate.fractional, row.expected.fractional);
    }
    // The platform allows five frames: 6 is cut to 5, while 5 and 0 stay.
    for (const auto &[delay, expected] : std::vector<std::pair<quint8, quint8>>{{6, 5}, {5, 5}, {0, 0}}) {
        CompatibilityProject project;
        // The init-capture copies delay, because C++17 does not let a lambda capture a structured
        // binding by name.
        edit<VideoProperties>(videoPropertiesRef,
                              [delay = delay](VideoProperties &video) { video.frameDelay = delay; });
        fixUp(TestPlatform(0));
        EXPECT_EQ(committed<VideoProperties>(videoPropertiesRef).frameDelay, expected) << int(delay);
    }
}

TEST(ProjectCompatibilityTest, CanvasVideoAndTimingFixUps)
{
    CompatibilityProject project;
    edit<CanvasProperties>(canvasPropertiesRef, [](CanvasProperties &canvas) {
        // 256 pixels over the width limit. The whole capacity is then replaced, not just the
        // width, so the rate moves from 50 to 60 Hz as well.
        canvas.capacity.resolution = QSize(4096, 2160);
        canvas.interpolated = true;
    });
    edit<VideoProperties>(videoPropertiesRef, [](VideoProperties &video) {
        video.lowLatencyEnabled = true;
        video.genlockSource = Dvi;
    });
    // A plain number in stillImage, in whose place the fix-ups are expected to put a
    // TestPatternType.
    edit<VideoModeState>(videoModeStateRef, [](VideoModeState &mode) { mode.stillImage = quint32(7); });
    edit<VideoTimingState>(videoTimingStateRef, [](VideoTimingState &timing) { timing.setInputFrameRate(Sdi, 50.0); });

    fixUp(TestPlatform(0));
    const auto &canvas = committed<CanvasProperties>(canvasPropertiesRef);
    EXPECT_EQ(canvas.capacity, TestPlatform(0).defaultCanvasCapacity());
    EXPECT_FALSE(canvas.interpolated);
    const auto &video = committed<VideoProperties>(videoPropertiesRef);
    // Cleared because the platform has no feature bits. Whether low latency is required is a
    // separate result, taken from the canvas after its own fix-up. That order matters: the old 50
    // Hz canvas would give false.
    EXPECT_FALSE(video.lowLatencyEnabled);
    // The default canvas runs at 60 Hz, which requires low latency here.
    EXPECT_TRUE(video.lowLatencyRequired);
    EXPECT_EQ(video.genlockSource, (VideoInputKey{VideoInputKey::Internal, 0}));
    const auto &mode = committed<VideoModeState>(videoModeStateRef);
    // Stops the test before std::get, which throws when the variant holds the other alternative.
    ASSERT_TRUE(std::holds_alternative<TestPatternType>(mode.stillImage));
    EXPECT_EQ(quint32(std::get<TestPatternType>(mode.stillImage)), 22u);
    EXPECT_EQ(committed<VideoTimingState>(videoTimingStateRef).inputFrameRate(Sdi), -1.0);

    // With low latency and interpolation on the platform, and the timing state kept.
    CompatibilityProject other;
    edit<CanvasProperties>(canvasPropertiesRef, [](CanvasProperties &edited) { edited.interpolated = true; });
    edit<VideoProperties>(videoPropertiesRef, [](VideoProperties &edited) { edited.lowLatencyEnabled = true; });
    edit<VideoTimingState>(videoTimingStateRef, [](VideoTimingState &timing) { timing.setInputFrameRate(Sdi, 50.0); });
    // 0x1 is the bit that lets low latency stay enabled.
    const TestPlatform capable(0x1 | Interpolation);
    Archive::EditTransaction transaction;
    // Written out because the fixUp() helper passes false. With true the input frame rate of 50.0
    // stays; with false, as in the first half, it goes back to -1.0.
    ProjectCompatibility{&capable, true}.fixUp();
    transaction.commit();
    EXPECT_TRUE(committed<CanvasProperties>(canvasPropertiesRef).interpolated);
    EXPECT_TRUE(committed<VideoProperties>(videoPropertiesRef).lowLatencyEnabled);
    // This canvas was within the limits and kept its 50 Hz, which is not above 50.
    EXPECT_FALSE(committed<VideoProperties>(videoPropertiesRef).lowLatencyRequired);
    EXPECT_EQ(committed<VideoTimingState>(videoTimingStateRef).inputFrameRate(Sdi), 50.0);
}

TEST(ProjectCompatibilityTest, EditPresetFixUps)
{
    struct Row
    {
        const char *name;
        QRect area;
        QRect expected;
        quint8 expectedLock;
    };
    // A QRect built from two points includes both corners, so on a 1920 x 1080 canvas the last
    // valid corner is (1919, 1079), and 1920 lies one pixel outside. An area that does not fit
    // becomes the whole canvas, with modeByte reset to 0. The last row's area is that same whole
    // canvas, so only modeByte, still 2, shows that it was kept and not reset.
    const Row rows[] = {
        {"right edge at the canvas width", QRect(QPoint(0, 0), QPoint(1920, 500)), QRect(0, 0, 1920, 1080), 0},
        {"bottom edge at the canvas height", QRect(QPoint(10, 10), QPoint(100, 1080)), QRect(0, 0, 1920, 1080), 0},
        {"ending at width - 1", QRect(QPoint(0, 0), QPoint(1919, 1079)), QRect(QPoint(0, 0), QPoint(1919, 1079)), 2},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        CompatibilityProject project;
        edit<Preset>(editPresetRef, [&](Preset &preset) {
            auto area = std::make_unique<ActiveAreaPreset>();
            area->area = row.area;
            area->modeByte = 2;
            preset.setActiveAreaPreset(area);
            auto sdi = std::make_unique<VideoInputPreset>(Sdi);
            sdi->colourSpace = 2;
            preset.setVideoInputPreset(sdi);
            // Unsupported, so the fix-ups must move the preset to HDMI, the platform's default
            // input, although it is SDI that has a record here.
            preset.setVideoInput(Dvi);
        });
        fixUp(TestPlatform(0));
        const auto &preset = committed<Preset>(editPresetRef);
        EXPECT_EQ(preset.activeAreaPreset->area, row.expected);
        EXPECT_EQ(preset.activeAreaPreset->modeByte, row.expectedLock);
        // Selector 2 needs the DMX bit; HDMI had no record and gets a default one.
        ASSERT_TRUE(preset.videoInputPreset(Sdi));
        EXPECT_EQ(preset.videoInputPreset(Sdi)->colourSpace, 3u);
        ASSERT_TRUE(preset.videoInputPreset(Hdmi));
        EXPECT_EQ(*preset.videoInputPreset(Hdmi), VideoInputPreset(Hdmi));
        // The test sets no spectrelPreset, so it is the fix-ups that have to provide one with an
        // entry for both platform inputs.
        ASSERT_TRUE(preset.spectrelPreset);
        EXPECT_TRUE(preset.spectrelPreset->findInput(Sdi));
        EXPECT_TRUE(preset.spectrelPreset->findInput(Hdmi));
        EXPECT_EQ(preset.videoInput, Hdmi);
        // One input state per input of the platform, in its order.
        std::vector<VideoInputKey> states;
        auto inputs = Archive::ConstArrayIterator::committed(VIDEO_INPUT_ARRAY_ID);
        while (inputs.next())
            states.push_back(inputs.object().as<VideoInputState>()->key);
        EXPECT_EQ(states, (std::vector<VideoInputKey>{Sdi, Hdmi}));
    }

    // With the DMX source the selector stays.
    CompatibilityProject project;
    edit<Preset>(editPresetRef, [&](Preset &preset) {
        auto sdi = std::make_unique<VideoInputPreset>(Sdi);
        sdi->colourSpace = 0;
        preset.setVideoInputPreset(sdi);
    });
    fixUp(TestPlatform(PlatformFeature::DmxLiveControl));
    EXPECT_EQ(committed<Preset>(editPresetRef).videoInputPreset(Sdi)->colourSpace, 0u);
}

// A project opened a second time: the first load's fix-ups made its edit preset fit, so the next
// load takes no writable copy of it, which would move its sequence and stamp and make the close
// write the project back.
TEST(ProjectCompatibilityTest, AnEditPresetThePlatformFitsStaysAsStored)
{
    struct Row
    {
        const char *name;
        quint64 features;
        quint32 selector;
    };
    // Covers both ways to fit: without the DMX source the first run turns selector 2 into 3, and
    // the second has to accept that 3; with the source, 0 is left alone and must not be taken for
    // a misfit.
    const Row rows[] = {
        {"without the DMX source, a selector it replaced", 0, 2},
        {"with the DMX source, a selector it keeps", PlatformFeature::DmxLiveControl, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        CompatibilityProject project;
        edit<Preset>(editPresetRef, [&](Preset &preset) {
            auto sdi = std::make_unique<VideoInputPreset>(Sdi);
            sdi->colourSpace = row.selector;
            preset.setVideoInputPreset(sdi);
            auto area = std::make_unique<ActiveAreaPreset>();
            // One pixel past the canvas on both axes, so the first run has an area to repair as
            // well as an input.
            area->area = QRect(QPoint(0, 0), QPoint(1920, 1080));
            preset.setActiveAreaPreset(area);
            preset.setVideoInput(Dvi);
        });
        const TestPlatform platform(row.features);
        fixUp(platform);
        // Held across the second run, so the object, sequence and stamp from before it can be
        // compared with those found afterwards.
        const Archive::ConstObjectPtr fitted = Archive::getObject(editPresetRef);

        fixUp(platform);
        const Archive::ConstObjectPtr again = Archive::getObject(editPresetRef);
        EXPECT_EQ(again.shared(), fitted.shared()) << "the edit preset was copied";
        EXPECT_EQ(again.sequence(), fitted.sequence());
        EXPECT_EQ(again.stamp(), fitted.stamp());
    }
}

// Recorded presets are marked, not repaired: fixUp() sets recorded according to whether the
// platform can run the preset, in both directions, and leaves the settings alone. The edit preset
// is treated the other way round: its settings are repaired and its mark is left as it was.
TEST(ProjectCompatibilityTest, PresetAvailability)
{
    CompatibilityProject project;
    // The inner [=] copies the key itself and not the reference to it, so the returned function
    // does not depend on the caller's argument.
    const auto onInput = [](const VideoInputKey &key, quint32 selector) {
        return [=](Preset &preset) {
            auto input = std::make_unique<VideoInputPreset>(key);
            input->colourSpace = selector;
            preset.setVideoInputPreset(input);
            preset.setVideoInput(key);
        };
    };
    const quint32 plain = project.addPreset(onInput(Hdmi, 3));
    const quint32 dmxSelector = project.addPreset(onInput(Hdmi, 2));
    const quint32 missingInput = project.addPreset(onInput(Dvi, 3));
    // isVideoInputSupported() says no to Internal, and this preset has no input record, yet it
    // must stay available: the internal source is exempt from the input test.
    const quint32 internal = project.addPreset([](Preset &preset) {
        preset.setVideoInput(VideoInputKey{VideoInputKey::Internal, 0});
    });
    const quint32 wideArea = project.addPreset([](Preset &preset) {
        auto area = std::make_unique<ActiveAreaPreset>();
        // The right edge at 1920 is one pixel outside the 1920-wide canvas; the height of the area
        // would fit.
        area->area = QRect(QPoint(0, 0), QPoint(1920, 100));
        preset.setActiveAreaPreset(area);
    });
    // Nothing else is wrong with this preset, so the stored false has to turn into true.
    const quint32 wasUnavailable = project.addPreset([](Preset &preset) { preset.recorded = false; });
    // The edit preset is never recomputed.
    edit<Preset>(editPresetRef, [](Preset &preset) {
        preset.recorded = false;
        preset.setVideoInput(Dvi);
    });

    fixUp(TestPlatform(0));
    // Looks the preset up on every call, so it reports the state after the latest fix-up run.
    const auto available = [](quint32 id) {
        return committed<Preset>(Archive::ObjectRef(Archive::CURRENT_DATABASE, PRESET_ARRAY_ID, id)).recorded;
    };
    EXPECT_TRUE(available(plain));
    EXPECT_FALSE(available(dmxSelector));
    EXPECT_FALSE(available(missingInput));
    EXPECT_TRUE(available(internal));
    EXPECT_FALSE(available(wideArea));
    EXPECT_TRUE(available(wasUnavailable));
    EXPECT_FALSE(available(editPresetRef.objectId));
    // Unavailable presets keep their settings.
    const auto &kept = committed<Preset>(Archive::ObjectRef(Archive::CURRENT_DATABASE, PRESET_ARRAY_ID, missingInput));
    EXPECT_EQ(kept.videoInput, Dvi);
    EXPECT_TRUE(kept.videoInputPreset(Dvi));

    // The same preset becomes available once the platform offers the DMX source, so the mark is
    // worked out anew on each run and a preset is not lost for good on a lesser model.
    fixUp(TestPlatform(PlatformFeature::DmxLiveControl));
    EXPECT_TRUE(available(dmxSelector));
}

// A preset's input selector 0 or 2 stays, on the edit preset and on a recorded preset, exactly on
// the models that offer the DMX source, whatever other feature shares the bit the selector was
// once read by (0x2, the viewport's here): Varro and Orlen keep it, Ferro does not.
TEST(ProjectCompatibilityTest, TheDmxSelectorsFollowTheDmxSource)
{
    // Loads a project with selector 2 on the edit preset and 0 on a recorded one, and tells
    // whether they survive. A missing source shows differently on the two: the edit preset is
    // rewritten to 3, the recorded one is marked unavailable.
    const auto keptOn = [](const PlatformDefinition &platform) {
        CompatibilityProject project;
        // The model's own first input, so an unsupported input cannot be what makes the recorded
        // preset unavailable. The list must not be empty, as front() needs an element.
        const VideoInputKey input = platform.videoInputs().front();
        const auto selector = [&](quint32 value) {
            return [=](Preset &preset) {
                auto record = std::make_unique<VideoInputPreset>(input);
                record->colourSpace = value;
                preset.setVideoInputPreset(record);
                preset.setVideoInput(input);
            };
        };
        edit<Preset>(editPresetRef, selector(2));
        const quint32 recorded = project.addPreset(selector(0));
        fixUp(platform);
        const quint32 editSelector = committed<Preset>(editPresetRef).videoInputPreset(input)->colourSpace;
        EXPECT_TRUE(editSelector == 2 || editSelector == 3) << editSelector;
        const bool available =
            committed<Preset>(Archive::ObjectRef(Archive::CURRENT_DATABASE, PRESET_ARRAY_ID, recorded)).recorded;
        EXPECT_EQ(available, editSelector == 2) << "the edit preset and the recorded one differ";
        return editSelector == 2;
    };
    EXPECT_FALSE(keptOn(TestPlatform(PlatformFeature::ViewportEditing)));
    EXPECT_TRUE(keptOn(TestPlatform(PlatformFeature::DmxLiveControl)));

    for (const auto &[name, platform] : everyModel()) {
        SCOPED_TRACE(name);
        EXPECT_EQ(keptOn(*platform), (platform->features & PlatformFeature::DmxLiveControl) != 0);
    }
    // The loop takes its expectation from the feature bits and so would follow a change to a
    // model's definition. These two lines pin the answer for two models.
    EXPECT_TRUE(keptOn(VarroPlatformDefinition()));
    EXPECT_FALSE(keptOn(FerroPlatformDefinition()));
}

// The profile after the fix-ups of a project that chose the protocol: kept, or reset whole.
bool liveControlSourceKept(const PlatformDefinition &platform, quint32 protocol)
{
    CompatibilityProject project;
    edit<LiveControlProfile>(liveControlProfileRef, [&](LiveControlProfile &profile) {
        profile.protocol = protocol;
        // 7 and true differ from what a reset leaves, 0 and false, so a profile that was reset
        // only in part shows up below.
        profile.universe = 7;
        profile.enabled = true;
    });
    fixUp(platform);
    const auto &profile = committed<LiveControlProfile>(liveControlProfileRef);
    // Even a profile that was reset whole must carry the fixed id.
    EXPECT_EQ(profile.id(), liveControlProfileRef.objectId);
    // The answer is read from the protocol alone; the two expectations after it then require
    // universe and enabled to agree with it.
    const bool kept = profile.protocol == protocol;
    EXPECT_EQ(profile.universe, kept ? 7 : 0);
    EXPECT_EQ(profile.enabled, kept);
    return kept;
}

TEST(ProjectCompatibilityTest, LiveControlSources)
{
    using namespace PlatformFeature;
    struct Row
    {
        quint32 protocol;
        quint64 features;
        bool kept;
    };
    // Sources 1, 2 and 3 each need their own feature, and the others do not make up for it. Their
    // refused rows also set the bit 1 << protocol (0x2, 0x4, 0x8), which must not count as
    // offering the source. 0 and 5 stay without any feature, while 4 is refused even with all
    // three.
    const Row rows[] = {
        {0, 0, true},
        {1, DmxLiveControl, true},
        {1, ArtNetLiveControl | SacnLiveControl | 0x2, false},
        {2, ArtNetLiveControl, true},
        {2, DmxLiveControl | 0x4, false},
        {3, SacnLiveControl, true},
        {3, DmxLiveControl | ArtNetLiveControl | 0x8, false},
        {4, DmxLiveControl | ArtNetLiveControl | SacnLiveControl, false},
        {5, 0, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.protocol);
        SCOPED_TRACE(row.features);
        EXPECT_EQ(liveControlSourceKept(TestPlatform(row.features), row.protocol), row.kept);
    }
}

// A project saved with a source that the unit's Control panel offers opens with that source: on
// every model, what the panel lets the user choose survives the next load.
TEST(ProjectCompatibilityTest, EverySourceTheModelOffersSurvivesTheLoad)
{
    const std::pair<quint32, quint64> sources[] = {{1, PlatformFeature::DmxLiveControl},
                                                   {2, PlatformFeature::ArtNetLiveControl},
                                                   {3, PlatformFeature::SacnLiveControl}};
    for (const auto &[name, platform] : everyModel()) {
        for (const auto &[protocol, offered] : sources) {
            SCOPED_TRACE(std::string(name) + " source " + std::to_string(protocol));
            // Holds in both directions: a source that the model does not offer must be reset.
            EXPECT_EQ(liveControlSourceKept(*platform, protocol), (platform->features & offered) != 0);
        }
    }
}

TEST(ProjectCompatibilityTest, ARolledBackLoadLeavesTheProjectUntouched)
{
    CompatibilityProject project;
    // Gives the fix-ups a recorded preset to mark unavailable, so the rollback has to cover more
    // than the video properties.
    project.addPreset([](Preset &preset) { preset.setVideoInput(Dvi); });
    edit<VideoProperties>(videoPropertiesRef, [](VideoProperties &video) { video.frameDelay = 9; });
    // Taken after the edits, so it holds the delay of 9 and the unsupported input.
    const command_test::ProjectSnapshot before = command_test::snapshotProject();
    {
        const TestPlatform platform(0);
        Archive::EditTransaction transaction;
        ProjectCompatibility{&platform, false}.fixUp();
        // Shows that the fix-ups did run, as 9 is over the limit of 5. Without this, the
        // comparison after the scope would also pass if there had been nothing to roll back.
        EXPECT_EQ(Archive::getPendingObject(videoPropertiesRef).as<VideoProperties>()->frameDelay, 5);
        // A later step of the load fails: the transaction ends without a commit.
    }
    EXPECT_EQ(command_test::snapshotProject(), before);
    // Input states that the fix-ups added are undone along with the changes to existing objects.
    EXPECT_EQ(Archive::objectCount(VIDEO_INPUT_ARRAY_ID), 0u);
}

TEST(ProjectCompatibilityTest, MissingFixedObjectsAreADatabaseError)
{
    // The bare test database, without the fixed objects that CompatibilityProject adds.
    object_test::ProjectTestDatabase empty;
    const TestPlatform platform(0);
    Archive::EditTransaction transaction;
    // fixUp() does not create the fixed objects it misses but throws, so a load has to fill them
    // in first.
    EXPECT_THROW((ProjectCompatibility{&platform, false}.fixUp()), Archive::archive_exception);
}

TEST(ProjectCompatibilityTest, InputStatesOfTheFixUpsDoNotPileUpInProjectFiles)
{
    // The video input array is run-time state: never saved, so every load starts without
    // input states and the fix-ups add one per input again.
    ZentavoObjects::registerTypes();
    // The directory and the project file in it are removed when the test ends.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Archive::DatabaseSettings settings;
    settings.name = QStringLiteral("project");
    settings.streamVersion = ProjectStreamVersion;
    settings.binary = true;
    settings.binarySuffix = QStringLiteral("bin");
    settings.textSuffix = QStringLiteral("txt");
    // The table is closed by an EndOfTable entry, which defines no array.
    const std::vector<Archive::ArrayDefinition> table{
        {MISC_ARRAY_ID, 0x80000000u, QStringLiteral("misc"), 21},
        {FIXTURE_TEMPLATE_ARRAY_ID, 0x80000000u, QStringLiteral("fixture_template"), 128},
        {FIXTURE_ARRAY_ID, 0x80000000u, QStringLiteral("fixture"), 2200},
        {PRESET_ARRAY_ID, 0x80000000u, QStringLiteral("preset"), 129},
        {VIDEO_INPUT_ARRAY_ID, 0x3FFFFFFFu, QStringLiteral("video_input"), 20},
        {MISC_STATE_ARRAY_ID, 0x3FFFFFFFu, QStringLiteral("misc_state"), 22},
        {Archive::ArrayDefinition::EndOfTable, 0, QString(), 0}};
    const QString path = dir.filePath(QStringLiteral("project.bin"));
    const TestPlatform platform(0);
    // The first round creates the file and the next two open it. If saved input states came back
    // and the fix-ups added theirs on top, the count would go 2, 4, 6 instead of staying at 2.
    for (int load = 0; load < 3; ++load) {
        SCOPED_TRACE(load);
        const Archive::DatabaseId id = Archive::createDatabase(settings, table);
        // fixUp() is not told which database to work on, so the new one has to be the current one
        // before the transaction below.
        Archive::setCurrentDatabaseId(id);
        Archive::DatabaseFileSettings file;
        file.path = path;
        file.streamVersion = ProjectStreamVersion;
        file.openExisting = load > 0;
        Archive::openDatabase(file, id);
        {
            Archive::EditTransaction transaction(id);
            // The population step: the fixed objects a load fills in.
            const auto fill = [](const Archive::ObjectRef &ref, std::unique_ptr<Archive::ObjectBase> object) {
                // From the second round on, the objects saved by the round before are already
                // there and must not be added again.
                if (Archive::getObject(ref))
                    return;
                Archive::ObjectId objectId = ref.objectId;
                Archive::addObject(ref.arrayId, objectId, Archive::ObjectPtr(std::move(object)));
            };
            fill(canvasPropertiesRef, std::make_unique<CanvasProperties>());
            fill(videoPropertiesRef, std::make_unique<VideoProperties>());
            fill(liveControlProfileRef, std::make_unique<LiveControlProfile>());
            fill(videoModeStateRef, std::make_unique<VideoModeState>());
            fill(videoTimingStateRef, std::make_unique<VideoTimingState>());
            fill(editPresetRef, std::make_unique<Preset>());
            // Has to follow the population step, because it throws when a fixed object is missing.
            ProjectCompatibility{&platform, false}.fixUp();
            transaction.commit();
        }
        EXPECT_EQ(Archive::objectCount(VIDEO_INPUT_ARRAY_ID), 2u);
        // Saved after the commit, so that the next round reads back a project that has already
        // been through the fix-ups.
        ASSERT_TRUE(Archive::saveDatabase(true, id));
        Archive::destroyDatabase(id);
        // Leaves no database current, so the id of the destroyed one is not used by way of the
        // current id.
        Archive::setCurrentDatabaseId(Archive::INVALID_ID);
    }
}

} // namespace
