/*
 * Drives the handler that turns a finished video snapshot into a frame of the frame store. A test
 * calls deliver(), which commits a request together with its image and builds a change signal from
 * the state before and after. handle() gives that signal to the handler and pumps the event loop,
 * because the storing step is posted and not run in the call. The outcome is then read from the
 * frame count, the undo stack, and the messages and results that the fixture's callbacks collect.
 * The archive is reached through static calls, so a project has to exist whenever deliver() or
 * frames() runs, and the tests destroy the old project before they create the next.
 */
#include "appengine/snapshots/VideoSnapshotHandler.h"

#include "command_helpers/FrameStoreDirectory.h"
#include "commands/FrameCaptureRequest.h"
#include "commands/FrameStoreCommands.h"
#include "commands/tests/CommandHarness.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "zentavo_objects/FallbackFrame.h"
#include "zentavo_objects/FrameImageData.h"
#include "zentavo_objects/FrameImageMetadata.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/ProjectProperties.h"
#include "zentavo_objects/VideoInputState.h"
#include "zentavo_objects/VideoModeState.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/VideoSnapshotState.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ObjectChangeSignal.h"
#include "vortan_core/ProgressReporter.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace video_snapshot_test {

using namespace command_test;

constexpr VideoInputKey Hdmi{VideoInputKey::Hdmi, 0};

// The frame store (directory and both arrays), the snapshot state, and a preset on HDMI 0 whose
// input has a signal.
class SnapshotProject : public object_test::ProjectTestDatabase
{
public:
    // Without the input state the preset still selects HDMI 0, but no state object stands behind
    // that key.
    explicit SnapshotProject(bool withInputState = true)
        : ProjectTestDatabase({{FRAME_STORE_METADATA_ARRAY_ID, 0x80000000u, QStringLiteral("frame_store"), 24},
                               {FRAME_STORE_DATA_ARRAY_ID, 0x80000000u, QStringLiteral("frame_store_data"), 24}})
    {
        // The single objects go in at the ids of their well-known refs, since lookups such as
        // getObject(videoSnapshotStateRef) go by exactly that id.
        add(MISC_ARRAY_ID, std::make_unique<FrameStoreDirectory>(), frameStoreDirectoryRef.objectId);
        add(MISC_STATE_ARRAY_ID, std::make_unique<VideoModeState>(), videoModeStateRef.objectId);
        add(MISC_ARRAY_ID, std::make_unique<FallbackFrame>(), fallbackFrameRef.objectId);
        add(MISC_ARRAY_ID, std::make_unique<ProjectProperties>(), projectPropertiesRef.objectId);
        add(MISC_ARRAY_ID, std::make_unique<VideoProperties>(), videoPropertiesRef.objectId);
        add(MISC_STATE_ARRAY_ID, std::make_unique<VideoSnapshotState>(), videoSnapshotStateRef.objectId);
        auto preset = std::make_unique<Preset>();
        auto input = std::make_unique<VideoInputPreset>(Hdmi);
        preset->setVideoInputPreset(input);
        preset->setVideoInput(Hdmi);
        add(PRESET_ARRAY_ID, std::move(preset), editPresetRef.objectId);
        if (withInputState) {
            auto state = std::make_unique<VideoInputState>();
            state->key = Hdmi;
            state->locked = true;
            // No fixed id is passed here, unlike for the objects above. What ties the state to the
            // preset is the shared key Hdmi.
            add(VIDEO_INPUT_ARRAY_ID, std::move(state));
        }
    }
};

// The colour depends on the position, so a shifted or swapped picture shows up in a pixel
// comparison. Pixel (100, 50), for example, is (700 % 256, 150, 150) = (188, 150, 150).
QImage testImage(int width, int height, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(width, height, format);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, QColor((x * 7) % 256, (y * 3) % 256, (x + y) % 256));
    return image;
}

class VideoSnapshotHandlerTest : public ::testing::Test
{
protected:
    VideoSnapshotHandlerTest()
    {
        harness.executor().setPlatformDefinition(platform);
        handler.setMessageDisplay([this](const QString &title, const QString &text) {
            shown.push_back((title + " | " + text).toStdString());
        });
        // The lambda reads the member at each call, so a test can change remote after the handler
        // has been set up.
        handler.setRemoteAppConnectedCheck([this] { return remote; });
        QObject::connect(&handler, &VideoSnapshotHandler::snapshotStored,
                         [this](bool stored) { results.push_back(stored); });
    }

    const VideoSnapshotState &state() const
    {
        // The static pointer keeps the object alive after the return. Each call replaces it, so
        // use the returned reference at once and do not keep it across another call.
        static Archive::ConstObjectPtr held;
        held = Archive::getObject(videoSnapshotStateRef);
        return *held.as<VideoSnapshotState>();
    }
    // Files a request of the kind and delivers the image as the engine would; returns the change.
    Archive::ObjectChangeSignal deliver(quint8 requester, const QImage &image, quint32 format = 1,
                                        quint8 source = quint8(SnapshotSource::FrameStorePanel),
                                        std::optional<qint32> number = std::nullopt)
    {
        // Taken before the edit, because the signal needs the old state, still without an image,
        // next to the new one.
        const Archive::ConstObjectPtr before = Archive::getObject(videoSnapshotStateRef);
        commitEdit([&] {
            const Archive::ObjectPtr edited = Archive::editObject(videoSnapshotStateRef);
            auto *snapshot = edited.as<VideoSnapshotState>();
            if (requester == VideoSnapshotState::TwoAreas)
                snapshot->requestTwoAreas(QRect(0, 0, 10, 10), QRect(0, 0, 10, 10));
            else if (requester == VideoSnapshotState::AreaWithTarget)
                snapshot->requestAreaWithTarget(QRect(0, 0, 10, 10), source, number);
            else if (requester == VideoSnapshotState::OneArea)
                snapshot->requestArea(QRect(0, 0, 10, 10));
            else
                snapshot->request = requester;
            // Request and image land in the same commit, so the signal shows one step from no
            // image to an image. That step is what makes the handler act.
            snapshot->complete(image, format);
        });
        const Archive::ConstObjectPtr after = Archive::getObject(videoSnapshotStateRef);
        // The new object is passed before the old one.
        return Archive::ObjectChangeSignal(Archive::currentDatabaseId(), MISC_STATE_ARRAY_ID,
                                           videoSnapshotStateRef.objectId, after, before);
    }
    // Runs the handler on the change and waits for the posted step.
    void handle(const Archive::ObjectChangeSignal &change)
    {
        handler.onVideoSnapshotStateChange(change);
        // The first pass runs the step that the handler posted, and the second takes what is still
        // queued after it.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    quint32 frames() const { return Archive::objectCount(FRAME_STORE_METADATA_ARRAY_ID); }

    // Declared first, so the database exists before the harness and the handler are built, and a
    // project still held at the end is destroyed after them.
    std::unique_ptr<SnapshotProject> project = std::make_unique<SnapshotProject>();
    CommandHarness harness;
    std::shared_ptr<PlatformDefinition> platform = std::make_shared<VarroPlatformDefinition>();
    VideoSnapshotHandler handler;
    bool remote = false;
    std::vector<std::string> shown;
    std::vector<bool> results;
};

TEST_F(VideoSnapshotHandlerTest, RequestersWithAndWithoutARemoteClient)
{
    struct Row
    {
        const char *name;
        quint8 requester;
        quint8 source;
        bool remote;
        quint32 framesAfter;
    };
    // With a remote client connected, a panel request (source 1) is dropped while a remote control
    // request (source 0) is still stored. The other kinds of request add no frame, whatever the
    // source.
    const std::vector<Row> rows{
        {"frame store, panel", VideoSnapshotState::AreaWithTarget, 1, false, 1},
        {"frame store, panel, remote client", VideoSnapshotState::AreaWithTarget, 1, true, 0},
        {"frame store, remote control, remote client", VideoSnapshotState::AreaWithTarget, 0, true, 1},
        {"canvas background, remote client", VideoSnapshotState::OneArea, 0, true, 0},
        {"eye dropper", VideoSnapshotState::TwoAreas, 0, false, 0},
        {"other", 7, 0, false, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The commands on the stack belong to the project that is about to go, so they are dropped
        // first.
        harness.stack().clear();
        // Assigning the new project directly would construct it while the old one is still alive,
        // so the old one is destroyed in a step of its own.
        project.reset();
        project = std::make_unique<SnapshotProject>();
        remote = row.remote;
        handle(deliver(row.requester, testImage(64, 32), 1, row.source));
        EXPECT_EQ(frames(), row.framesAfter);
    }
    // A change while an image is present already does nothing.
    project.reset();
    project = std::make_unique<SnapshotProject>();
    remote = false;
    // deliver() only commits the state and the handler has not run yet, so the count below
    // reflects nothing but the call that follows.
    const Archive::ObjectChangeSignal first = deliver(VideoSnapshotState::AreaWithTarget, testImage(8, 8));
    // The finished state is passed as both the new and the old object, so the image does not
    // appear with this change.
    handle(
        Archive::ObjectChangeSignal(first.databaseId, first.arrayId, first.objectId, first.newObject, first.newObject));
    EXPECT_EQ(frames(), 0u);
}

TEST_F(VideoSnapshotHandlerTest, AFullStoreKeepsTheOldFrameAndSaysWhy)
{
    // Twelve frames: the model's capacity; the capture would replace number 3.
    for (int n = 0; n < 12; ++n) {
        handle(deliver(VideoSnapshotState::AreaWithTarget, testImage(16, 16)));
        ASSERT_EQ(frames(), quint32(n + 1));
    }
    // This thirteenth snapshot names no number and therefore needs a free place, which the store
    // no longer has.
    handle(deliver(VideoSnapshotState::AreaWithTarget, testImage(16, 16)));
    EXPECT_EQ(frames(), 12u);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("full"), std::string::npos) << shown[0];
    // A refusal also clears the request and the image. Otherwise the next snapshot would start
    // from a state that already has an image, and the handler would ignore it.
    EXPECT_EQ(state().request, VideoSnapshotState::NoRequest);
    EXPECT_TRUE(state().image.isNull());

    // Replacing a number in a full store: old frame out, new frame in, as two undo steps.
    const int before = harness.stack().count();
    // The last argument names number 3, so a place is freed before the new frame goes in and the
    // count stays at 12 - 1 + 1 = 12.
    handle(deliver(VideoSnapshotState::AreaWithTarget, testImage(16, 16), 1, 1, 3));
    EXPECT_EQ(frames(), 12u);
    EXPECT_EQ(harness.stack().count(), before + 2);
}

TEST_F(VideoSnapshotHandlerTest, A4kFrameInJpegAndTiffIsStoredAndReadBack)
{
    const bool tiff = QImageWriter::supportedImageFormats().contains("tiff");
    // JPEG (1) comes first, so it has been checked in full before a missing TIFF plugin skips the
    // rest of the test.
    for (const quint32 format : {1u, 0u}) {
        SCOPED_TRACE(format);
        if (format != 1 && !tiff) {
            // Without the TIFF plugin the snapshot is refused with the reason.
            handle(deliver(VideoSnapshotState::AreaWithTarget, testImage(64, 64), format));
            ASSERT_FALSE(shown.empty());
            EXPECT_NE(shown.back().find("encoded"), std::string::npos);
            GTEST_SKIP() << "no TIFF image plugin (qt5-image-formats-plugins)";
        }
        // The TIFF round delivers 16 bits per channel, the JPEG round 8.
        const QImage image = testImage(3840, 2160, format == 1 ? QImage::Format_RGB32 : QImage::Format_RGBX64);
        handle(deliver(VideoSnapshotState::AreaWithTarget, image, format));
        ASSERT_EQ(results.back(), true);
        Archive::ConstObjectPtr holder;
        const FrameStoreDirectory *directory = committedFrameStoreDirectory(holder);
        ASSERT_NE(directory, nullptr);
        // The directory is ordered by number. The highest number is the frame just stored, as the
        // store began empty and nothing is replaced here.
        const Archive::ObjectId id = directory->byNumber().rbegin()->second;
        // The image data and the metadata of a frame share one object id in their two arrays.
        const auto data = Archive::getObject(FRAME_STORE_DATA_ARRAY_ID, id);
        // Only the store's own compression is undone here. The bytes are still an encoded image
        // file, which loadFromData has to decode.
        const std::optional<QByteArray> bytes = data.as<FrameImageData>()->uncompressedImage();
        ASSERT_TRUE(bytes);
        QImage decoded;
        ASSERT_TRUE(decoded.loadFromData(*bytes));
        EXPECT_EQ(decoded.size(), QSize(3840, 2160));
        const auto metadata = Archive::getObject(FRAME_STORE_METADATA_ARRAY_ID, id);
        EXPECT_EQ(metadata.as<FrameImageMetadata>()->imageSize, QSize(3840, 2160));
        // Expected in both rounds, also for the 8-bit image, so the flag does not tell the depth
        // of the delivered picture.
        EXPECT_TRUE(metadata.as<FrameImageMetadata>()->highBitDepth);
        // JPEG is lossy, so an exact pixel is compared for TIFF only.
        if (format == 0) {
            EXPECT_EQ(decoded.pixelColor(100, 50), image.pixelColor(100, 50));
        }
    }
}

TEST_F(VideoSnapshotHandlerTest, AProjectClosedDuringTheCompressionGetsNoFrame)
{
    // A large frame, and a close of the project from the event loop while it compresses.
    const Archive::ObjectChangeSignal change = deliver(VideoSnapshotState::AreaWithTarget, testImage(3840, 2160));
    bool storingSeen = false;
    QTimer closer;
    // A timer of interval 0 fires whenever the event loop runs. It does nothing until the handler
    // reports that it is storing, and the check of project keeps it from closing twice.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (!handler.isStoringSnapshot() || !project)
            return;
        storingSeen = true;
        harness.stack().clear();
        project.reset();
    });
    closer.start(0);
    handle(change);
    // The bound only ends a hang.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return storingSeen && !handler.isStoringSnapshot() && !results.empty(); }, 60000));
    // Proves that the close really fell into the storing phase. Without this check a close that
    // came too late would go unnoticed.
    EXPECT_TRUE(storingSeen);
    EXPECT_FALSE(handler.isStoringSnapshot());
    ASSERT_FALSE(results.empty());
    // The handler still reports an outcome, and it has to be a failure. The frame count cannot be
    // asked for, since the database is gone.
    EXPECT_FALSE(results.back());
}

// While the frame is built the application's progress handler shows the text with an
// indeterminate stage, which is closed again once the frame is stored.
TEST_F(VideoSnapshotHandlerTest, BuildingTheFrameShowsItsProgressText)
{
    std::vector<std::pair<uint64_t, uint64_t>> reports;
    QStringList texts;
    ProgressReporter progress([&](uint64_t done, uint64_t total, void *) { reports.emplace_back(done, total); },
                              [&](const QString &text, const QString &, void *) { texts << text; });
    handler.setProgressReporter(&progress);
    handle(deliver(VideoSnapshotState::AreaWithTarget, testImage(16, 16)));
    ASSERT_EQ(results, std::vector<bool>{true});
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts.removeDuplicates(), texts.size() == 1 ? 0 : texts.size() - 1);
    EXPECT_EQ(texts, QStringList{QStringLiteral("Saving Video Snapshot")});
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.front().second, 0u); // indeterminate
    // A stage left open would keep the count above zero after the frame is stored.
    EXPECT_EQ(progress.stageCount(), 0u);
}

TEST_F(VideoSnapshotHandlerTest, AMissingInputStateGivesDefaultColourSettings)
{
    project.reset();
    // The preset selects an input that has no state object, and the snapshot must be stored all
    // the same.
    project = std::make_unique<SnapshotProject>(false);
    handle(deliver(VideoSnapshotState::AreaWithTarget, testImage(16, 16)));
    EXPECT_EQ(frames(), 1u);
}

TEST_F(VideoSnapshotHandlerTest, TheAsyncStepRaisesTheFunctionsException)
{
    // The exception has to reach the caller with its own type, as if the function had been called
    // directly. A normal result comes back unchanged, so "ab" gives "abab".
    EXPECT_THROW(VideoSnapshotHandler::runAsyncProcessingEvents(
                     [](const QByteArray &) -> QByteArray { throw std::runtime_error("broken"); }, QByteArray("x")),
                 std::runtime_error);
    EXPECT_EQ(VideoSnapshotHandler::runAsyncProcessingEvents([](const QByteArray &in) { return in + in; }, "ab"),
              QByteArray("abab"));
}

} // namespace video_snapshot_test
