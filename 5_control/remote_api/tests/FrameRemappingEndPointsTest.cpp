// The frame-rate multiplier, the frame-remapping switch and the remapped frames over a project:
// which models have them, the multiplier's limit per model, the frame numbers the multiplier
// opens, what each frame reads, the refusals of a frame request and that a refused request
// changes nothing, one undo step per changed value and none for an equal value.

#include "EndPointProject.h"

#include "remote_api/RemoteIoController.h"
#include "remote_api/endpoints/EndPointHandlers.h"
#include "remote_api/registry/RegistryTables.h"

#include "zentavo_objects/FrameRemappingSettings.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QColor>
#include <QJsonDocument>
#include <QPoint>

#include <limits>
#include <string>
#include <vector>

using namespace RemoteApi;
using endpoint_test::EndPointProjectTest;

namespace {

// Tests the multiplier and frame remapping by two routes: telnet requests on paths through a
// RemoteIoController, and direct calls of the handlers with end-point ids, which bring in values
// and keys the controller would stop earlier. A test puts a known state into VideoProperties with
// store(), acts, then reads the archive back with video() and looks at the undo stack. Requests
// count frames from 1 while the stored list counts from 0, so frame 2 is entry 1.
const QString multiplierPath = QStringLiteral("output/network/frame-rate-multiplier");
const QString framesPath = QStringLiteral("output/network/frame-remapping/frames");

// Turns a reply into compact text so that a whole object can be compared with one literal.
// QJsonObject keeps its keys sorted, so the expected literals list them alphabetically, whatever
// order the handler filled them in.
std::string remapJson(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

class FrameRemappingTest : public EndPointProjectTest
{
protected:
    // The controller member is already constructed when this body runs; the table is in place
    // before a test body starts, but not while the controller is being built.
    FrameRemappingTest() { descriptors = endPointDescriptors(); }

    Response run(quint8 operation, const QString &path, const QVariantMap &body = {})
    {
        return endpoint_test::telnetOperation(controller, operation, path, body);
    }
    // For paths that name a single value. The value goes in under a null key, since the path
    // already says what is being set.
    Response setValue(const QString &path, const QVariant &value)
    {
        return run(Operation::Set, path, {{QString(), value}});
    }
    // Addresses the frame as a whole, so the body names the fields and one request can carry
    // several of them.
    Response frameSet(int frame, const QVariantMap &body)
    {
        return run(Operation::Set, framesPath + QStringLiteral("/%1").arg(frame), body);
    }

    // Returns a copy, which does not follow later changes; call it again after each request. The
    // object must exist in the archive.
    static VideoProperties video()
    {
        const Archive::ConstObjectPtr holder = Archive::getObject(videoPropertiesRef);
        return *holder.as<VideoProperties>();
    }
    // Sets up the state past the handlers and their checks, which is how a multiplier of 200 gets
    // in. The old list is cleared first, or entries of an earlier row would remain behind a
    // shorter new list. Tests that expect an empty stack rely on this adding no undo step.
    static void store(quint8 multiplier, const std::vector<FrameRemappingSettings> &frames = {})
    {
        edit<VideoProperties>(videoPropertiesRef, [&](VideoProperties &properties) {
            properties.frameRateMultiplicationFactor = multiplier;
            properties.clearFrameRemapping();
            for (size_t index = 0; index < frames.size(); ++index)
                properties.setFrameRemappingSettings(index, frames[index]);
        });
    }
    static FrameRemappingSettings videoEntry(const QPoint &offset)
    {
        FrameRemappingSettings entry;
        entry.setVideoOffset(offset);
        return entry;
    }
    // Such an entry reads back with the mode "colour" and both offsets 0, just as a video entry
    // reads back with its three components 0.
    static FrameRemappingSettings colourEntry(const QColor &colour)
    {
        FrameRemappingSettings entry;
        entry.setColour(colour);
        return entry;
    }

    RemoteIoController controller{{}, {}};
};

TEST_F(FrameRemappingTest, FeaturesOfEachModel)
{
    // The two features are separate columns because Casko and Dunlo have the multiplier without
    // remapping. Ferro has neither.
    const struct
    {
        const char *model;
        bool multiplier;
        bool remapping;
    } rows[] = {
        {"Varro", true, true},   {"Orlen", true, true},  {"Casko", true, false},
        {"Ferro", false, false}, {"Dunlo", true, false},
    };
    const QString multiplierMessage = QStringLiteral("Frame rate multiplication not supported on this platform");
    const QString remappingMessage = QStringLiteral("Frame remapping not supported on this platform");
    // With 2 stored, the accepted sets below write what is already there: multiplier 2, remapping
    // on, and an offset of 0 for frame 1. That is why the stack can be required to be empty at the
    // end of the test.
    store(2);
    for (const auto &row : rows) {
        setPlatform(endpoint_test::platformOf(row.model));
        const ResponseCode multiplier = row.multiplier ? Code::Ok : Code::NotSupported;
        const QStringList multiplierMessages = row.multiplier ? QStringList() : QStringList{multiplierMessage};
        // Get and set must agree on the code and the message, so one loop body checks both. Both
        // calls have been made before the first pass.
        for (const TransactionResult &result :
             {getFrameRateMultiplier(QVariant(), 210), setFrameRateMultiplier(QVariant(), 210, 2)}) {
            EXPECT_EQ(result.effectiveCode(), multiplier) << row.model;
            EXPECT_EQ(result.allMessages(), multiplierMessages) << row.model;
        }
        const ResponseCode remapping = row.remapping ? Code::Ok : Code::NotSupported;
        const QStringList remappingMessages = row.remapping ? QStringList() : QStringList{remappingMessage};
        QList<QVariant> keys;
        // The frame handlers return one result for the whole request, so their refusal can be
        // compared in the same way as that of the single-value handlers. The key listing is
        // refused as well and does not merely come back empty.
        for (const TransactionResult &result :
             {getFrameRemappingEnabled(QVariant(), 122), setFrameRemappingEnabled(QVariant(), 122, true),
              listRemappingFrameKeys(keys), getRemappingFrame(1u, {126}), setRemappingFrame(1u, {{126, 0}})}) {
            EXPECT_EQ(result.effectiveCode(), remapping) << row.model;
            EXPECT_EQ(result.allMessages(), remappingMessages) << row.model;
        }
        // Over the controller a path the model lacks is not found.
        EXPECT_EQ(run(Operation::Get, multiplierPath).code, row.multiplier ? Code::Ok : Code::PathNotFound)
            << row.model;
        EXPECT_EQ(run(Operation::Get, framesPath + QStringLiteral("/1")).code,
                  row.remapping ? Code::Ok : Code::PathNotFound)
            << row.model;
    }
    EXPECT_EQ(stack.count(), 0);
}

TEST_F(FrameRemappingTest, EveryHandlerNeedsAProject)
{
    // The arguments below are ordinary ones, so the missing project is the reason for each
    // refusal.
    closeProject();
    QList<QVariant> keys;
    EXPECT_EQ(listRemappingFrameKeys(keys).effectiveCode(), Code::NoProjectLoaded);
    EXPECT_EQ(getFrameRateMultiplier(QVariant(), 210).effectiveCode(), Code::NoProjectLoaded);
    EXPECT_EQ(setFrameRateMultiplier(QVariant(), 210, 2).effectiveCode(), Code::NoProjectLoaded);
    EXPECT_EQ(getFrameRemappingEnabled(QVariant(), 122).effectiveCode(), Code::NoProjectLoaded);
    EXPECT_EQ(setFrameRemappingEnabled(QVariant(), 122, false).effectiveCode(), Code::NoProjectLoaded);
    EXPECT_EQ(getRemappingFrame(1u, {126}).effectiveCode(), Code::NoProjectLoaded);
    EXPECT_EQ(setRemappingFrame(1u, {{126, 3}}).effectiveCode(), Code::NoProjectLoaded);
    EXPECT_EQ(stack.count(), 0);
}

TEST_F(FrameRemappingTest, MultiplierLimitOfEachModel)
{
    // Casko is tried on both sides of its limit: 6 is still accepted and 8 is not, while Varro
    // goes up to 10. The last column is the multiplier found afterwards; it is 1 where the request
    // was refused, because each row starts from 1.
    const struct
    {
        const char *model;
        QVariant value;
        ResponseCode code;
        const char *message;
        int stored;
    } rows[] = {
        {"Casko", 8, Code::BadParameterValue, "Passed value is above available maximum for this platform: 6", 1},
        {"Casko", 6, Code::Ok, nullptr, 6},
        {"Dunlo", 7, Code::BadParameterValue, "Passed value is above available maximum for this platform: 6", 1},
        {"Varro", 10, Code::Ok, nullptr, 10},
        {"Orlen", 1, Code::Ok, nullptr, 1},
    };
    for (const auto &row : rows) {
        // Each row needs this fresh start, since the one before may have left a multiplier of 6
        // and an undo step behind.
        store(1);
        stack.clear();
        setPlatform(endpoint_test::platformOf(row.model));
        const Response set = setValue(multiplierPath, row.value);
        EXPECT_EQ(set.code, row.code) << row.model;
        EXPECT_EQ(set.messages, row.message ? QStringList{QString::fromLatin1(row.message)} : QStringList())
            << row.model;
        EXPECT_EQ(int(video().frameRateMultiplicationFactor), row.stored) << row.model;
        // A stored 1 means that nothing changed, either through a refusal, as for Casko with 8, or
        // because 1 was there already, as for Orlen. Neither may leave a step, whereas Casko going
        // from 1 to 6 leaves one.
        EXPECT_EQ(stack.count(), row.stored == 1 ? 0 : 1) << row.model;
    }
}

TEST_F(FrameRemappingTest, MultiplierValuesFromDirectCallers)
{
    // Values the controller's checks would have stopped: none of them is cut, wrapped or stored.
    const struct
    {
        const char *name;
        QVariant value;
        // A value that is not a whole number of zero or more is a type error; a whole number out
        // of range is a value error. 258 is 256 + 2, and the largest quint32 plus 3 is 2^32 + 2,
        // so either would turn into an acceptable 2 if it were cut to 8 or 32 bits before the
        // check.
        ResponseCode code;
    } rows[] = {
        {"no number", QStringLiteral("two"), Code::BadParameterType},
        {"negative", -2, Code::BadParameterType},
        {"fraction", 2.5, Code::BadParameterType},
        {"zero", 0, Code::BadParameterValue},
        {"wraps to 2 in 8 bits", 258, Code::BadParameterValue},
        {"beyond 32 bits", qint64(std::numeric_limits<quint32>::max()) + 3, Code::BadParameterValue},
        {"text of a number", QStringLiteral("3"), Code::Ok},
    };
    for (const auto &row : rows) {
        store(1);
        const TransactionResult result = setFrameRateMultiplier(QVariant(), 210, row.value);
        EXPECT_EQ(result.effectiveCode(), row.code) << row.name;
        // The one accepted row is the text "3", so a stored 3 belongs to that row and the others
        // must still show the initial 1.
        EXPECT_EQ(int(video().frameRateMultiplicationFactor), row.code == Code::Ok ? 3 : 1) << row.name;
    }
}

TEST_F(FrameRemappingTest, EqualValuesMakeNoCommand)
{
    store(4);
    const Response multiplier = setValue(multiplierPath, 4);
    EXPECT_EQ(multiplier.code, Code::Ok);
    // Remapping is on in the fixture's project, so true is no change here, while the false further
    // down is one.
    const Response enabled = setValue(QStringLiteral("output/network/frame-remapping/enabled"), true);
    EXPECT_EQ(enabled.code, Code::Ok);
    // Frame 2 is open under a multiplier of 4 but has no stored entry. It counts as a video entry
    // at offset (0, 0), so neither this offset nor the mode "video" differs from what is there.
    EXPECT_EQ(frameSet(2, {{QStringLiteral("x-offset"), 0}}).code, Code::Ok);
    EXPECT_EQ(frameSet(2, {{QStringLiteral("mode"), QStringLiteral("video")}}).code, Code::Ok);
    EXPECT_EQ(stack.count(), 0);

    // The counter-check: a real change does reach the stack, as one step, so the zero above means
    // that no command was made.
    EXPECT_EQ(setValue(QStringLiteral("output/network/frame-remapping/enabled"), false).code, Code::Ok);
    EXPECT_FALSE(video().frameRemappingEnabled);
    // Switching remapping off must leave the multiplier alone.
    EXPECT_EQ(remapJson(run(Operation::Get, multiplierPath).result), R"({"frame-rate-multiplier":4})");
    EXPECT_EQ(stack.count(), 1);
}

TEST_F(FrameRemappingTest, FrameNumbersFollowTheMultiplier)
{
    const struct
    {
        quint8 stored;
        std::vector<int> listed;
    } rows[] = {
        {1, {1}},
        {3, {1, 2, 3}},
        // A multiplier no Varro can run (a file's) opens no frame beyond the model's ten.
        {200, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    };
    for (const auto &row : rows) {
        store(row.stored);
        QList<QVariant> keys;
        EXPECT_EQ(listRemappingFrameKeys(keys).effectiveCode(), Code::Ok);
        std::vector<int> listed;
        for (const QVariant &key : keys)
            listed.push_back(key.toInt());
        EXPECT_EQ(listed, row.listed) << int(row.stored);
        // The last open frame must answer and its neighbours outside the range must not. With 3
        // stored, frame 3 can be read, while 0 and 4 are refused for reading and writing alike.
        const int last = row.listed.back();
        EXPECT_EQ(run(Operation::Get, framesPath + QStringLiteral("/%1/mode").arg(last)).code, Code::Ok);
        for (const int outside : {0, last + 1}) {
            const QString path = framesPath + QStringLiteral("/%1/mode").arg(outside);
            const Response got = run(Operation::Get, path);
            EXPECT_EQ(got.code, Code::BadParameterValue) << path.toStdString();
            EXPECT_EQ(got.messages, QStringList{QStringLiteral("Frame number out of range for this platform")})
                << path.toStdString();
            EXPECT_EQ(frameSet(outside, {{QStringLiteral("x-offset"), 5}}).code, Code::BadParameterValue);
        }
    }
    // Reading a frame that has no entry must not create one, and a refused write must not lengthen
    // the list either.
    EXPECT_TRUE(video().frameRemappingList().empty());
    EXPECT_EQ(stack.count(), 0);

    // Keys that are no frame number, from callers past the path's parsing.
    store(4);
    // The last key is 2^32 + 1. Cut to 32 bits it would become 1, an open frame under the
    // multiplier of 4, and would be taken for it.
    for (const QVariant &key : {QVariant(), QVariant(-1), QVariant(2.5), QVariant(QStringLiteral("x")),
                                QVariant(qint64(std::numeric_limits<quint32>::max()) + 2)}) {
        EXPECT_EQ(getRemappingFrame(key, {124}).effectiveCode(), Code::BadParameterValue)
            << key.toString().toStdString();
        EXPECT_EQ(setRemappingFrame(key, {{126, 1}}).effectiveCode(), Code::BadParameterValue);
    }
    EXPECT_TRUE(video().frameRemappingList().empty());
}

TEST_F(FrameRemappingTest, FramesReadTheirEntry)
{
    // Frame 3 lies past the stored list: a new video entry.
    store(3, {colourEntry(QColor(10, 20, 30)), videoEntry(QPoint(-4, 7))});
    // The reply is keyed by the frame number and carries all six fields in either mode; those of
    // the mode not in use read 0.
    EXPECT_EQ(remapJson(run(Operation::Get, framesPath + QStringLiteral("/1")).result),
              R"({"1":{"blue":30,"green":20,"mode":"colour","red":10,"x-offset":0,"y-offset":0}})");
    EXPECT_EQ(remapJson(run(Operation::Get, framesPath + QStringLiteral("/2")).result),
              R"({"2":{"blue":0,"green":0,"mode":"video","red":0,"x-offset":-4,"y-offset":7}})");
    EXPECT_EQ(remapJson(run(Operation::Get, framesPath + QStringLiteral("/3")).result),
              R"({"3":{"blue":0,"green":0,"mode":"video","red":0,"x-offset":0,"y-offset":0}})");
}

TEST_F(FrameRemappingTest, ChangesOfOneFrame)
{
    // Three entries under a multiplier of 4: frame 4 is open but not yet stored, which the last
    // step of this test needs.
    store(4, {videoEntry(QPoint(1, 1)), videoEntry(QPoint(2, 2)), colourEntry(QColor(0, 0, 0))});

    // Frame 2 becomes a black colour entry, then takes red in a request of its own.
    EXPECT_EQ(frameSet(2, {{QStringLiteral("mode"), QStringLiteral("colour")}}).code, Code::Ok);
    EXPECT_EQ(video().frameRemappingSettings(1), colourEntry(QColor(0, 0, 0)));
    // Red is accepted now because the frame is already in colour mode. Mode and red together would
    // be refused, so the change takes two requests, in this order.
    EXPECT_EQ(frameSet(2, {{QStringLiteral("red"), 255}}).code, Code::Ok);
    EXPECT_EQ(video().frameRemappingSettings(1), colourEntry(QColor(255, 0, 0)));

    // All three components in one request; each changed one is its own command.
    EXPECT_EQ(frameSet(3, {{QStringLiteral("red"), 1}, {QStringLiteral("green"), 2}, {QStringLiteral("blue"), 3}}).code,
              Code::Ok);
    EXPECT_EQ(video().frameRemappingSettings(2), colourEntry(QColor(1, 2, 3)));

    // Both offsets of a video entry.
    EXPECT_EQ(frameSet(1, {{QStringLiteral("x-offset"), -4095}, {QStringLiteral("y-offset"), 4095}}).code, Code::Ok);
    EXPECT_EQ(video().frameRemappingSettings(0), videoEntry(QPoint(-4095, 4095)));

    // Back to video from a colour entry: offset (0, 0).
    EXPECT_EQ(frameSet(3, {{QStringLiteral("mode"), QStringLiteral("video")}}).code, Code::Ok);
    EXPECT_EQ(video().frameRemappingSettings(2), videoEntry(QPoint(0, 0)));

    // Frame 4 lies past the stored list until it is written.
    EXPECT_EQ(frameSet(4, {{QStringLiteral("y-offset"), 9}}).code, Code::Ok);
    // The write adds entry 3, so the list grows from three to four, and the x-offset that was not
    // named stays 0.
    EXPECT_EQ(video().frameRemappingList().size(), 4u);
    EXPECT_EQ(video().frameRemappingSettings(3), videoEntry(QPoint(0, 9)));
    EXPECT_GE(stack.count(), 1);
}

TEST_F(FrameRemappingTest, RefusedFrameRequestsChangeNothing)
{
    // Frames 1 and 2 are video entries and frame 3 is a colour entry; the rows below pick their
    // frame by that.
    const std::vector<FrameRemappingSettings> stored = {videoEntry(QPoint(1, 1)), videoEntry(QPoint(2, 2)),
                                                        colourEntry(QColor(5, 6, 7))};
    const struct
    {
        const char *name;
        int frame;
        QVariantMap body;
        // Messages the reply has to contain, though it may hold others. Red with an x-offset on
        // frame 3 breaks two rules, the mixing of both kinds of data and an offset on a colour
        // entry, so both messages are expected.
        QStringList messages;
    } rows[] = {
        {"mode with red",
         1,
         {{"mode", "colour"}, {"red", 3}},
         {"Cannot set mode and video/offset data in one operation"}},
        {"mode with an offset",
         3,
         {{"mode", "video"}, {"x-offset", 3}},
         {"Cannot set mode and video/offset data in one operation"}},
        {"red and x-offset on a colour entry",
         3,
         {{"red", 9}, {"x-offset", 4}},
         {"Cannot set video and offset data in one operation", "Video mode not enabled for frame 3"}},
        {"colour on a video entry", 2, {{"green", 9}}, {"Colour mode not enabled for frame 2"}},
        {"offset on a colour entry", 3, {{"y-offset", 9}}, {"Video mode not enabled for frame 3"}},
    };
    for (const auto &row : rows) {
        store(3, stored);
        stack.clear();
        const Response reply = frameSet(row.frame, row.body);
        EXPECT_EQ(reply.code, Code::BadOperation) << row.name;
        for (const QString &message : row.messages)
            EXPECT_TRUE(reply.messages.contains(message)) << row.name << ": " << message.toStdString();
        // A request is refused as a whole. In the third row red 9 alone would be fine for frame 3,
        // but the offset beside it is not, so the red must not be stored either.
        EXPECT_EQ(video().frameRemappingList(), stored) << row.name;
        EXPECT_EQ(stack.count(), 0) << row.name;
    }
}

TEST_F(FrameRemappingTest, FrameValuesFromDirectCallers)
{
    // Frame 1 takes colours and frame 2 offsets, so each row meets a frame in the fitting mode and
    // is refused for its value alone.
    store(2, {colourEntry(QColor(5, 6, 7)), videoEntry(QPoint(1, 1))});
    const struct
    {
        const char *name;
        quint32 frame;
        // Among the ids used here 121, 123 and 125 are colour components, 124 is the mode, and 126
        // and 127 are the offsets.
        EndPointId id;
        QVariant value;
        // Fractions and text are type errors, whole numbers out of range are value errors. A
        // component of -1 is thus a value error, unlike a multiplier of -2, which is a type error.
        // The offset 2^33 would become a valid 0 if it were cut to 32 bits.
        ResponseCode code;
    } rows[] = {
        {"component above 255", 1, 125, 256, Code::BadParameterValue},
        {"negative component", 1, 121, -1, Code::BadParameterValue},
        {"fractional component", 1, 123, 1.5, Code::BadParameterType},
        {"offset beyond the range", 2, 126, 4096, Code::BadParameterValue},
        {"offset beyond 32 bits", 2, 127, qint64(1) << 33, Code::BadParameterValue},
        {"offset that is no number", 2, 126, QStringLiteral("left"), Code::BadParameterType},
        {"unknown mode", 2, 124, QStringLiteral("black"), Code::BadParameterValue},
    };
    for (const auto &row : rows) {
        const TransactionResult result = setRemappingFrame(row.frame, {{row.id, row.value}});
        EXPECT_EQ(result.effectiveCode(), row.code) << row.name;
    }
    // The message is looked up under the id of the field that caused it, so a request with several
    // fields can tell which one failed.
    EXPECT_EQ(setRemappingFrame(2u, {{124, QStringLiteral("black")}}).results.at(124).message.toStdString(),
              "Unrecognised frame remapping type");
    EXPECT_EQ(video().frameRemappingSettings(0), colourEntry(QColor(5, 6, 7)));
    EXPECT_EQ(video().frameRemappingSettings(1), videoEntry(QPoint(1, 1)));
    EXPECT_EQ(stack.count(), 0);
}

TEST_F(FrameRemappingTest, RefusedCommandsAnswerTwelve)
{
    store(2);
    // The predicate picks the commands to refuse; returning true for each one makes every command
    // fail, while the values themselves are valid.
    endpoint_test::RefusingExecutor refusing(executor, [](const ArchiveCommand &) { return true; });
    // The handlers reach the executor through this shared instance. It has to be put back before
    // the local object goes out of scope, or the instance would refer to a destroyed executor.
    CommandExecutor::setInstance(&refusing);
    // Each request must differ from the stored state, since an equal value makes no command and
    // nothing could be refused: 3 against 2, an offset of 3 against 0, and false against true.
    EXPECT_EQ(setValue(multiplierPath, 3).code, Code::OperationFailed);
    EXPECT_EQ(frameSet(1, {{QStringLiteral("x-offset"), 3}}).code, Code::OperationFailed);
    EXPECT_EQ(setValue(QStringLiteral("output/network/frame-remapping/enabled"), false).code, Code::OperationFailed);
    // The checks above are EXPECT and not ASSERT, so this line is reached even when one of them
    // fails.
    CommandExecutor::setInstance(&executor);
    EXPECT_EQ(int(video().frameRateMultiplicationFactor), 2);
    EXPECT_TRUE(video().frameRemappingList().empty());
}

} // namespace
