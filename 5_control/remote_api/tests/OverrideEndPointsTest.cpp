// Blackout, freeze and the test patterns over the API: the run-time switches and the selection
// land in the video mode state in one commit each and never on the undo stack; the fade time and
// the patterns' settings are undoable commands; colours travel as 12-bit components.

#include "OverrideProject.h"

#include "remote_api/endpoints/EndPointHandlers.h"
#include "remote_api/endpoints/EnumConversions.h"
#include "remote_api/registry/Enumerations.h"

#include "command_helpers/FrameStoreDirectory.h"
#include "zentavo_objects/ProjectProperties.h"
#include "zentavo_objects/TestPatternProperties.h"

#include "archive/ObjectTransponder.h"

#include <QRgba64>

using namespace RemoteApi;
using endpoint_test::OverrideProjectTest;

namespace {

// Adds a commit counter for the video mode state to the shared project fixture. The tests reach
// the endpoints in two ways: set() and get() send a path through the controller, while setOne()
// and value() call the override handlers directly with an endpoint id. They then compare the reply
// with the stored objects, the undo stack and the counter.
class OverrideEndPoints : public OverrideProjectTest
{
protected:
    void SetUp() override
    {
        OverrideProjectTest::SetUp();
        // The base SetUp has to come first, because it creates the project holding the object
        // watched here. The callback captures nothing and gets the counter's address as its
        // context, so it needs no access to the fixture itself.
        transponder = std::make_unique<Archive::ObjectTransponder>(MISC_STATE_ARRAY_ID, videoModeStateRef.objectId);
        transponder->setCallback(
            [](void *commits, const Archive::ObjectChangeSignal &) { ++*static_cast<int *>(commits); }, &modeCommits);
    }
    void TearDown() override
    {
        // Released while the fixture is still whole: modeCommits is declared after the transponder
        // and would otherwise end its life first, leaving the callback with a stale address.
        transponder.reset();
        OverrideProjectTest::TearDown();
    }
    // Returns a copy, so a test has to call it again after each set to see the new settings. The
    // pointer is used unchecked, so the project must be open.
    static TestPatternProperties patterns()
    {
        const Archive::ConstObjectPtr holder = Archive::getObject(testPatternPropertiesRef);
        return *holder.as<TestPatternProperties>();
    }
    static QJsonValue value(EndPointId id) { return getOverrideSettings(QVariant(), id).results.at(id).value; }
    static EndPointResult setOne(EndPointId id, const QVariant &newValue)
    {
        return setOverrideSettings(QVariant(), id, newValue).results.at(id);
    }

    std::unique_ptr<Archive::ObjectTransponder> transponder;
    int modeCommits = 0;
};

TEST_F(OverrideEndPoints, RunTimeSwitchesCommitOnceAndLeaveNoUndoStep)
{
    const struct
    {
        const char *path;
        std::function<bool(const VideoModeState &)> flag;
    } rows[] = {
        {"override/blackout/enabled", [](const VideoModeState &mode) { return mode.blackout; }},
        {"override/freeze/enabled", [](const VideoModeState &mode) { return mode.freeze; }},
        {"override/test-pattern/enabled", [](const VideoModeState &mode) { return mode.testPatternEnabled; }},
    };
    for (const auto &row : rows) {
        modeCommits = 0;
        const QString path = QLatin1String(row.path);
        EXPECT_EQ(set(path, true).code, Code::Ok) << row.path;
        EXPECT_TRUE(row.flag(videoMode())) << row.path;
        // The text is converted before it is compared with the stored switch, so the request is
        // accepted and the count stays at the 1 from the set above. The later set to false brings
        // it to 2.
        EXPECT_EQ(set(path, QStringLiteral("true")).code, Code::Ok) << row.path;
        EXPECT_EQ(modeCommits, 1) << row.path << ": the same value again changes nothing";
        EXPECT_NE(json(get(path).result).find("true"), std::string::npos) << row.path;
        EXPECT_EQ(set(path, false).code, Code::Ok) << row.path;
        EXPECT_FALSE(row.flag(videoMode())) << row.path;
        EXPECT_EQ(modeCommits, 2) << row.path;
    }
    EXPECT_EQ(stack.count(), 0);

    // The loop left the pattern switched off, so the set that follows is a real change from false
    // to true.
    edit<VideoModeState>(videoModeStateRef, [](VideoModeState &mode) { mode.fallbackFlag = true; });
    EXPECT_EQ(set(QStringLiteral("override/test-pattern/enabled"), true).code, Code::Ok);
    EXPECT_FALSE(videoMode().fallbackFlag) << "switching the pattern on clears the fallback flag";
}

TEST_F(OverrideEndPoints, TheFadeTimeIsAnUndoableSetting)
{
    const QString path = QStringLiteral("override/blackout/fade-time");
    // The project stores the time in tenths, the API speaks in whole units with a fraction: 25
    // reads as "2.5".
    edit<ProjectProperties>(projectPropertiesRef,
                            [](ProjectProperties &properties) { properties.blackoutFadeTime = 25; });
    EXPECT_EQ(json(get(path).result), R"({"fade-time":"2.5"})");
    EXPECT_EQ(set(path, 2.5).code, Code::Ok);
    EXPECT_EQ(stack.count(), 0) << "an equal time runs no command";

    EXPECT_EQ(set(path, 7.5).code, Code::Ok);
    EXPECT_EQ(stack.count(), 1);
    EXPECT_EQ(json(get(path).result), R"({"fade-time":"7.5"})");
    // Blackout with the new fade time, and off again: the switch itself is no undo step.
    EXPECT_EQ(set(QStringLiteral("override/blackout/enabled"), true).code, Code::Ok);
    EXPECT_EQ(set(QStringLiteral("override/blackout/enabled"), false).code, Code::Ok);
    EXPECT_EQ(stack.count(), 1);
    // One undo is enough to return from 7.5 to 2.5, because switching blackout on and off in
    // between added nothing to the stack.
    stack.undo();
    EXPECT_EQ(value(4), QJsonValue(QStringLiteral("2.5")));

    // A number outside the range is a bad value on either side, 10.5 above and -1.0 below, while
    // text that is no number is a bad type.
    EXPECT_EQ(set(path, 10.5).code, Code::BadParameterValue);
    EXPECT_EQ(setOne(4, -1.0).code, Code::BadParameterValue);
    EXPECT_EQ(setOne(4, QStringLiteral("slow")).code, Code::BadParameterType);

    // The platform stays changed for the rest of the test, so this comes after the checks that
    // need a fade time. Both writing and reading are refused.
    setPlatform(endpoint_test::platformOf("Dunlo"));
    EXPECT_EQ(setOne(4, 1.0).message, QStringLiteral("Fade to blackout not supported on this platform"));
    EXPECT_EQ(getOverrideSettings(QVariant(), 4).results.at(4).code, Code::NotSupported);
}

TEST_F(OverrideEndPoints, EveryPatternNameSelectsItsPatternAndReadsBack)
{
    const int count = EnumNames<RemoteApi::TestPatternType>::names().size();
    // Pins the size of the API's name table: a name added or removed fails here first. The loop
    // relies on the API values running from 0 to 25 without a gap.
    ASSERT_EQ(count, 26);
    for (int apiValue = 0; apiValue < count; ++apiValue) {
        const QString name = EnumNames<RemoteApi::TestPatternType>::toString(apiValue);
        modeCommits = 0;
        EXPECT_EQ(set(QStringLiteral("override/test-pattern/type"), name).code, Code::Ok) << qPrintable(name);
        TestPatternSelection expected;
        ASSERT_TRUE(fromApiTestPatternType(quint8(apiValue), expected));
        // The leading :: is needed because RemoteApi has a TestPatternType too, and with the using
        // directive the bare name would be ambiguous. std::get also requires that the name maps to
        // a built-in pattern and not to a stored frame.
        EXPECT_EQ(videoMode().stillImage, VideoModeState::StillImage(std::get<::TestPatternType>(expected)))
            << qPrintable(name);
        // Each name must come back unchanged, so two names may not share one pattern.
        EXPECT_EQ(value(361), QJsonValue(name));
        // At most one, not exactly one: a pattern that is already selected when its turn comes
        // needs no commit.
        EXPECT_LE(modeCommits, 1) << qPrintable(name);
    }
    EXPECT_EQ(stack.count(), 0);

    // Names are matched with their case: "smpte-bars" is a valid name, this spelling is not.
    const Response unknown = set(QStringLiteral("override/test-pattern/type"), QStringLiteral("SMPTE-bars"));
    EXPECT_EQ(unknown.code, Code::BadParameterValue);
    // A QVariant holding true converts to the number 1, so without its own check it could pass for
    // a request for frame 1.
    EXPECT_EQ(setOne(361, true).code, Code::BadParameterValue) << "a switch names no frame";
    // A pattern the API has no name for reads as an internal error.
    edit<VideoModeState>(videoModeStateRef, [](VideoModeState &mode) { mode.stillImage = ::TestPatternType(16); });
    const EndPointResult unmapped = getOverrideSettings(QVariant(), 361).results.at(361);
    EXPECT_EQ(unmapped.code, Code::InternalError);
    EXPECT_EQ(unmapped.message, QStringLiteral("Video mode not mapped internally"));
}

TEST_F(OverrideEndPoints, PatternsTheModelLacksAreRefused)
{
    setPlatform(endpoint_test::platformOf("Casko"));
    const struct
    {
        const char *name;
        const char *message;
    } rows[] = {
        {"custom-gradient", "Custom gradient test pattern not supported on this platform"},
        {"custom-colour", "Custom colour test pattern not supported on this platform"},
        {"scrolling-colour-bars", "Scrolling colour bars test pattern not supported on this platform"},
    };
    for (const auto &row : rows) {
        const EndPointResult refused = setOne(361, QLatin1String(row.name));
        EXPECT_EQ(refused.code, Code::NotSupported) << row.name;
        EXPECT_EQ(refused.message, QLatin1String(row.message)) << row.name;
    }
    // Counts from SetUp on, so it covers all three refusals. It has to stand before the next set,
    // which is accepted and may commit. That set also shows that the model refuses single
    // patterns, not the whole endpoint.
    EXPECT_EQ(modeCommits, 0);
    EXPECT_EQ(setOne(361, QStringLiteral("smpte-bars")).code, Code::Ok);
    EXPECT_EQ(setOne(343, 10).message, QStringLiteral("Custom colour test pattern not supported on this platform"));
    EXPECT_EQ(setOne(359, QStringLiteral("from-input")).message,
              QStringLiteral("Test pattern format not supported on this platform"));
}

TEST_F(OverrideEndPoints, AStoredFrameIsChosenByItsUserNumber)
{
    const Archive::ObjectId id = storeFrame(7, QStringLiteral("seven"));
    EXPECT_EQ(set(QStringLiteral("override/test-pattern/type"), 7).code, Code::Ok);
    // The state keeps the frame's object id, not its user number. Reading therefore has to
    // translate the id back to 7 through the directory.
    EXPECT_EQ(videoMode().stillImage, VideoModeState::StillImage(quint32(id)));
    EXPECT_EQ(json(get(QStringLiteral("override/test-pattern/type")).result), R"({"type":"7"})");
    EXPECT_EQ(setOne(361, QStringLiteral("7")).code, Code::Ok) << "a number as text is a number";

    modeCommits = 0;
    const EndPointResult missing = setOne(361, 9);
    EXPECT_EQ(missing.code, Code::ObjectNotFound);
    EXPECT_EQ(missing.message, QStringLiteral("Frame with user number not found"));
    EXPECT_EQ(modeCommits, 0);
    // A failed look-up leaves the earlier choice standing; frame 7 is still selected.
    EXPECT_EQ(videoMode().stillImage, VideoModeState::StillImage(quint32(id)));

    // The frame leaves the store while it is chosen.
    Archive::EditTransaction transaction;
    Archive::ObjectPtr holder;
    editedFrameStoreDirectory(holder).removeByNumber(Archive::CURRENT_DATABASE, 7);
    transaction.commit();
    // With no directory entry left to give a user number, the endpoint reads as the largest signed
    // 32-bit integer, still as text.
    EXPECT_EQ(value(361), QJsonValue(QStringLiteral("2147483647")));
}

TEST_F(OverrideEndPoints, ColoursTravelAsTwelveBitComponents)
{
    const struct
    {
        EndPointId id;
        std::function<quint16(const TestPatternProperties &)> word;
    } rows[] = {
        {343, [](const TestPatternProperties &p) { return p.customColour.rgba64().red(); }},
        {342, [](const TestPatternProperties &p) { return p.customColour.rgba64().green(); }},
        {341, [](const TestPatternProperties &p) { return p.customColour.rgba64().blue(); }},
        {350, [](const TestPatternProperties &p) { return p.foregroundColour.rgba64().red(); }},
        {349, [](const TestPatternProperties &p) { return p.foregroundColour.rgba64().green(); }},
        {348, [](const TestPatternProperties &p) { return p.foregroundColour.rgba64().blue(); }},
        {347, [](const TestPatternProperties &p) { return p.backgroundColour.rgba64().red(); }},
        {346, [](const TestPatternProperties &p) { return p.backgroundColour.rgba64().green(); }},
        {345, [](const TestPatternProperties &p) { return p.backgroundColour.rgba64().blue(); }},
    };
    // A 12-bit component c fills a 16-bit word as (c << 4) | (c >> 8), so that full scale stays
    // full scale: 4095 gives 65520 + 15 = 65535, and 2048 gives 32768 + 8 = 32776. The 0 must stay
    // last, because the check after the loops needs the custom red to be 0 already.
    const std::pair<quint32, quint16> components[] = {{4095, 65535}, {1, 16}, {2048, 32776}, {0, 0}};
    for (const auto &row : rows) {
        for (const auto &[component, word] : components) {
            // Read afresh before each set, so the comparison holds whatever alpha the project
            // starts with.
            const quint16 alpha = patterns().customColour.rgba64().alpha();
            EXPECT_EQ(setOne(row.id, component).code, Code::Ok) << row.id << " " << component;
            EXPECT_EQ(row.word(patterns()), word) << row.id << " " << component;
            EXPECT_EQ(value(row.id), QJsonValue(qint64(component))) << row.id;
            EXPECT_EQ(patterns().customColour.rgba64().alpha(), alpha);
        }
    }
    const int steps = stack.count();
    EXPECT_EQ(setOne(343, 0).code, Code::Ok);
    EXPECT_EQ(stack.count(), steps) << "an equal colour runs no command";
    // Above 12 bits the word would wrap into another colour.
    EXPECT_EQ(setOne(343, 4096).code, Code::BadParameterValue);
    EXPECT_EQ(setOne(343, QStringLiteral("red")).code, Code::BadParameterType);
}

TEST_F(OverrideEndPoints, FormatOrientationAndRestriction)
{
    EXPECT_EQ(set(QStringLiteral("override/test-pattern/format"), QStringLiteral("hybrid-log-gamma")).code, Code::Ok);
    EXPECT_EQ(patterns().format, quint8(HdrFormat::Hlg));
    EXPECT_EQ(value(359), QJsonValue(QStringLiteral("hybrid-log-gamma")));
    // The reply quotes the rejected name, so the client sees which text was not understood.
    const EndPointResult pq = setOne(359, QStringLiteral("pq"));
    EXPECT_EQ(pq.code, Code::BadParameterValue);
    EXPECT_EQ(pq.message, QStringLiteral("Test pattern format pq not recognised"));

    EXPECT_EQ(setOne(344, QStringLiteral("vertical")).code, Code::Ok);
    EXPECT_EQ(patterns().gradientOrientation, Qt::Vertical);
    EXPECT_EQ(value(344), QJsonValue(QStringLiteral("vertical")));
    const EndPointResult diagonal = setOne(344, QStringLiteral("diagonal"));
    EXPECT_EQ(diagonal.code, Code::BadParameterValue);
    EXPECT_EQ(diagonal.message, QStringLiteral("Unrecognised orientation"));

    // Starts from the stored value and flips it, so the set is a real change whatever the default
    // is.
    const bool restricted = patterns().coloursRestricted;
    EXPECT_EQ(setOne(360, !restricted).code, Code::Ok);
    EXPECT_EQ(patterns().coloursRestricted, !restricted);
    EXPECT_EQ(value(360), QJsonValue(!restricted));
}

TEST_F(OverrideEndPoints, AnOpenTransactionOrNoProjectIsAnswered)
{
    {
        // The set is tried while this transaction is open and must fail rather than join it. The
        // transaction ends with the block, uncommitted.
        Archive::EditTransaction open;
        EXPECT_EQ(setOne(3, true).code, Code::OperationFailed);
    }
    // Has to be checked while the project is open: videoMode() falls back to a default state when
    // it finds no object, which would prove nothing about the failed set.
    EXPECT_FALSE(videoMode().blackout);
    closeProject();
    EXPECT_EQ(getOverrideSettings(QVariant(), 3).effectiveCode(), Code::NoProjectLoaded);
    EXPECT_EQ(setOverrideSettings(QVariant(), 3, true).effectiveCode(), Code::NoProjectLoaded);
}

} // namespace
