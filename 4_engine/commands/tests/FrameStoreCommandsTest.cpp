/*
 * Checks the commands that store, remove, capture, rename and renumber frames, and the snapshot
 * request behind a capture. A capture takes three steps: a request is written to the snapshot
 * state, the image is delivered in a transaction of its own, and the capture command stores the
 * frame and resets the request. A frame has an id, shared by its data and metadata objects, and a
 * number kept in the directory; the helpers translate between the two. The platform definition
 * decides how many frames fit and whether capturing is possible, so tests of storing and capturing
 * set it before their commands run.
 */
#include "commands/FrameStoreCommands.h"
#include "command_helpers/FrameStoreDirectory.h"
#include "command_helpers/VideoSnapshotReset.h"
#include "commands/FrameCaptureRequest.h"
#include "commands/FrameMetadataCommands.h"
#include "commands/UndoHistoryLimit.h"
#include "commands/tests/CommandHarness.h"
#include "commands/tests/FrameStoreProject.h"

#include "platform_definitions/CaskoPlatformDefinition.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "zentavo_objects/FallbackFrame.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/ProjectProperties.h"
#include "zentavo_objects/VideoInputState.h"
#include "zentavo_objects/VideoModeState.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/VideoSnapshotState.h"

#include "archive/Archive.h"
#include "testing/LogCapture.h"

#include <QImage>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

using namespace command_test;

namespace {

using command_test::FrameStoreProject;

// Without a number the store command later picks the lowest free one. With withBytes off the data
// object exists but stays empty, which the store command has to refuse.
FrameImage frame(std::optional<unsigned int> number = std::nullopt, bool withBytes = true)
{
    auto metadata = std::make_unique<FrameImageMetadata>();
    metadata->name = QStringLiteral("frame");
    auto data = std::make_unique<FrameImageData>();
    if (withBytes) {
        data->compressedImageData = *compressFrameImage(QByteArray(64, 'x'));
        data->originalSize = 64;
    }
    return FrameImage(std::move(metadata), std::move(data), number);
}

std::vector<FrameImage> frames(const std::vector<std::optional<unsigned int>> &numbers, bool withBytes = true)
{
    std::vector<FrameImage> result;
    for (const auto &number : numbers)
        result.push_back(frame(number, withBytes));
    return result;
}

CommandFactory storeFrames(std::vector<std::optional<unsigned int>> numbers, bool withBytes = true)
{
    // Captures the numbers and not the images: a store command takes its images over, so a new set
    // has to be built for each command made.
    return [=](const InjectedFailure *failure) -> std::unique_ptr<ArchiveCommand> {
        if (failure)
            return std::make_unique<FailingCommand<StoreFramesCommand>>(failure, frames(numbers, withBytes));
        return std::make_unique<StoreFramesCommand>(frames(numbers, withBytes));
    };
}

// The two answers stand in for questions: first whether the fallback frame may go, then whether
// the freeze button's frame may go. Both default to yes, so rows about other things are not held
// up.
CommandFactory removeFrame(unsigned int id, bool confirmFallback = true, bool confirmFreeze = true)
{
    return make<RemoveStoredFrameCommand>(id, std::function<bool()>([=] { return confirmFallback; }),
                                          std::function<bool()>([=] { return confirmFreeze; }));
}

// Commits frames at the numbers (frame ids from 0 up, as the arrays give them).
void storeCommitted(const std::vector<unsigned int> &numbers)
{
    commitEdit([&] {
        Archive::ObjectPtr holder;
        // The holder keeps the object behind this reference alive, so it has to outlive the use of
        // the directory.
        FrameStoreDirectory &directory = editedFrameStoreDirectory(holder);
        for (unsigned int number : numbers) {
            FrameImage image = frame();
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            // The data goes in first because addObject fills in the id; the directory then files
            // the metadata under the same id with the wanted number. In an empty store {1, 3}
            // gives ids 0 and 1 with numbers 1 and 3.
            Archive::addObject(FRAME_STORE_DATA_ARRAY_ID, id, Archive::ObjectPtr(std::move(image.data)));
            directory.addAs(Archive::ObjectPtr(std::move(image.metadata)), id, Archive::CURRENT_DATABASE, number);
        }
    });
}

const FrameStoreDirectory &directory()
{
    // Static, so the object stays alive after the return. A later call refills the holder, so
    // callers should take a value out and not keep the reference.
    static Archive::ConstObjectPtr holder;
    return *committedFrameStoreDirectory(holder);
}

// Empty when the id has no number, which the removal rows take as the sign that a frame is gone.
std::optional<double> numberOf(unsigned int id)
{
    return directory().numberOf(id);
}

const VideoSnapshotState &snapshot()
{
    static Archive::ConstObjectPtr holder;
    // Fetched anew on each call, so the result shows the latest committed state. This also lets
    // the object from the call before go, which is why tests copy a counter such as value before
    // they run a command.
    holder = Archive::getObject(videoSnapshotStateRef);
    return *holder.as<VideoSnapshotState>();
}

const VideoModeState &videoMode()
{
    static Archive::ConstObjectPtr holder;
    holder = Archive::getObject(videoModeStateRef);
    return *holder.as<VideoModeState>();
}

} // namespace

// Rows run with the Varro platform, which holds 12 frames, unless a test puts another one into the
// platform member. Tests that drive the executor themselves go past runRows and set the platform
// on it by hand where they need one.
class FrameStoreCommandsTest : public CommandHarnessTest
{
protected:
    std::unique_ptr<object_test::ProjectTestDatabase> makeProject() override
    {
        return std::make_unique<FrameStoreProject>();
    }
    // A hook that hands over the current platform, so a change made between two tables takes
    // effect in the second one.
    void beforeCommands() override { harness.executor().setPlatformDefinition(platform); }
    void TearDown() override
    {
        // Some tests install a clock that refers to a local time variable. Left in place, it would
        // read a dead variable in a later test, so it is taken out here.
        ZentavoOperations::setSnapshotRequestClock({});
        CommandHarnessTest::TearDown();
    }

    std::shared_ptr<PlatformDefinition> platform = std::make_shared<VarroPlatformDefinition>();
};

// Numbers from 1 to 50 are accepted if they are free and named once in the command. The frames of
// one command are accepted or refused together.
TEST_F(FrameStoreCommandsTest, Store)
{
    runRows({
        {"lowest free numbers, shared ids",
         [] {
             storeCommitted({1, 3});
         },
         {storeFrames({{}, {}})},
         pushed(),
         [] {
             // Ids 0 and 1 and numbers 1 and 3 are taken. The new frames get ids 2 and 3 and fill
             // the numbers from below: 2 lies in the gap, and the next free one after 3 is 4.
             EXPECT_EQ(numberOf(2), 2.0);
             EXPECT_EQ(numberOf(3), 4.0);
             // The data has to sit under the same ids as the numbers, or a number would lead to no
             // image.
             EXPECT_TRUE(Archive::getObject(FRAME_STORE_DATA_ARRAY_ID, 2));
             EXPECT_TRUE(Archive::getObject(FRAME_STORE_DATA_ARRAY_ID, 3));
         },
         "Add frames to Frame Store"},
        {"number 0 refused", {}, {storeFrames({0u})}, refused()},
        {"number 51 refused", {}, {storeFrames({51u})}, refused()},
        {"number 50 accepted", {}, {storeFrames({50u})}, pushed(), [] { EXPECT_EQ(numberOf(0), 50.0); }},
        {"taken number refused", [] { storeCommitted({4}); }, {storeFrames({4u})}, refused()},
        {"one number asked twice refused", {}, {storeFrames({5u, 5u})}, refused()},
        {"frame without bytes refused", {}, {storeFrames({{}}, false)}, refused()},
        {"two into 11 of 12 refused",
         [] {
             // 11 + 2 = 13 is one more than the platform's 12.
             storeCommitted({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
         },
         {storeFrames({{}, {}})},
         refused()},
        {"one into 11 of 12 accepted",
         [] {
             // 11 + 1 = 12 just fits. Ids count from 0, so the twelfth frame has id 11 and number
             // 12.
             storeCommitted({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
         },
         {storeFrames({{}})},
         pushed(),
         [] { EXPECT_EQ(numberOf(11), 12.0); }},
        {"failing redo", {}, {storeFrames({{}})}, failedRedo()},
        {"failing undo", {}, {storeFrames({{}})}, failedUndo()},
    });
}

TEST_F(FrameStoreCommandsTest, StoreRefusedWithoutRoomOrPlatform)
{
    // This platform allows a single frame: the first is accepted, a second one refused.
    platform = std::make_shared<CaskoPlatformDefinition>();
    runRows({
        {"one allowed, one stored", [] { storeCommitted({1}); }, {storeFrames({{}})}, refused()},
        {"one allowed, none stored", {}, {storeFrames({{}})}, pushed()},
    });
    // Without a platform no limit is known, and storing is refused instead of being left
    // unlimited.
    platform = nullptr;
    runRow({"no platform", {}, {storeFrames({{}})}, refused()});
}

TEST_F(FrameStoreCommandsTest, RepeatedUndoAndRedoKeepIdsAndNumbers)
{
    storeCommitted({1, 3});
    harness.executor().setPlatformDefinition(platform);
    // With 1 and 3 taken, the frame without a number gets 2 and the other one the 7 it asks for.
    std::unique_ptr<ArchiveCommand> command = std::make_unique<StoreFramesCommand>(frames({{}, 7u}));
    // Taken before the call, because the undo stack takes the command over. The raw pointer stays
    // good while the stack keeps the command.
    auto *store = static_cast<StoreFramesCommand *>(command.get());
    ASSERT_TRUE(harness.executor().executeCommand(command));
    const std::vector<unsigned int> ids = store->frameIds();
    const std::vector<double> numbers = store->numbers();
    EXPECT_EQ(numbers, (std::vector<double>{2, 7}));
    // Several rounds, since a redo that asks for new ids could still look right the first time.
    // Other history entries name frames by id, so the ids must not drift.
    for (int i = 0; i < 3; ++i) {
        harness.stack().undo();
        // The two committed frames stay. Both the data and the metadata of the stored ones have to
        // go, or one half would be left behind without the other.
        EXPECT_EQ(Archive::objectCount(FRAME_STORE_DATA_ARRAY_ID), 2u);
        EXPECT_EQ(Archive::objectCount(FRAME_STORE_METADATA_ARRAY_ID), 2u);
        harness.stack().redo();
        EXPECT_EQ(store->frameIds(), ids);
        for (size_t k = 0; k < ids.size(); ++k)
            EXPECT_EQ(numberOf(ids[k]), numbers[k]);
    }
}

TEST_F(FrameStoreCommandsTest, Remove)
{
    // Frames are named by id here, not by number: of the frames numbered 1 and 2, id 1 is the one
    // with number 2. The video mode is pointed at it, so its removal touches the picture being
    // shown.
    const auto showFrame1 = [] {
        storeCommitted({1, 2});
        commitEdit([] {
            auto *m = Archive::editObject(videoModeStateRef).as<VideoModeState>();
            m->setMode(true);
            // The u selects the frame id; a still image can also hold a TestPatternType.
            m->stillImage = 1u;
        });
    };
    const auto fallbackFrame1 = [] {
        storeCommitted({1, 2});
        commitEdit([] {
            auto *fallback = Archive::editObject(fallbackFrameRef).as<FallbackFrame>();
            fallback->enabled = true;
            fallback->frame = 1;
        });
    };
    const auto freezeFrame1 = [] {
        storeCommitted({1, 2});
        commitEdit([] { Archive::editObject(projectPropertiesRef).as<ProjectProperties>()->freezeButtonFrame = 1u; });
    };
    // In the rows about the fallback and freeze frames, the other question gets the opposite
    // answer. A command that asked the wrong one would then be pushed where a refusal is expected,
    // or the reverse.
    runRows({
        {"plain frame",
         [] {
             storeCommitted({1, 2});
         },
         {removeFrame(1)},
         pushed(),
         [] {
             // Id 1 loses both its number and its data, while frame 0 keeps number 1.
             EXPECT_FALSE(numberOf(1));
             EXPECT_FALSE(Archive::getObject(FRAME_STORE_DATA_ARRAY_ID, 1));
             EXPECT_EQ(numberOf(0), 1.0);
         },
         "Remove Frame From Frame Store"},
        {"test pattern frame",
         showFrame1,
         {removeFrame(1)},
         pushed(),
         [] {
             // The test pattern cannot go on showing a frame that is gone, so it is switched off
             // and its still image goes back to a pattern type.
             EXPECT_FALSE(videoMode().testPatternEnabled);
             EXPECT_EQ(videoMode().stillImage, VideoModeState::StillImage(TestPatternType(22)));
         }},
        {"fallback frame confirmed",
         fallbackFrame1,
         {removeFrame(1, true, false)},
         pushed(),
         [] {
             // The fallback is switched off as well as cleared, or it would stay enabled with no
             // frame to show.
             const auto fallback = Archive::getObject(fallbackFrameRef);
             EXPECT_FALSE(fallback.as<FallbackFrame>()->enabled);
             EXPECT_EQ(fallback.as<FallbackFrame>()->frame, Archive::INVALID_OBJECT);
         }},
        {"fallback frame declined", fallbackFrame1, {removeFrame(1, false, true)}, refused()},
        {"freeze frame declined", freezeFrame1, {removeFrame(1, true, false)}, refused()},
        {"freeze frame confirmed",
         freezeFrame1,
         {removeFrame(1, false, true)},
         pushed(),
         [] { EXPECT_FALSE(Archive::getObject(projectPropertiesRef).as<ProjectProperties>()->freezeButtonFrame); }},
        {"frame without data", [] { storeCommitted({1}); }, {removeFrame(5)}, refused()},
        {"failing redo", showFrame1, {removeFrame(1)}, failedRedo()},
        {"failing undo", showFrame1, {removeFrame(1)}, failedUndo()},
    });
}

TEST_F(FrameStoreCommandsTest, UndoOfARemovalShowsTheFrameAgain)
{
    storeCommitted({1, 2});
    commitEdit([] {
        auto *m = Archive::editObject(videoModeStateRef).as<VideoModeState>();
        m->setMode(true);
        m->stillImage = 1u;
    });
    std::unique_ptr<ArchiveCommand> command = std::make_unique<RemoveStoredFrameCommand>(
        1, [] { return true; }, [] { return true; });
    ASSERT_TRUE(harness.executor().executeCommand(command));
    // The removal also changed the video mode, so one undo has to restore three things together:
    // the enabled flag, the still image and the frame with its number 2.
    harness.stack().undo();
    EXPECT_TRUE(videoMode().testPatternEnabled);
    EXPECT_EQ(videoMode().stillImage, VideoModeState::StillImage(1u));
    EXPECT_EQ(numberOf(1), 2.0);
}

// The video engine's part: the image and the captured mark, in a transaction of its own.
static void engineDeliversImage()
{
    commitEdit([] {
        Archive::editObject(videoSnapshotStateRef)
            .as<VideoSnapshotState>()
            ->complete(QImage(4, 4, QImage::Format_RGB32), VideoSnapshotState::JpegFormat);
    });
}

TEST_F(FrameStoreCommandsTest, CaptureCycle)
{
    using namespace ZentavoOperations;
    harness.executor().setPlatformDefinition(platform);
    ASSERT_TRUE(canCaptureVideoSnapshot(std::nullopt));
    ASSERT_TRUE(captureVideoSnapshotForFrame(SnapshotSource::FrameStorePanel, 3u));
    // The request carries the wanted number in targetValue and the source that asked in
    // targetByte, next to the area to be captured.
    EXPECT_EQ(snapshot().request, VideoSnapshotState::AreaWithTarget);
    EXPECT_EQ(snapshot().firstArea, QRect(16, 8, 1920, 1080));
    EXPECT_EQ(snapshot().targetValue, 3);
    EXPECT_EQ(snapshot().targetByte, quint8(SnapshotSource::FrameStorePanel));
    // A text of the project's state, taken to show that the refused second request changes
    // nothing.
    const std::string pending = snapshotProject();
    EXPECT_FALSE(captureVideoSnapshotForFrame(SnapshotSource::RemoteControl, std::nullopt));
    EXPECT_EQ(snapshotProject(), pending);

    engineDeliversImage();
    // Copied now, since the capture below raises the counter by one.
    const quint32 counted = snapshot().value;
    std::unique_ptr<QUndoCommand> capture = std::make_unique<CaptureFrameCommand>(frame(3u));
    ASSERT_TRUE(executeCommandAndDispose(std::move(capture)));
    EXPECT_EQ(snapshot().request, VideoSnapshotState::NoRequest);
    EXPECT_TRUE(snapshot().image.isNull());
    EXPECT_EQ(snapshot().value, counted + 1);
    EXPECT_EQ(numberOf(0), 3.0);
    // Undo and redo of the capture do not count again: the value is still counted + 1 after both.
    harness.stack().undo();
    harness.stack().redo();
    EXPECT_EQ(snapshot().value, counted + 1);
    // Accepted, which shows that the capture freed the snapshot state for another request.
    EXPECT_TRUE(captureVideoSnapshotForFrame(SnapshotSource::FrameStorePanel, std::nullopt));
}

TEST_F(FrameStoreCommandsTest, AWideInputAtAHighXKeepsItsRightEdge)
{
    harness.executor().setPlatformDefinition(platform);
    commitEdit([] {
        auto *preset = Archive::editObject(editPresetRef).as<Preset>();
        // QRect::right() is x + width - 1, so the edge lies at 30000 + 8000 - 1 = 37999. This is
        // above 32767, the top of a signed 16 bit number, and would be damaged on its way through
        // one.
        preset->videoInputPreset(Hdmi)->window = {30000, 0, 8000, 100};
    });
    ASSERT_TRUE(ZentavoOperations::captureVideoSnapshotForFrame(SnapshotSource::RemoteControl, std::nullopt));
    EXPECT_EQ(snapshot().firstArea.right(), 37999);
}

TEST_F(FrameStoreCommandsTest, AStaleRequestIsResetBeforeANewOne)
{
    using namespace ZentavoOperations;
    auto time = std::chrono::steady_clock::time_point();
    // The lambda reads time by reference, so adding to the variable moves the clock for the code
    // under test without any waiting.
    setSnapshotRequestClock([&] { return time; });
    harness.executor().setPlatformDefinition(platform);
    ASSERT_TRUE(captureVideoSnapshotForFrame(SnapshotSource::FrameStorePanel, 1u));
    // At 4999 ms the first request still blocks. One more millisecond makes 5000 and it counts as
    // stale, so the limit itself is included.
    time += std::chrono::milliseconds(4999);
    EXPECT_FALSE(captureVideoSnapshotForFrame(SnapshotSource::FrameStorePanel, 2u));
    time += std::chrono::milliseconds(1);
    const quint32 counted = snapshot().value;
    ASSERT_TRUE(captureVideoSnapshotForFrame(SnapshotSource::FrameStorePanel, 2u));
    EXPECT_EQ(snapshot().targetValue, 2);
    // Giving up a stale request leaves the counter alone, unlike a finished capture, which raises
    // it by one.
    EXPECT_EQ(snapshot().value, counted);
}

// A request found pending that this process did not write (one saved with the project) is
// reset once it has stayed pending for the same time.
TEST_F(FrameStoreCommandsTest, AForeignPendingRequestTimesOutAsWell)
{
    using namespace ZentavoOperations;
    auto time = std::chrono::steady_clock::time_point();
    setSnapshotRequestClock([&] { return time; });
    harness.executor().setPlatformDefinition(platform);
    // Written past captureVideoSnapshotForFrame, so that function has no time of writing for it.
    commitEdit(
        [] { Archive::editObject(videoSnapshotStateRef).as<VideoSnapshotState>()->requestArea(QRect(0, 0, 8, 8)); });
    // This refused attempt is the first to see the request, and the waiting time runs from here.
    // Without it the jump of the clock below would have no starting point.
    EXPECT_FALSE(captureVideoSnapshotForFrame(SnapshotSource::FrameStorePanel, std::nullopt));
    time += StaleSnapshotRequestAge;
    EXPECT_TRUE(captureVideoSnapshotForFrame(SnapshotSource::FrameStorePanel, std::nullopt));
}

TEST_F(FrameStoreCommandsTest, CaptureQueries)
{
    using namespace ZentavoOperations;
    // The restrictions are the features that low latency takes away; lowLatency and forced are the
    // two project settings that bring low latency about.
    struct Case
    {
        const char *name;
        quint64 restrictions;
        bool lowLatency;
        bool forced;
        bool expected;
    };
    // Either setting alone blocks capturing on a platform that restricts it. Without the
    // restriction both may be on.
    const Case cases[] = {
        {"restricted, off", PlatformFeature::FrameCapture, false, false, true},
        {"restricted, low latency", PlatformFeature::FrameCapture, true, false, false},
        {"restricted, forced", PlatformFeature::FrameCapture, false, true, false},
        {"unrestricted, low latency", 0, true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto definition = std::make_shared<VarroPlatformDefinition>();
        // Set explicitly, so that a refusal in this loop comes from the low latency settings and
        // not from a missing feature.
        definition->features |= PlatformFeature::FrameCapture;
        definition->lowLatencyRestrictions = c.restrictions;
        harness.executor().setPlatformDefinition(definition);
        commitEdit([&] {
            auto *video = Archive::editObject(videoPropertiesRef).as<VideoProperties>();
            video->lowLatencyEnabled = c.lowLatency;
            video->lowLatencyRequired = c.forced;
        });
        EXPECT_EQ(canCaptureVideoSnapshot(std::nullopt), c.expected);
    }
    // Both settings go off again, so that they play no part in the results below.
    commitEdit([&] {
        auto *video = Archive::editObject(videoPropertiesRef).as<VideoProperties>();
        video->lowLatencyEnabled = video->lowLatencyRequired = false;
    });

    storeCommitted({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    EXPECT_TRUE(isFrameStoreFull());
    // With 12 of 12 places used, a capture without a number and one for the free number 13 would
    // both need a thirteenth place. Number 12 is held already, so a capture for it replaces a
    // frame and is allowed.
    EXPECT_FALSE(canCaptureVideoSnapshot(std::nullopt));
    EXPECT_FALSE(canCaptureVideoSnapshot(13u));
    EXPECT_TRUE(canCaptureVideoSnapshot(12u));

    auto unsupported = std::make_shared<VarroPlatformDefinition>();
    // Clears one bit and leaves the platform's other features, so the refusal of number 12,
    // accepted just above, is down to this feature.
    unsupported->features &= ~PlatformFeature::FrameCapture;
    harness.executor().setPlatformDefinition(unsupported);
    EXPECT_FALSE(isFrameCaptureSupported());
    EXPECT_FALSE(canCaptureVideoSnapshot(12u));
    harness.executor().setPlatformDefinition(nullptr);
    // Without a platform the store counts as full, in line with the refusal to store in that
    // state.
    EXPECT_TRUE(isFrameStoreFull());
    EXPECT_FALSE(isFrameCaptureSupported());
    EXPECT_FALSE(canCaptureVideoSnapshot(12u));
}

TEST_F(FrameStoreCommandsTest, NoSignalNoCapture)
{
    harness.executor().setPlatformDefinition(platform);
    // This input has no signal in the test project, so switching to it is enough to rule a capture
    // out.
    commitEdit([] { Archive::editObject(editPresetRef).as<Preset>()->setVideoInput({VideoInputKey::Dvi, 0}); });
    EXPECT_FALSE(ZentavoOperations::hasCurrentInputSignal());
    EXPECT_FALSE(ZentavoOperations::canCaptureVideoSnapshot(std::nullopt));
}

TEST_F(FrameStoreCommandsTest, SnapshotResetOnlyInsideATransaction)
{
    using ZentavoOperations::resetVideoSnapshot;
    // Called outside a transaction, where the project cannot be edited, so the reset reports
    // false.
    EXPECT_FALSE(resetVideoSnapshot(true));
    const quint32 before = snapshot().value;
    // The argument says whether the reset is counted: two calls with true and one with false raise
    // the value by 2, not 3.
    commitEdit([] { EXPECT_TRUE(resetVideoSnapshot(true)); });
    commitEdit([] { EXPECT_TRUE(resetVideoSnapshot(true)); });
    commitEdit([] { EXPECT_TRUE(resetVideoSnapshot(false)); });
    EXPECT_EQ(snapshot().value, before + 2);
    // Comes last because it takes the state object out of the project. The reset then has nothing
    // to work on and reports false even inside a transaction.
    commitEdit([] { Archive::removeObject(videoSnapshotStateRef.arrayId, Archive::getObject(videoSnapshotStateRef)); });
    commitEdit([] { EXPECT_FALSE(resetVideoSnapshot(true)); });
}

TEST_F(FrameStoreCommandsTest, DirectoryRenumber)
{
    storeCommitted({1, 3});
    commitEdit([] {
        Archive::ObjectPtr holder;
        FrameStoreDirectory &edited = editedFrameStoreDirectory(holder);
        // renumber() takes the old and the new number, not ids. Number 2 is not in use and number
        // 3 is already taken, so both calls throw. They have to leave the directory usable,
        // because the valid call follows in the same transaction.
        EXPECT_THROW(edited.renumber(2, 5, Archive::CURRENT_DATABASE), Archive::archive_exception);
        EXPECT_THROW(edited.renumber(1, 3, Archive::CURRENT_DATABASE), Archive::archive_exception);
        edited.renumber(1, 9, Archive::CURRENT_DATABASE);
    });
    // Checked in both directions: id 0 now has number 9, number 9 leads to id 0, and number 1
    // leads nowhere.
    EXPECT_EQ(numberOf(0), 9.0);
    EXPECT_EQ(directory().objectIdOf(9), 0u);
    EXPECT_EQ(directory().objectIdOf(1), Archive::INVALID_OBJECT);
}

namespace {

const FrameImageMetadata &metadataOf(unsigned int id)
{
    // One holder serves all ids, so two results cannot be kept side by side: the second call lets
    // the first object go.
    static Archive::ConstObjectPtr holder;
    holder = Archive::getObject(FRAME_STORE_METADATA_ARRAY_ID, id);
    return *holder.as<FrameImageMetadata>();
}

// Changes metadata in a transaction without a command, to set up states such as custom primaries
// or a capture number as the name.
void editMetadata(unsigned int id, const std::function<void(FrameImageMetadata &)> &change)
{
    commitEdit([&] { change(*Archive::editObject(FRAME_STORE_METADATA_ARRAY_ID, id).as<FrameImageMetadata>()); });
}

} // namespace

TEST_F(FrameStoreCommandsTest, FrameMetadata)
{
    // Gives ids 0 and 1 the numbers 1 and 3, so 9 is free and 3 is taken in the renumbering rows.
    const auto twoFrames = [] { storeCommitted({1, 3}); };
    const auto customPrimaries = [] {
        storeCommitted({1});
        editMetadata(0, [](FrameImageMetadata &m) {
            // The custom red point is there to be replaced: a command that left it in place would
            // fail the comparison with plain Rec2020 targets.
            m.colourTargets.setPrimaryMode(Spectrel::TargetColour::Red, Spectrel::RgbTargets::Custom);
            m.colourTargets.setPoint(Spectrel::TargetColour::Red, QPointF(0.6, 0.3));
        });
    };
    // A null QString is refused as a name, but an empty one is accepted. Setting alpha to the
    // value it already has still makes an entry. An absent frame shows up at two different points:
    // the format command for id 7 is refused, while renumbering id 8 gets as far as its redo and
    // fails there.
    runRows({
        {"rename",
         twoFrames,
         {make<SetFrameNameCommand>(0u, QStringLiteral("Logo"))},
         pushed(),
         [] { EXPECT_EQ(metadataOf(0).name, FrameImageMetadata::Name(QStringLiteral("Logo"))); },
         "Rename Frame"},
        {"empty name accepted", twoFrames, {make<SetFrameNameCommand>(0u, QStringLiteral(""))}, pushed()},
        {"null name refused", twoFrames, {make<SetFrameNameCommand>(0u, QString())}, refused()},
        {"missing frame refused", twoFrames, {make<SetFrameHdrFormat>(7u, HdrFormat::Pq)}, refused()},
        {"hdr format",
         twoFrames,
         {make<SetFrameHdrFormat>(0u, HdrFormat::Pq)},
         pushed(),
         [] { EXPECT_EQ(metadataOf(0).format, quint32(HdrFormat::Pq)); },
         "Set Frame Format"},
        {"scaling",
         twoFrames,
         {make<SetFrameScalingMode>(0u, Vortan::ScaleMode::Stretch)},
         pushed(),
         [] { EXPECT_EQ(metadataOf(0).scalingMode, quint8(Vortan::ScaleMode::Stretch)); },
         "Set Frame Scaling Mode"},
        {"alpha",
         twoFrames,
         {make<SetFrameEnableAlpha>(0u, false)},
         pushed(),
         [] { EXPECT_FALSE(metadataOf(0).formatFlag); },
         "Set Frame Enable Alpha"},
        {"same alpha pushed", twoFrames, {make<SetFrameEnableAlpha>(0u, true)}, pushed()},
        {"pq override",
         twoFrames,
         {make<SetFramePqOverrideMaxCll>(0u, true)},
         pushed(),
         [] { EXPECT_TRUE(metadataOf(0).pqMaxCllOverride); },
         "Set Frame PQ Override Max CLL"},
        {"pq max cll",
         twoFrames,
         {make<SetFramePqMaxCll>(0u, 4000)},
         pushed(),
         [] { EXPECT_EQ(metadataOf(0).pqMaxCll, 4000); },
         "Set Frame PQ Max CLL"},
        {"native",
         twoFrames,
         {make<SetFrameUseNativeColourSpace>(0u, false)},
         pushed(),
         [] { EXPECT_FALSE(metadataOf(0).nativeFlag); },
         "Set Frame To Use Native Colour Space"},
        {"colour space replaces custom primaries",
         customPrimaries,
         {make<SetFrameColourSpace>(0u, Spectrel::RgbTargets::Rec2020)},
         pushed(),
         [] {
             // Built from fresh targets, so any rest of the custom point would show. The
             // comparison is fuzzy because the colour coordinates are floating point numbers.
             Spectrel::Targets expected;
             expected.setGamut(Spectrel::RgbTargets::Rec2020);
             EXPECT_TRUE(metadataOf(0).colourTargets.fuzzyEquals(expected));
         },
         "Set Frame Colour Space"},
        {"renumber to a free number",
         twoFrames,
         {make<SetFrameUserNumber>(0u, 9.0)},
         pushed(),
         [] {
             EXPECT_EQ(numberOf(0), 9.0);
             EXPECT_EQ(directory().objectIdOf(9), 0u);
             EXPECT_EQ(directory().objectIdOf(1), Archive::INVALID_OBJECT);
         },
         "Set Frame User Number"},
        {"renumber to a taken number", twoFrames, {make<SetFrameUserNumber>(0u, 3.0)}, refused()},
        {"renumber to no number",
         twoFrames,
         {make<SetFrameUserNumber>(0u, std::numeric_limits<double>::infinity())},
         refused()},
        {"renumber to NaN",
         twoFrames,
         {make<SetFrameUserNumber>(0u, std::numeric_limits<double>::quiet_NaN())},
         refused()},
        {"renumber of a frame without a number fails its redo",
         twoFrames,
         {make<SetFrameUserNumber>(8u, 9.0)},
         failedRedo()},
        {"failing undo", twoFrames, {make<SetFramePqMaxCll>(0u, 10)}, failedUndo()},
    });
}

TEST_F(FrameStoreCommandsTest, UndoOfARenameBringsTheCaptureNumberBack)
{
    storeCommitted({1});
    // A name holds either a text or a number. Undo has to put back the number itself, not a text
    // made from it.
    editMetadata(0, [](FrameImageMetadata &m) { m.name = quint32(4); });
    std::unique_ptr<ArchiveCommand> command = std::make_unique<SetFrameNameCommand>(0, QStringLiteral("Stage"));
    ASSERT_TRUE(harness.executor().executeCommand(command));
    harness.stack().undo();
    EXPECT_EQ(metadataOf(0).name, FrameImageMetadata::Name(quint32(4)));
    harness.stack().redo();
    EXPECT_EQ(metadataOf(0).name, FrameImageMetadata::Name(QStringLiteral("Stage")));
}

// The snapshot handler's order on a full store: a capture without a held number is refused and
// leaves the captured image waiting; with a held number, the removal makes room for it.
TEST_F(FrameStoreCommandsTest, CaptureIntoAFullStore)
{
    harness.executor().setPlatformDefinition(platform);
    storeCommitted({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    // Accepted although the store is full, because number 5 is held and its frame is to be
    // replaced.
    ASSERT_TRUE(ZentavoOperations::captureVideoSnapshotForFrame(SnapshotSource::FrameStorePanel, 5u));
    engineDeliversImage();
    EXPECT_FALSE(executeCommandAndDispose(std::make_unique<CaptureFrameCommand>(frame())));
    EXPECT_EQ(snapshot().request, VideoSnapshotState::AreaWithTarget);

    // Read before the removal, since number 5 no longer leads to this id afterwards.
    const Archive::ObjectId held = directory().objectIdOf(5);
    EXPECT_TRUE(executeCommandAndDispose(std::make_unique<RemoveStoredFrameCommand>(
        held, [] { return true; }, [] { return true; })));
    EXPECT_TRUE(executeCommandAndDispose(std::make_unique<CaptureFrameCommand>(frame(5u))));
    EXPECT_EQ(snapshot().request, VideoSnapshotState::NoRequest);
    // 12 - 1 + 1: the removal made the room that the capture needed.
    EXPECT_EQ(Archive::objectCount(FRAME_STORE_DATA_ARRAY_ID), 12u);
    EXPECT_NE(directory().objectIdOf(5), Archive::INVALID_OBJECT);
    // The first undo takes the captured frame out, the second brings the removed one back under
    // the id it had.
    harness.stack().undo();
    harness.stack().undo();
    EXPECT_EQ(directory().objectIdOf(5), held);
}

TEST_F(FrameStoreCommandsTest, HeldBytesAreTheFramesOutOfTheProject)
{
    harness.executor().setPlatformDefinition(platform);
    // The compressed size, since this is what a command keeps, and not the 64 bytes before
    // compression.
    const quint64 frameBytes = quint64(frame().data->compressedImageData.size());
    storeCommitted({1});
    // Driven by hand through prepare, redo and undo, without the undo stack, so that heldBytes()
    // can be read between the steps.
    RemoveStoredFrameCommand removal(
        directory().objectIdOf(1), [] { return true; }, [] { return true; });
    ASSERT_TRUE(removal.prepare());
    // Before the redo the project still has the frame, so the command must not count it as its
    // own.
    EXPECT_EQ(removal.heldBytes(), 0u);
    removal.redo();
    EXPECT_EQ(removal.heldBytes(), frameBytes) << "the removed frame lives only in the command";
    removal.undo();
    EXPECT_EQ(removal.heldBytes(), 0u);

    StoreFramesCommand store(frames({{}, {}}));
    ASSERT_TRUE(store.prepare());
    // A store command is the mirror image of a removal: it holds its frames while they are out of
    // the project, which is before the first redo and again after an undo.
    EXPECT_EQ(store.heldBytes(), 2 * frameBytes) << "frames not yet handed over";
    store.redo();
    EXPECT_EQ(store.heldBytes(), 0u);
    store.undo();
    EXPECT_EQ(store.heldBytes(), 2 * frameBytes);
}

TEST_F(FrameStoreCommandsTest, CaptureAndReplaceCyclesKeepTheHistoryWithinItsByteLimit)
{
    using namespace ZentavoOperations;
    harness.executor().setPlatformDefinition(platform);
    storeCommitted({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    const quint64 frameBytes = quint64(frame().data->compressedImageData.size());
    // Replacing a frame makes two entries: a removal, which holds the old frame's bytes, and a
    // capture, which holds none once it has run. With room for three frames, the fourth removal
    // has to push the oldest one out.
    const quint64 limit = 3 * frameBytes;
    harness.executor().setHistoryByteLimit(limit);
    testing_support::LogCapture log;
    for (unsigned int cycle = 0; cycle < 30; ++cycle) {
        // Runs through the numbers 1 to 12 and begins again: cycle 11 gives 12 and cycle 12 gives
        // 1.
        const unsigned int number = cycle % 12 + 1;
        // The id is looked up while the frame is still there, and the removal makes room for the
        // new one. The capture at the end resets the request, so the next cycle can make its own.
        ASSERT_TRUE(executeCommandAndDispose(std::make_unique<RemoveStoredFrameCommand>(
            directory().objectIdOf(number), [] { return true; }, [] { return true; })));
        ASSERT_TRUE(captureVideoSnapshotForFrame(SnapshotSource::FrameStorePanel, number));
        engineDeliversImage();
        ASSERT_TRUE(executeCommandAndDispose(std::make_unique<CaptureFrameCommand>(frame(number))));
        // Checked in every cycle, because the limit has to hold all along and not just at the end.
        ASSERT_LE(undoHistoryBytes(harness.stack()), limit) << "cycle " << cycle;
    }
    // Removals R and captures C alternate. Once the oldest removal is dropped, C R C R C R C
    // remains: 7 entries, three of them holding a frame.
    EXPECT_LE(harness.stack().count(), 7) << "three replaced frames and the captures around them";
    size_t dropLines = 0;
    for (const std::string &line : log.lines())
        dropLines += line.find("Undo history over its limit") != std::string::npos;
    // 30 cycles less the first 3, which fit within the limit, make 27.
    EXPECT_EQ(dropLines, 27u) << "one line for each drop, from the fourth cycle on";

    // Undoing every entry kept goes back to the state after the newest dropped one: when that was
    // a removal, its frame stays out.
    const bool oldestIsCapture = dynamic_cast<const CaptureFrameCommand *>(harness.stack().command(0));
    while (harness.stack().canUndo())
        harness.stack().undo();
    // Undoing an oldest capture takes its frame out, and the dropped removal can no longer bring
    // back the one before it, so 11 remain. If the oldest entry is a removal, its undo restores
    // its frame and all 12 are there.
    EXPECT_EQ(Archive::objectCount(FRAME_STORE_DATA_ARRAY_ID), oldestIsCapture ? 11u : 12u);
    unsigned int numbered = 0;
    for (unsigned int number = 1; number <= 12; ++number) {
        const Archive::ObjectId id = directory().objectIdOf(number);
        // The number whose removal was dropped may have no frame, which is not an error here.
        if (id == Archive::INVALID_OBJECT)
            continue;
        ++numbered;
        EXPECT_TRUE(Archive::getObject(FRAME_STORE_DATA_ARRAY_ID, id)) << number;
    }
    // Each number found has its data, as checked above. Equal counts show the reverse as well: no
    // data object is left without a number.
    EXPECT_EQ(numbered, Archive::objectCount(FRAME_STORE_DATA_ARRAY_ID)) << "every frame keeps its number";
}
