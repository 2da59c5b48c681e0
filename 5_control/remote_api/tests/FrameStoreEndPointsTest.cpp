// The frame store over the API: the listing, a frame's settings by its user number, the capture
// (requested at once, the image filed later by the snapshot) into a free, an occupied and a
// refused number, and the delete, which asks no question but is logged with who asked.

#include "OverrideProject.h"

#include "remote_api/endpoints/EndPointHandlers.h"

#include "command_helpers/FrameStoreDirectory.h"
#include "testing/LogCapture.h"
#include "zentavo_objects/FallbackFrame.h"
#include "zentavo_objects/VideoInputState.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/VideoSnapshotState.h"

#include "archive/ConstArrayIterator.h"

using namespace RemoteApi;
using endpoint_test::OverrideProjectTest;

namespace {

// Tests the frame store's end points partly by path, as a telnet client, and partly by calling the
// handlers with ids. A frame lives in the archive under an object id but is addressed by its user
// number, so a test keeps the id from storeFrame() to read the entry back and puts the number in
// the path. A rename or a delete is a command on the undo stack. A capture only leaves a request
// in VideoSnapshotState, which snapshot() reads, and adds no undo step.
const QString Frames = QStringLiteral("override/test-pattern/frame-store/frames/");
const QString Capture = QStringLiteral("override/test-pattern/frame-store/capture-frame");
const QString Delete = QStringLiteral("override/test-pattern/frame-store/delete-frame");

class FrameStoreEndPoints : public OverrideProjectTest
{
protected:
    // Returns a copy, or a default state if the object is missing, so the checks compare values
    // and do not read through a null pointer.
    static VideoSnapshotState snapshot()
    {
        const Archive::ConstObjectPtr holder = Archive::getObject(videoSnapshotStateRef);
        const auto *state = holder.as<VideoSnapshotState>();
        return state ? *state : VideoSnapshotState();
    }
    // The pointer leads into the object that the holder keeps, so the caller passes the holder in
    // and must keep it for as long as the pointer is used. Check for null before reading.
    static const FrameImageMetadata *frame(Archive::ObjectId id, Archive::ConstObjectPtr &holder)
    {
        holder = Archive::getObject(FRAME_STORE_METADATA_ARRAY_ID, id);
        return holder.as<FrameImageMetadata>();
    }
    // Gives all video inputs the same lock state, so that false leaves none with a signal. The
    // loop walks the committed array while the edits collect in the transaction and take effect
    // together at the commit.
    static void setSignal(bool locked)
    {
        Archive::EditTransaction transaction;
        for (auto inputs = Archive::ConstArrayIterator::committed(VIDEO_INPUT_ARRAY_ID); inputs.next();) {
            Archive::ObjectPtr holder = Archive::editObject(VIDEO_INPUT_ARRAY_ID, inputs.object().id());
            holder.as<VideoInputState>()->locked = locked;
        }
        transaction.commit();
    }
};

TEST_F(FrameStoreEndPoints, TheListingGivesTheUserNumbersInOrder)
{
    // Stored as 7 and then 2, so a listing in the order of storing would fail the checks below.
    storeFrame(7, QStringLiteral("seven"));
    storeFrame(2, QStringLiteral("two"));
    QList<QVariant> keys;
    EXPECT_EQ(listFrameStoreFrameKeys(keys).effectiveCode(), Code::Ok);
    ASSERT_EQ(keys.size(), 2);
    EXPECT_EQ(keys[0].toUInt(), 2u);
    EXPECT_EQ(keys[1].toUInt(), 7u);

    closeProject();
    // A new list, because the first still holds two keys and could not show that the refused call
    // adds none.
    QList<QVariant> none;
    EXPECT_EQ(listFrameStoreFrameKeys(none).effectiveCode(), Code::NoProjectLoaded);
    EXPECT_TRUE(none.isEmpty());
}

TEST_F(FrameStoreEndPoints, AFrameIsReadAndRenamedByItsUserNumber)
{
    const Archive::ObjectId id = storeFrame(4, QStringLiteral("Sunrise"));
    EXPECT_EQ(json(get(Frames + QStringLiteral("4/name")).result), R"({"name":"Sunrise"})");

    EXPECT_EQ(set(Frames + QStringLiteral("4/name"), QStringLiteral("Sunset")).code, Code::Ok);
    Archive::ConstObjectPtr holder;
    ASSERT_NE(frame(id, holder), nullptr);
    EXPECT_EQ(frameDisplayName(frame(id, holder)->name), QStringLiteral("Sunset"));
    // The command does not compare: the same name again is a second step.
    EXPECT_EQ(set(Frames + QStringLiteral("4/name"), QStringLiteral("Sunset")).code, Code::Ok);
    EXPECT_EQ(stack.count(), 2);

    // A key that is no number gets the same answer as a number without a frame: "abc" here for a
    // read, and 5 below for a write.
    const Response missing = get(Frames + QStringLiteral("abc/name"));
    EXPECT_EQ(missing.code, Code::ObjectNotFound);
    EXPECT_EQ(missing.messages, QStringList{QStringLiteral("Frame with user number not found")});
    EXPECT_EQ(set(Frames + QStringLiteral("5/name"), QStringLiteral("x")).code, Code::ObjectNotFound);
}

TEST_F(FrameStoreEndPoints, EnumeratedSettingsMapBothWays)
{
    const Archive::ObjectId id = storeFrame(1, QStringLiteral("one"));
    const struct
    {
        const char *endPoint;
        const char *name;
        // Picks the field to check as an int, since the rows cover different enumerations. The
        // expected number is the one in the metadata, which is not the remote value: "fit" has
        // index 2 among the names of ImageScalingMode but is stored as 1, so a plain cast between
        // the two would be wrong.
        std::function<int(const FrameImageMetadata &)> stored;
        int expected;
    } rows[] = {
        {"scaling-mode", "fit", [](const FrameImageMetadata &m) { return int(m.scalingMode); }, 1},
        {"scaling-mode", "stretch", [](const FrameImageMetadata &m) { return int(m.scalingMode); }, 3},
        {"format", "perceptual-quantiser", [](const FrameImageMetadata &m) { return int(m.format); }, 3},
        {"colour-space", "custom", [](const FrameImageMetadata &m) { return int(m.colourTargets.gamut); }, 0},
        {"colour-space", "dci-p3", [](const FrameImageMetadata &m) { return int(m.colourTargets.gamut); }, 4},
    };
    for (const auto &row : rows) {
        const QString path = Frames + QStringLiteral("1/") + QLatin1String(row.endPoint);
        const Response reply = set(path, QLatin1String(row.name));
        EXPECT_EQ(reply.code, Code::Ok) << row.name;
        Archive::ConstObjectPtr holder;
        ASSERT_NE(frame(id, holder), nullptr);
        EXPECT_EQ(row.stored(*frame(id, holder)), row.expected) << row.name;
        // The reply to a set carries the value by name, so this covers the way back from the
        // stored number.
        EXPECT_NE(json(reply.result).find(std::string("\"") + row.name + "\""), std::string::npos) << row.name;
    }

    // The names are compared exactly, so the capital letter alone makes this one unknown.
    const Response unknown = set(Frames + QStringLiteral("1/scaling-mode"), QStringLiteral("Fit"));
    EXPECT_EQ(unknown.code, Code::BadParameterValue);
    EXPECT_EQ(unknown.messages, QStringList{QStringLiteral("Scaling Mode Fit not recognised")});
    EXPECT_EQ(setFrameStoreFrame(1u, {{357, QStringLiteral("pq")}}).results.at(357).message,
              QStringLiteral("Frame Store format pq not recognised"));

    edit<FrameImageMetadata>(
        Archive::ObjectRef(Archive::CURRENT_DATABASE, FRAME_STORE_METADATA_ARRAY_ID, id),
        [](FrameImageMetadata &metadata) { metadata.colourTargets.gamut = Spectrel::RgbTargets(5); });
    // The gamut 5 was written past the handlers and has no remote name. Reading it must still give
    // an answer, the placeholder.
    EXPECT_EQ(getFrameStoreFrame(1u, {358}).results.at(358).value, QJsonValue(QStringLiteral("???")));
}

TEST_F(FrameStoreEndPoints, ACaptureIsRequestedAtOnceAndLoggedWithItsRequester)
{
    testing_support::LogCapture log;
    EXPECT_EQ(set(Capture, 5).code, Code::Ok);
    EXPECT_EQ(snapshot().request, VideoSnapshotState::AreaWithTarget);
    EXPECT_EQ(snapshot().targetValue, std::optional<qint32>(5));
    // The line break right after the number matters: for a free number nothing about a replaced
    // frame may follow.
    EXPECT_TRUE(log.contains("telnet client 192.0.2.7 requested a capture into frame 5\n")) << log.text();
    // Nothing is filed until the snapshot completes, and nothing goes on the undo stack.
    EXPECT_FALSE(isFrameUserNumberTaken(5));
    EXPECT_EQ(stack.count(), 0);

    // An occupied number is replaced when the image arrives.
    edit<VideoSnapshotState>(videoSnapshotStateRef, [](VideoSnapshotState &state) { state.reset(); });
    storeFrame(6, QStringLiteral("six"));
    log.clear();
    EXPECT_EQ(set(Capture, 6).code, Code::Ok);
    // The earlier request was reset before this capture, so the 6 can only come from the second
    // one.
    EXPECT_EQ(snapshot().targetValue, std::optional<qint32>(6));
    EXPECT_TRUE(log.contains("capture into frame 6, replacing the stored frame")) << log.text();
}

TEST_F(FrameStoreEndPoints, ACaptureIsRefusedWithoutSignalRoomOrUnderLowLatency)
{
    // One message serves all three grounds: no signal, a full store and low latency. The steps
    // below bring them about one after another.
    const QString refusal = QStringLiteral("Cannot execute frame capture. Processor must have a video input, not be "
                                           "in low latency mode, and have space in the frame store to capture.");
    // Calls the handler directly, so its own answer is seen and not that of the controller, which
    // checks the path and the value first.
    const auto captureOf = [](int number) { return setFrameStoreCapture(QVariant(), 354, number); };

    setSignal(false);
    EXPECT_EQ(captureOf(3).results.at(354).code, Code::BadOperation);
    EXPECT_EQ(captureOf(3).results.at(354).message, refusal);
    setSignal(true);

    // Varro holds twelve frames: a thirteenth number is refused, a stored one replaced.
    for (int number = 1; number <= 12; ++number)
        storeFrame(number, QStringLiteral("f"));
    EXPECT_EQ(captureOf(13).results.at(354).code, Code::BadOperation);
    EXPECT_EQ(captureOf(12).effectiveCode(), Code::Ok);
    edit<VideoSnapshotState>(videoSnapshotStateRef, [](VideoSnapshotState &state) { state.reset(); });

    // Casko loses frame capture under low latency.
    setPlatform(endpoint_test::platformOf("Casko"));
    edit<VideoProperties>(videoPropertiesRef, [](VideoProperties &video) { video.lowLatencyEnabled = true; });
    // Frame 12 is already stored, so it needs no new place, and the signal is back; low latency is
    // the one ground left.
    EXPECT_EQ(captureOf(12).results.at(354).message, refusal);
    // This can hold only because the request from the accepted capture of 12 was reset above. A
    // refusal must not leave a request behind.
    EXPECT_EQ(snapshot().request, VideoSnapshotState::NoRequest);

    // Ferro has no frame capture: the handlers say so, the controller answers "Path not found".
    setPlatform(endpoint_test::platformOf("Ferro"));
    const TransactionResult unsupported = captureOf(12);
    EXPECT_EQ(unsupported.effectiveCode(), Code::NotSupported);
    EXPECT_EQ(unsupported.messages, QStringList{QStringLiteral("Frame Capture not supported on this platform")});
    EXPECT_EQ(getFrameStoreCapture(QVariant(), 354).effectiveCode(), Code::NotSupported);
    EXPECT_EQ(set(Capture, 12).code, Code::PathNotFound);

    // Values the registry's range keeps out never reach the request.
    setPlatform(endpoint_test::platformOf("Varro"));
    // The store is still full and has no frame 0, yet the answer is BadParameterValue and not
    // BadOperation: the number is judged before the room.
    EXPECT_EQ(captureOf(0).results.at(354).code, Code::BadParameterValue);
    EXPECT_EQ(captureOf(-5).results.at(354).code, Code::BadParameterValue);
    EXPECT_EQ(setFrameStoreCapture(QVariant(), 354, QStringLiteral("five")).results.at(354).code,
              Code::BadParameterType);
}

TEST_F(FrameStoreEndPoints, DeleteAsksNothingAndIsLogged)
{
    // Here the number is the value and not part of the path, so a missing frame is a bad value,
    // where reading or renaming one gives ObjectNotFound.
    const Response missing = set(Delete, 5);
    EXPECT_EQ(missing.code, Code::BadParameterValue);
    EXPECT_EQ(missing.messages, QStringList{QStringLiteral("Frame number does not exist in project")});

    const Archive::ObjectId id = storeFrame(5, QStringLiteral("Fallback"));
    // The frame is now in use as the fallback frame, and the delete must go through all the same,
    // as a single undo step.
    edit<FallbackFrame>(fallbackFrameRef, [id](FallbackFrame &fallback) { fallback.frame = id; });
    testing_support::LogCapture log;
    EXPECT_EQ(set(Delete, 5).code, Code::Ok);
    EXPECT_FALSE(isFrameUserNumberTaken(5));
    EXPECT_EQ(stack.count(), 1);
    EXPECT_TRUE(log.contains("telnet client 192.0.2.7 deleted frame 5 (\"Fallback\")")) << log.text();

    // The delete is an ordinary undo step.
    stack.undo();
    EXPECT_TRUE(isFrameUserNumberTaken(5));
}

TEST_F(FrameStoreEndPoints, WithoutAProjectEveryHandlerAnswersSix)
{
    // Stored before the project is closed, so the number 1 was a good one and the refusals come
    // from the missing project.
    storeFrame(1, QStringLiteral("one"));
    closeProject();
    EXPECT_EQ(getFrameStoreFrame(1u, {352}).effectiveCode(), Code::NoProjectLoaded);
    EXPECT_EQ(setFrameStoreFrame(1u, {{352, QStringLiteral("x")}}).effectiveCode(), Code::NoProjectLoaded);
    EXPECT_EQ(setFrameStoreCapture(QVariant(), 354, 1).effectiveCode(), Code::NoProjectLoaded);
    EXPECT_EQ(setFrameStoreDelete(QVariant(), 353, 1).effectiveCode(), Code::NoProjectLoaded);
}

} // namespace
