/*
 * Checks the commands that edit the canvas settings, together with what they drag along: genlock,
 * active area, group placements, fixtures and background image. The fixture builds a small project
 * whose numbers the tests rely on, and describeProject() turns its committed state into one line
 * of text. A test usually takes that line before the command runs, patches the expected
 * differences in with replaced(), and hands command and text to expectRoundTrip(). Since a round
 * trip ends on an undo, tests that need the changed state afterwards execute the command again.
 * Refusals are checked through prepare() alone, and failing steps through rows given to the
 * harness.
 */
#include "commands/CanvasPropertyCommands.h"
#include "commands/CommandExecutor.h"
#include "commands/tests/CommandHarness.h"

#include "platform_definitions/VarroPlatformDefinition.h"
#include "zentavo_objects/ActiveAreaPreset.h"
#include "zentavo_objects/ArchiveImageData.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/PositionPreset.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/VideoSnapshotState.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "archive/Archive.h"
#include "archive/ConstArrayIterator.h"
#include "archive/EditTransaction.h"

#include <QUndoStack>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>

namespace {

// Changes committed objects in one transaction.
void editProject(const std::function<void(CanvasProperties &, VideoProperties &, Preset &)> &change)
{
    // The change is committed directly instead of through a command, so it adds no step to the
    // undo stack. Tests use it to set up a state between commands; the baseline text has to be
    // taken after this call, not before it.
    Archive::EditTransaction transaction;
    const Archive::ObjectPtr canvas = Archive::editObject(canvasPropertiesRef);
    const Archive::ObjectPtr video = Archive::editObject(videoPropertiesRef);
    const Archive::ObjectPtr preset = Archive::editObject(editPresetRef);
    change(*canvas.as<CanvasProperties>(), *video.as<VideoProperties>(), *preset.as<Preset>());
    transaction.commit();
}

std::string describe(const QPointF &p)
{
    // A default stream prints six significant digits, so a tiny rounding error from scaling by 2.5
    // and then by 0.4 does not show in the text.
    std::ostringstream text;
    text << "(" << p.x() << ", " << p.y() << ")";
    return text.str();
}

// Everything these commands touch, as one line.
std::string describeProject()
{
    // The labels matter as much as the values: tests search this line for pieces such as
    // "background 1" or "hidden", and replaced() changes the first match only. A new field whose
    // text repeats such a piece further to the left would make existing expectations patch the
    // wrong place.
    std::ostringstream text;
    const auto canvas = Archive::getObject(canvasPropertiesRef).as<CanvasProperties>();
    const CanvasCapacity &capacity = canvas->capacity;
    text << capacity.resolution.width() << "x" << capacity.resolution.height() << "@" << capacity.frameRate.rate
         << (capacity.frameRate.fractional ? "f" : "") << (capacity.ultraLowLatency ? " ull" : "") << " pitch "
         << canvas->pixelPitch << (canvas->interpolated ? " interpolated" : "") << " unit " << int(canvas->unit)
         << " hdr " << canvas->hdrEnabled << " grid " << canvas->gridColour.name().toStdString() << "/"
         << canvas->gridSpacing << " background " << canvas->backgroundScale << " "
         << describe(canvas->backgroundPosition) << (canvas->backgroundVisible ? " visible" : " hidden") << " edits "
         << canvas->editsEnabled << " names " << canvas->groupNamesVisible;
    const auto video = Archive::getObject(videoPropertiesRef).as<VideoProperties>();
    text << " genlock " << video->genlockSource.kind << "/" << int(video->genlockSource.index) << "@"
         << video->genlockFrameRate.rate << (video->genlockFrameRate.fractional ? "f" : "") << " required "
         << video->lowLatencyRequired;
    // The area and position parts of the preset are dereferenced without a check, so the project
    // built by a fixture has to fill in both of them.
    const auto preset = Archive::getObject(editPresetRef).as<Preset>();
    const QRect area = preset->activeAreaPreset->area;
    text << " area " << area.left() << "," << area.top() << "-" << area.right() << "," << area.bottom() << " lock "
         << int(preset->activeAreaPreset->modeByte);
    for (const auto &[groupId, placement] : preset->positionPreset->placements())
        text << " g" << groupId << " " << describe(placement.offset) << describe(placement.anchorPos);
    // Fixtures are labelled by their id in the array, which is how the tests tell the far one, f0,
    // from the near one, f1.
    for (auto fixtures = Archive::ConstArrayIterator::committed(FIXTURE_ARRAY_ID); fixtures.next();)
        text << " f" << fixtures.id() << " " << describe(fixtures.object().as<Fixture>()->position);
    const auto image = Archive::getObject(archiveImageDataRef).as<ArchiveImageData>();
    text << " image '" << image->data.toStdString() << "'";
    return text.str();
}

// A 3840x2160 canvas at 50 Hz, not interpolated, background hidden; the edit preset's active area
// covering it with lock 1 and a placement of group 3; a 320x160 panel template; fixtures at
// (5000, 100) and (100, 100); no background image; genlock internal at 50 Hz.
class CanvasPropertyCommandsTest : public command_test::CommandHarnessTest
{
protected:
    std::unique_ptr<object_test::ProjectTestDatabase> makeProject() override
    {
        // The canvas, video and image objects are added under the ids of their fixed references,
        // because commands and tests look them up through those references. The template goes in
        // before the fixtures, since each fixture is constructed with the template's id.
        auto project = std::make_unique<object_test::ProjectTestDatabase>();
        auto canvas = std::make_unique<CanvasProperties>();
        canvas->capacity.resolution = QSize(3840, 2160);
        canvas->capacity.frameRate = FrameRate(50, false);
        canvas->pixelPitch = 2.5;
        canvas->backgroundVisible = false;
        project->add(MISC_ARRAY_ID, std::move(canvas), canvasPropertiesRef.objectId);
        auto video = std::make_unique<VideoProperties>();
        video->genlockFrameRate = FrameRate(50, false);
        project->add(MISC_ARRAY_ID, std::move(video), videoPropertiesRef.objectId);
        project->add(MISC_ARRAY_ID, std::make_unique<ArchiveImageData>(), archiveImageDataRef.objectId);
        auto preset = std::make_unique<Preset>();
        preset->activeAreaPreset = std::make_unique<ActiveAreaPreset>();
        // QRect built from two points includes both corners, so a 3840x2160 canvas is covered by
        // an area ending at (3839, 2159).
        preset->activeAreaPreset->area = QRect(QPoint(0, 0), QPoint(3839, 2159));
        preset->activeAreaPreset->modeByte = 1;
        preset->positionPreset = std::make_unique<PositionPreset>();
        preset->positionPreset->addGroupPlacement(3, QPointF(50, 60), QPointF(10, 10), 0);
        project->add(PRESET_ARRAY_ID, std::move(preset), 0);
        auto panel = std::make_unique<FixtureTemplate>();
        // 800 / 320 and 400 / 160 both give 2.5, the same figure as the canvas's pixel pitch set
        // above.
        panel->setDimensions(320, 160, 800, 400);
        const Archive::ObjectId templateId = project->add(FIXTURE_TEMPLATE_ARRAY_ID, std::move(panel));
        // The order decides the ids the expected texts use: (5000, 100) becomes f0, to the right
        // of the 3840 wide canvas, and (100, 100) becomes f1, which lies inside even a 1920x1080
        // one.
        for (const QPointF &position : {QPointF(5000, 100), QPointF(100, 100)}) {
            auto fixture = std::make_unique<Fixture>(templateId);
            fixture->position = position;
            project->add(FIXTURE_ARRAY_ID, std::move(fixture));
        }
        return project;
    }

    // Taking the command by value lets a test pass a temporary, while executeCommand() gets a
    // named pointer to work with. Unlike expectRoundTrip(), this leaves the command done and on
    // the stack.
    bool execute(std::unique_ptr<ArchiveCommand> command) { return executeCommand(command); }

    // Runs the command through the harness (redo, undo, redo, undo, each compared with the whole
    // project) and expects the project described as given after each redo.
    void expectRoundTrip(std::unique_ptr<ArchiveCommand> command, const std::string &after)
    {
        // The row has no name and no setup of its own, one command and the expectation that it is
        // pushed. The check copies the expected text, and because the last of the four steps is an
        // undo, the caller finds the project as it was before.
        harness.run({"", {}, {command_test::once(std::move(command))}, command_test::pushed(), [after] {
                         EXPECT_EQ(describeProject(), after);
                     }});
    }

    static std::string replaced(std::string text, const std::string &from, const std::string &to)
    {
        // A piece that is not found fails the test but does not stop it: the text comes back
        // unchanged, and the message names the missing piece. This catches an expectation that has
        // drifted from the format of describeProject(), which would otherwise pass as "nothing
        // changes".
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            text.replace(at, from.size(), to);
        return text;
    }

    // Both references are bound while the fixture is constructed. The harness belongs to the base
    // class, which is complete before the members of this class are initialised.
    QUndoStack &stack = harness.stack();
    UndoStackCommandExecutor &executor = harness.executor();
};

CanvasCapacity capacityOf(int width, int height, FrameRate rate, bool ultraLowLatency = false)
{
    CanvasCapacity capacity;
    capacity.resolution = QSize(width, height);
    capacity.frameRate = rate;
    capacity.ultraLowLatency = ultraLowLatency;
    return capacity;
}

TEST_F(CanvasPropertyCommandsTest, ASmallerCapacityDragsTheActiveAreaAndFarFixturesAlong)
{
    SetCanvasCapacityCommand same(capacityOf(3840, 2160, FrameRate(50, false)));
    EXPECT_FALSE(same.prepare()) << "the capacity it has";

    // The expected text is derived from the project before the command has run. The area shrinks
    // to the new canvas, ending at 1919,1079, and its lock goes from 1 to 0. The far fixture moves
    // in x only, to 3520; with the panel's width of 320 its right edge lands on 3840. That is
    // twice the new width but also the old width, so these numbers alone do not tell the two
    // apart.
    std::string after = replaced(describeProject(), "3840x2160@50", "1920x1080@50");
    after = replaced(after, "area 0,0-3839,2159 lock 1", "area 0,0-1919,1079 lock 0");
    after = replaced(after, "f0 (5000, 100)", "f0 (3520, 100)");
    auto command = std::make_unique<SetCanvasCapacityCommand>(capacityOf(1920, 1080, FrameRate(50, false)));
    ASSERT_TRUE(command->prepare());
    // The positions are read after prepare() and before any redo, so the command has to work out
    // which fixtures move while it is being prepared.
    EXPECT_EQ(command->fixturePositions().size(), 1u) << "the fixture at (100, 100) stays";
    expectRoundTrip(std::move(command), after);
}

// Requires low latency for canvases narrower than 2000 pixels.
class NarrowCanvasPlatform : public VarroPlatformDefinition
{
public:
    bool isLowLatencyRequired(const CanvasProperties &canvas) const override
    {
        // With a limit of 2000 the 3840 wide canvas gets no and the 1920 wide one gets yes. The
        // expected change to "required 1" therefore also shows that the platform is asked about
        // the canvas with its new resolution; the old one would have given no.
        return canvas.capacity.resolution.width() < 2000;
    }
};

TEST_F(CanvasPropertyCommandsTest, ThePlatformSaysOnTheFirstRedoWhetherLowLatencyIsRequired)
{
    // The platform has to be in place before the command runs, as the answer is fetched during the
    // redo. The other differences are those of the same capacity change without a platform.
    executor.setPlatformDefinition(std::make_shared<NarrowCanvasPlatform>());
    std::string after = replaced(describeProject(), "3840x2160@50", "1920x1080@50");
    after = replaced(after, "required 0", "required 1");
    after = replaced(after, "area 0,0-3839,2159 lock 1", "area 0,0-1919,1079 lock 0");
    after = replaced(after, "f0 (5000, 100)", "f0 (3520, 100)");
    expectRoundTrip(std::make_unique<SetCanvasCapacityCommand>(capacityOf(1920, 1080, FrameRate(50, false))), after);
}

TEST_F(CanvasPropertyCommandsTest, TheGenlockFollowsTheCapacitysFrameRate)
{
    // One row holds the genlock's rate and the canvas's rate before the command, the new capacity,
    // and the genlock expected afterwards, written as source kind/index@rate with "f" for a
    // fractional rate.
    struct Case
    {
        FrameRate genlock;
        FrameRate current;
        CanvasCapacity next;
        std::string genlockAfter;
    };
    // The resolution stays at 3840x2160 in these rows, so neither the area nor a fixture has a
    // reason to move. A genlock of 120 is pulled to 60 when the canvas goes from 50 to 60,
    // although it did not match the old rate, whereas 60 fractional survives a change from 60 to
    // 120.
    const Case cases[] = {
        {FrameRate(50, false), FrameRate(50, false), capacityOf(3840, 2160, FrameRate(60, false)), "0/0@60"},
        {FrameRate(120, false), FrameRate(50, false), capacityOf(3840, 2160, FrameRate(60, false)), "0/0@60"},
        {FrameRate(60, true), FrameRate(60, false), capacityOf(3840, 2160, FrameRate(120, false)), "0/0@60f"},
        // Switching ultra low latency on takes the active input; the rate rule is skipped.
        {FrameRate(120, false), FrameRate(50, false), capacityOf(3840, 2160, FrameRate(60, false), true), "0/2@120"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.genlockAfter);
        editProject([&](CanvasProperties &canvas, VideoProperties &video, Preset &) {
            video.genlockFrameRate = c.genlock;
            canvas.capacity.frameRate = c.current;
        });
        ASSERT_TRUE(execute(std::make_unique<SetCanvasCapacityCommand>(c.next)));
        const auto video = Archive::getObject(videoPropertiesRef).as<VideoProperties>();
        std::ostringstream genlock;
        genlock << video->genlockSource.kind << "/" << int(video->genlockSource.index) << "@"
                << video->genlockFrameRate.rate << (video->genlockFrameRate.fractional ? "f" : "");
        EXPECT_EQ(genlock.str(), c.genlockAfter);
        EXPECT_FALSE(video->lowLatencyRequired) << "without a platform the flag is left alone";
        // One undo has to bring back the genlock's rate along with the capacity. The stack is then
        // emptied, because the next row edits the same objects outside of it and an old redo step
        // would no longer fit them.
        stack.undo();
        EXPECT_EQ(Archive::getObject(videoPropertiesRef).as<VideoProperties>()->genlockFrameRate, c.genlock);
        stack.clear();
    }
}

TEST_F(CanvasPropertyCommandsTest, InterpolationRescalesBetweenThePitchAndOne)
{
    // On: everything, the background too, times 2.5. Off again from there: times 0.4, back to the start.
    std::string after = replaced(describeProject(), "pitch 2.5", "pitch 2.5 interpolated");
    // Only the scale shows the factor here, as the background's position is (0, 0) and stays
    // there. Fixtures and placements are scaled about the origin: 5000 * 2.5 = 12500, and an
    // anchor at 10 moves to 25.
    after = replaced(after, "background 1", "background 2.5");
    after = replaced(after, "g3 (50, 60)(10, 10)", "g3 (125, 150)(25, 25)");
    after = replaced(after, "f0 (5000, 100)", "f0 (12500, 250)");
    after = replaced(after, "f1 (100, 100)", "f1 (250, 250)");
    expectRoundTrip(std::make_unique<SetCanvasInterpolatedCommand>(true), after);

    // The round trip above ended undone, so the command is executed once more to get an
    // interpolated project to switch off.
    ASSERT_TRUE(execute(std::make_unique<SetCanvasInterpolatedCommand>(true)));
    const std::string interpolated = describeProject();
    EXPECT_EQ(interpolated, after);
    EXPECT_FALSE(SetCanvasInterpolatedCommand(true).prepare()) << "no change";
    std::string off = replaced(interpolated, "pitch 2.5 interpolated", "pitch 2.5");
    off = replaced(off, "background 2.5", "background 1");
    off = replaced(off, "g3 (125, 150)(25, 25)", "g3 (50, 60)(10, 10)");
    off = replaced(off, "f0 (12500, 250)", "f0 (5000, 100)");
    off = replaced(off, "f1 (250, 250)", "f1 (100, 100)");
    expectRoundTrip(std::make_unique<SetCanvasInterpolatedCommand>(false), off);
}

TEST_F(CanvasPropertyCommandsTest, InterpolationNeedsAFixtureTemplate)
{
    {
        // Fixtures go first, so that none is left referring to a template that has been removed.
        Archive::EditTransaction transaction;
        for (auto fixtures = Archive::ConstArrayIterator::committed(FIXTURE_ARRAY_ID); fixtures.next();)
            Archive::removeObject(FIXTURE_ARRAY_ID, fixtures.object());
        for (auto templates = Archive::ConstArrayIterator::committed(FIXTURE_TEMPLATE_ARRAY_ID); templates.next();)
            Archive::removeObject(FIXTURE_TEMPLATE_ARRAY_ID, templates.object());
        transaction.commit();
    }
    EXPECT_FALSE(SetCanvasInterpolatedCommand(true).prepare());
}

TEST_F(CanvasPropertyCommandsTest, OnlyAFinitePositivePitchThatDiffersIsTaken)
{
    // The first value is the pitch the canvas already has; the others are zero, negative or not
    // finite. A check for "not above zero" alone would let infinity through.
    for (double pitch : {2.5, 0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        SetCanvasPixelPitchCommand command(pitch);
        EXPECT_FALSE(command.prepare()) << pitch;
    }
    // Not interpolated: the effective pitch stays 1, so only the pitch changes.
    expectRoundTrip(std::make_unique<SetCanvasPixelPitchCommand>(5.0),
                    replaced(describeProject(), "pitch 2.5", "pitch 5"));
    // Scale 2 and position (10, 20) replace the defaults so that both show the factor. The pitch
    // going from 2.5 to 5 doubles them to 4 and (20, 40); a position left at (0, 0) would hide a
    // missing rescale.
    editProject([](CanvasProperties &canvas, VideoProperties &, Preset &) {
        canvas.interpolated = true;
        canvas.backgroundScale = 2;
        canvas.backgroundPosition = QPointF(10, 20);
    });
    // Interpolated: the background follows the effective pitch, fixtures and placements stay.
    std::string after = replaced(describeProject(), "pitch 2.5", "pitch 5");
    after = replaced(after, "background 2 (10, 20)", "background 4 (20, 40)");
    expectRoundTrip(std::make_unique<SetCanvasPixelPitchCommand>(5.0), after);
}

TEST_F(CanvasPropertyCommandsTest, FieldCommandsSwapTheirFieldAndRefuseWhatChangesNothing)
{
    struct Case
    {
        // A factory instead of a finished command: each command is created when its row is reached
        // and can then be moved into the round trip.
        std::function<std::unique_ptr<ArchiveCommand>()> make;
        bool accepted;
        std::string from, to;
    };
    // The rows build on the fixture's state, not on each other. Setting HDR to true is refused
    // since the round trip before it ended with HDR on again. The grid spacing is the exception to
    // refusing equal values: 10 is what the canvas has, and the command is still accepted with an
    // unchanged text.
    const Case cases[] = {
        {[] { return std::make_unique<SetCanvasUnitCommand>(CanvasUnit::Millimeters); }, false, "", ""},
        {[] { return std::make_unique<SetCanvasUnitCommand>(CanvasUnit::Pixels); }, false, "", ""},
        {[] { return std::make_unique<SetHdrEnabledCommand>(false); }, true, "hdr 1", "hdr 0"},
        {[] { return std::make_unique<SetHdrEnabledCommand>(true); }, false, "", ""},
        {[] { return std::make_unique<SetCanvasGridColourCommand>(QColor(Qt::red)); }, true, "grid #000000",
         "grid #ff0000"},
        {[] { return std::make_unique<SetCanvasGridColourCommand>(QColor(Qt::black)); }, false, "", ""},
        {[] { return std::make_unique<SetCanvasGridSpacingCommand>(10); }, true, "/10", "/10"},
        {[] { return std::make_unique<SetCanvasBackgroundScaleCommand>(3); }, true, "background 1", "background 3"},
        {[] { return std::make_unique<SetCanvasBackgroundPositionCommand>(QPointF(4, 5)); }, true, "(0, 0) hidden",
         "(4, 5) hidden"},
        {[] { return std::make_unique<SetCanvasBackgroundVisibleCommand>(true); }, true, "hidden", "visible"},
        {[] { return std::make_unique<SetCanvasEditsEnabledCommand>(false); }, true, "edits 1", "edits 0"},
        {[] { return std::make_unique<SetGroupNamesVisibleCommand>(true); }, true, "names 0", "names 1"},
        {[] { return std::make_unique<ClearCanvasBackgroundCommand>(); }, true, "", ""},
        {[] { return std::make_unique<SetCanvasBackgroundCommand>(QByteArray()); }, false, "", ""},
    };
    for (const Case &c : cases) {
        auto command = c.make();
        SCOPED_TRACE(command->text().toStdString());
        if (!c.accepted) {
            EXPECT_FALSE(command->prepare());
            continue;
        }
        expectRoundTrip(std::move(command), replaced(describeProject(), c.from, c.to));
        stack.clear();
    }
    // Millimeters were refused above while the canvas was not interpolated; with the flag set, a
    // physical unit is accepted. Setting the flag directly keeps the rescaling of fixtures out of
    // this check.
    editProject([](CanvasProperties &canvas, VideoProperties &, Preset &) { canvas.interpolated = true; });
    EXPECT_TRUE(SetCanvasUnitCommand(CanvasUnit::Inches).prepare()) << "physical units on an interpolated canvas";
}

TEST_F(CanvasPropertyCommandsTest, AFirstBackgroundIsShownAndAReplacementKeepsTheFlag)
{
    // With no image before, setting one also turns the background visible, and the undo has to
    // take back both.
    std::string first = replaced(describeProject(), "hidden", "visible");
    first = replaced(first, "image ''", "image 'one'");
    expectRoundTrip(std::make_unique<SetCanvasBackgroundCommand>(QByteArray("one")), first);

    ASSERT_TRUE(execute(std::make_unique<SetCanvasBackgroundCommand>(QByteArray("one"))));
    // Hiding the background by hand makes the two cases differ: a replacement that showed the
    // image again, as the first one does, would now break the expected text. Clearing leaves the
    // flag alone too.
    ASSERT_TRUE(execute(std::make_unique<SetCanvasBackgroundVisibleCommand>(false)));
    const std::string hidden = describeProject();
    expectRoundTrip(std::make_unique<SetCanvasBackgroundCommand>(QByteArray("two")),
                    replaced(hidden, "image 'one'", "image 'two'"));
    expectRoundTrip(std::make_unique<ClearCanvasBackgroundCommand>(), replaced(hidden, "image 'one'", "image ''"));
}

TEST_F(CanvasPropertyCommandsTest, ABackgroundFromTheSnapshotReturnsTheSnapshotToIdleOnce)
{
    // The snapshot is taken through its normal steps, a request for an area and then its
    // completion with a picture of the same 4x4 size, so that it holds an image for the command to
    // pick up.
    auto state = std::make_unique<VideoSnapshotState>();
    state->requestArea(QRect(0, 0, 4, 4));
    QImage capture(4, 4, QImage::Format_RGB32);
    capture.fill(Qt::green);
    state->complete(capture, VideoSnapshotState::JpegFormat);
    project().add(MISC_STATE_ARRAY_ID, std::move(state), videoSnapshotStateRef.objectId);

    // Without an argument the command takes its picture from the snapshot. The redo must empty the
    // snapshot and store data in the image object; after the undo only the stored data is checked,
    // not the snapshot.
    ASSERT_TRUE(execute(std::make_unique<SetCanvasBackgroundCommand>()));
    EXPECT_TRUE(Archive::getObject(videoSnapshotStateRef).as<VideoSnapshotState>()->image.isNull());
    EXPECT_FALSE(Archive::getObject(archiveImageDataRef).as<ArchiveImageData>()->data.isEmpty());
    stack.undo();
    EXPECT_TRUE(Archive::getObject(archiveImageDataRef).as<ArchiveImageData>()->data.isEmpty());
}

TEST_F(CanvasPropertyCommandsTest, AFailingStepLeavesTheProjectAsItWas)
{
    using namespace command_test;
    // Rows give a name, a setup, the commands, the expected outcome and an optional check. The
    // capacity row that fails on undo also changes the rate to 60, so the genlock, at 50 like the
    // canvas, is part of what has to be rolled back. The two grid rows run the same drag, once
    // with a failure and once merged into a single step.
    runRows({
        {"capacity with everything dragged along, failing redo",
         {},
         {make<SetCanvasCapacityCommand>(capacityOf(1920, 1080, FrameRate(50, false)))},
         failedRedo()},
        {"capacity, failing undo",
         {},
         {make<SetCanvasCapacityCommand>(capacityOf(1920, 1080, FrameRate(60, false)))},
         failedUndo()},
        {"interpolation, failing redo", {}, {make<SetCanvasInterpolatedCommand>(true)}, failedRedo()},
        {"pitch, failing undo", {}, {make<SetCanvasPixelPitchCommand>(5.0)}, failedUndo()},
        {"background, failing redo", {}, {make<SetCanvasBackgroundCommand>(QByteArray("one"))}, failedRedo()},
        {"a grid drag whose last step fails",
         {},
         {make<SetCanvasGridSpacingCommand>(quint16(11)), make<SetCanvasGridSpacingCommand>(quint16(12))},
         failedRedo()},
        {"grid drag merged",
         {},
         {make<SetCanvasGridSpacingCommand>(quint16(11)), make<SetCanvasGridSpacingCommand>(quint16(12))},
         pushed(1),
         [] { EXPECT_EQ(Archive::getObject(canvasPropertiesRef).as<CanvasProperties>()->gridSpacing, 12); }},
    });
}

TEST_F(CanvasPropertyCommandsTest, AGridSpacingDragIsOneUndoStep)
{
    // Ten commands, from 11 to 20, have to merge into one. The undo must return to 10, the value
    // before the first of them, and not to 19, and the redo must go straight to 20.
    for (quint16 spacing = 11; spacing <= 20; ++spacing)
        ASSERT_TRUE(execute(std::make_unique<SetCanvasGridSpacingCommand>(spacing)));
    EXPECT_EQ(stack.count(), 1);
    EXPECT_EQ(Archive::getObject(canvasPropertiesRef).as<CanvasProperties>()->gridSpacing, 20);
    stack.undo();
    EXPECT_EQ(Archive::getObject(canvasPropertiesRef).as<CanvasProperties>()->gridSpacing, 10);
    stack.redo();
    EXPECT_EQ(Archive::getObject(canvasPropertiesRef).as<CanvasProperties>()->gridSpacing, 20);
}

} // namespace
