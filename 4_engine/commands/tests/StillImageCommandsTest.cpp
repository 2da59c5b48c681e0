/*
 * Exercises the commands that choose the still image, switch the test pattern and set the fallback
 * frame, and checks what each leaves in the committed archive objects. A table of rows covers
 * results, refusals and failures, and a separate test covers an undo made after another output
 * switch came on. The rule behind most rows is that the fallback preview flag in the video mode
 * state gives way to a test pattern, blackout or freeze, while the enabled setting on the fallback
 * frame object is kept independently of it.
 */
#include "commands/StillImageCommands.h"
#include "commands/tests/CommandHarness.h"

#include "zentavo_objects/FallbackFrame.h"
#include "zentavo_objects/ProjectProperties.h"
#include "zentavo_objects/VideoModeState.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <gtest/gtest.h>

#include <memory>

using namespace command_test;

namespace {

// The small project with the three still-image objects: fallback frame 7 disabled, freeze
// button frame 5, pattern Red off.
class StillImageProject : public SmallProject
{
public:
    // Each object is added under its well-known id, since the commands under test and the helpers
    // below look it up by that reference. Fields not set here keep their defaults, and rows with
    // an empty setup depend on the pattern and the fallback being off.
    StillImageProject()
    {
        auto mode = std::make_unique<VideoModeState>();
        mode->stillImage = TestPatternType::Red;
        add(MISC_STATE_ARRAY_ID, std::move(mode), videoModeStateRef.objectId);
        auto fallback = std::make_unique<FallbackFrame>();
        fallback->frame = 7;
        add(MISC_ARRAY_ID, std::move(fallback), fallbackFrameRef.objectId);
        auto properties = std::make_unique<ProjectProperties>();
        properties->freezeButtonFrame = 5u;
        add(MISC_ARRAY_ID, std::move(properties), projectPropertiesRef.objectId);
    }
};

// Fetches the object again on each call, so checks see the latest commit. The static holder keeps
// the object alive after the return; the next call replaces it, so take a new reference after an
// edit instead of keeping an old one.
const VideoModeState &mode()
{
    static Archive::ConstObjectPtr holder;
    holder = Archive::getObject(videoModeStateRef);
    return *holder.as<VideoModeState>();
}

const FallbackFrame &fallback()
{
    static Archive::ConstObjectPtr holder;
    holder = Archive::getObject(fallbackFrameRef);
    return *holder.as<FallbackFrame>();
}

// Changes the state outside the command under test: the undo test relies on this edit not becoming
// the step that undo() reverts.
void editMode(const std::function<void(VideoModeState &)> &change)
{
    commitEdit([&] { change(*Archive::editObject(videoModeStateRef).as<VideoModeState>()); });
}

// The setting and its preview flag live in two objects, so both change in one commit to start from
// a fallback that is enabled and showing.
void enableFallback()
{
    commitEdit([] {
        Archive::editObject(fallbackFrameRef).as<FallbackFrame>()->enabled = true;
        Archive::editObject(videoModeStateRef).as<VideoModeState>()->fallbackFlag = true;
    });
}

} // namespace

class StillImageCommandsTest : public CommandHarnessTest
{
protected:
    std::unique_ptr<object_test::ProjectTestDatabase> makeProject() override
    {
        return std::make_unique<StillImageProject>();
    }
};

TEST_F(StillImageCommandsTest, StatesCompareByKindAndValue)
{
    StillImageState a;
    StillImageState b;
    EXPECT_EQ(a, b);
    a.testPattern = TestPatternType(3);
    // The number is 3 on both sides, but one is a pattern and the other a frame id, so the states
    // must differ.
    b.testPattern = 3u;
    EXPECT_NE(a, b);
    b.testPattern = TestPatternType(3);
    // Frame 0 counts as a value: set on one side only, it makes the states unequal.
    a.freezeButtonFrame = 0u;
    EXPECT_NE(a, b);
    b.freezeButtonFrame = 0u;
    EXPECT_EQ(a, b);
}

TEST_F(StillImageCommandsTest, Commands)
{
    // A row holds its name, setup edit, commands and expected outcome, then optionally a check and
    // the command's text. A command that would change nothing is expected to be refused.
    runRows({
        {"current pattern, flag clear",
         {},
         {make<SetTestPatternType>(StillImageState::Pattern(TestPatternType::Red), false)},
         refused()},
        {"current pattern, flag set switches it on",
         {},
         {make<SetTestPatternType>(StillImageState::Pattern(TestPatternType::Red), true)},
         pushed(),
         [] {
             // The pattern is already Red, so the flag alone makes this a change worth pushing.
             EXPECT_TRUE(mode().testPatternEnabled);
             EXPECT_EQ(fallback().frame, 7u);
         },
         "Set Test Pattern"},
        {"stored frame selected",
         {},
         {make<SetTestPatternType>(StillImageState::Pattern(9u), false)},
         pushed(),
         [] {
             EXPECT_EQ(mode().stillImage, VideoModeState::StillImage(9u));
             EXPECT_FALSE(mode().testPatternEnabled);
         }},
        {"pattern on then off leaves the preview off",
         enableFallback,
         {make<SetTestPatternEnabled>(true), make<SetTestPatternEnabled>(false)},
         pushed(),
         [] {
             // The preview flag starts true, goes false when the pattern comes on, and stays false
             // when it goes off; the fallback's enabled setting stays true throughout.
             EXPECT_FALSE(mode().testPatternEnabled);
             EXPECT_FALSE(mode().fallbackFlag);
             EXPECT_TRUE(fallback().enabled);
         },
         "Set Test Pattern Enabled"},
        {"pattern off unchanged", {}, {make<SetTestPatternEnabled>(false)}, refused()},
        {"fallback enabled under a pattern has no preview",
         [] { editMode([](VideoModeState &m) { m.setMode(true); }); },
         {make<SetFallbackFrameEnabled>(true)},
         pushed(),
         [] {
             EXPECT_TRUE(fallback().enabled);
             EXPECT_FALSE(mode().fallbackFlag);
         },
         "Set fallback frame enabled"},
        {"fallback enabled shows the preview",
         {},
         {make<SetFallbackFrameEnabled>(true)},
         pushed(),
         [] { EXPECT_TRUE(mode().fallbackFlag); }},
        {"new id without enabling changes the id only",
         {},
         {make<SetFallbackFrame>(8u, false)},
         pushed(),
         [] {
             EXPECT_EQ(fallback().frame, 8u);
             EXPECT_FALSE(fallback().enabled);
             EXPECT_FALSE(mode().fallbackFlag);
         },
         "Set Fallback Frame"},
        {"same id refused", {}, {make<SetFallbackFrame>(7u, false)}, refused()},
        {"new id enabled",
         {},
         {make<SetFallbackFrame>(8u, true)},
         pushed(),
         [] {
             EXPECT_TRUE(fallback().enabled);
             EXPECT_TRUE(mode().fallbackFlag);
         }},
        {"another output switch forces the preview off",
         [] { editMode([](VideoModeState &m) { m.blackout = true; }); },
         {make<SetFallbackFrameEnabled>(true)},
         pushed(),
         [] {
             // The request is stored although blackout holds the preview flag at false.
             EXPECT_TRUE(fallback().enabled);
             EXPECT_FALSE(mode().fallbackFlag);
         }},
        {"failing redo", {}, {make<SetFallbackFrame>(8u, true)}, failedRedo()},
        {"failing undo", {}, {make<SetTestPatternEnabled>(true)}, failedUndo()},
    });
}

// An undo made while another switch is on writes the preview as false as well.
TEST_F(StillImageCommandsTest, UndoPassesThePreviewThroughTheSwitchRule)
{
    enableFallback();
    ASSERT_TRUE(mode().fallbackFlag);
    std::unique_ptr<ArchiveCommand> command = std::make_unique<SetTestPatternEnabled>(true);
    ASSERT_TRUE(harness.executor().executeCommand(command));
    EXPECT_TRUE(mode().testPatternEnabled);
    EXPECT_FALSE(mode().fallbackFlag);
    // The flag was true before the command ran, so restoring the old value directly would give
    // true; with freeze now on, undo must leave it false.
    editMode([](VideoModeState &m) { m.freeze = true; });
    harness.stack().undo();
    EXPECT_FALSE(mode().testPatternEnabled);
    EXPECT_FALSE(mode().fallbackFlag);
    EXPECT_EQ(fallback().frame, 7u);
    EXPECT_EQ(Archive::getObject(projectPropertiesRef).as<ProjectProperties>()->freezeButtonFrame, 5u);
}
