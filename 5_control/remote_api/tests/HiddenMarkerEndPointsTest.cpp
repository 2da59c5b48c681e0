// The hidden tracking markers and the older StarTracker paths over a project: which models have
// them, what each endpoint reads, the setter's conversions and refusals (a refused value is never
// cut or wrapped, a refused frame list changes nothing), one undo step per changed value and none
// for an equal one, and each older path answering as its twin under its own id.

#include "EndPointProject.h"

#include "remote_api/endpoints/EndPointHandlers.h"
#include "remote_api/endpoints/HandlerTables.h"

#include "platform_definitions/VarroPlatformDefinition.h"
#include "zentavo_objects/HiddenMarkerParameters.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QVariantList>

#include <memory>
#include <string>

using namespace RemoteApi;
using endpoint_test::EndPointProjectTest;

namespace {

// A Varro whose highest multiplier is six.
class SixFramePlatform : public VarroPlatformDefinition
{
public:
    quint32 maximumFrameRateMultiplier() const override { return 6; }
};

class HiddenMarkerTest : public EndPointProjectTest
{
protected:
    // GoogleTest constructs the fixture before it calls SetUp, so the full endpoint table is
    // already in place when the base SetUp runs.
    HiddenMarkerTest() { descriptors = endPointDescriptors(); }
    void SetUp() override
    {
        EndPointProjectTest::SetUp();
        // Varro is one of the two models with hidden markers in the feature table below, so tests
        // that set no platform of their own are not refused for the model.
        setPlatform(endpoint_test::platformOf("Varro"));
    }

    static HiddenMarkerParameters markers()
    {
        // The holder keeps the stored object alive while its markers are copied. The caller gets a
        // snapshot, so a copy taken before some setter calls can be compared with the state after
        // them.
        const Archive::ConstObjectPtr holder = Archive::getObject(videoPropertiesRef);
        return holder.as<VideoProperties>()->hiddenMarkers;
    }
    static void store(const std::function<void(HiddenMarkerParameters &)> &change)
    {
        // This writes to the project past the handlers and leaves no undo step; tests that start
        // with a store still expect a stack count of 0 afterwards.
        edit<VideoProperties>(videoPropertiesRef,
                              [&](VideoProperties &properties) { change(properties.hiddenMarkers); });
    }
    static EndPointResult getOne(EndPointId id)
    {
        const TransactionResult got = getHiddenMarkersSettings(QVariant(), {id});
        // A transaction refused as a whole may hold no entry for the id. Its effective code is
        // then returned with an empty message, so callers can check one result in both cases.
        return got.results.count(id) ? got.results.at(id) : EndPointResult{got.effectiveCode(), QString(), {}};
    }
    static EndPointResult setOne(EndPointId id, const QVariant &value)
    {
        const TransactionResult set = setHiddenMarkersSettings(QVariant(), {{id, value}});
        return set.results.count(id) ? set.results.at(id) : EndPointResult{set.effectiveCode(), QString(), {}};
    }
    static QVariantList frames(std::initializer_list<int> numbers)
    {
        QVariantList list;
        for (const int n : numbers)
            list.append(n);
        return list;
    }
};

TEST_F(HiddenMarkerTest, FeaturesOfEachModel)
{
    const struct
    {
        const char *model;
        bool markers;
    } rows[] = {{"Casko", false}, {"Dunlo", false}, {"Ferro", false}, {"Varro", true}, {"Orlen", true}};
    const QStringList refusal{QStringLiteral("Hidden markers not supported on this platform")};
    for (const auto &row : rows) {
        setPlatform(endpoint_test::platformOf(row.model));
        // The braced list makes all four calls, left to right, before the first result is checked.
        // On a model with markers the gain is therefore written as 50 and then 40 in each pass.
        for (const TransactionResult &result :
             {getHiddenMarkersSettings(QVariant(), {200}), setHiddenMarkersSettings(QVariant(), {{200, 50}}),
              getStarTrackerSettings(QVariant(), {211}), setStarTrackerSettings(QVariant(), {{211, 40}})}) {
            EXPECT_EQ(result.effectiveCode(), row.markers ? Code::Ok : Code::NotSupported) << row.model;
            EXPECT_EQ(result.allMessages(), row.markers ? QStringList() : refusal) << row.model;
        }
    }
    // Both set the background gain: the two changes merge into one undo step.
    EXPECT_EQ(stack.count(), 1);
    // Without a project the four calls must answer NoProjectLoaded, not the platform refusal seen
    // in the rows above.
    closeProject();
    for (const ResponseCode code : {getHiddenMarkersSettings(QVariant(), {200}).effectiveCode(),
                                    setHiddenMarkersSettings(QVariant(), {{200, 50}}).effectiveCode(),
                                    getStarTrackerSettings(QVariant(), {211}).effectiveCode(),
                                    setStarTrackerSettings(QVariant(), {{211, 40}}).effectiveCode()})
        EXPECT_EQ(code, Code::NoProjectLoaded);
}

TEST_F(HiddenMarkerTest, SettersStoreTheirValuesAndAnEqualValueMakesNoCommand)
{
    // The rows run in order on one project, so each value must differ from what is stored when its
    // turn comes; that is why 204 goes to redspy and then to startracker. The read-back differs
    // from the value sent where the endpoint changes the form: distances read as text (7.0 gives
    // "7") and a seed sent as the text "4242" reads as a number. The 65535 for 315 is the highest
    // seed taken, as 65536 is refused in the next test.
    const struct
    {
        EndPointId id;
        QVariant value;
        QVariant readBack;
        std::function<bool(const HiddenMarkerParameters &)> stored;
    } rows[] = {
        {202, true, true, [](const HiddenMarkerParameters &p) { return p.controlsEnabled; }},
        {204, QStringLiteral("redspy"), QStringLiteral("redspy"),
         [](const HiddenMarkerParameters &p) { return p.markersMode == HiddenMarker::MarkersMode::RedSpy; }},
        {204, QStringLiteral("startracker"), QStringLiteral("startracker"),
         [](const HiddenMarkerParameters &p) { return p.markersMode == HiddenMarker::MarkersMode::StarTracker; }},
        {79, QStringLiteral("stretch"), QStringLiteral("stretch"),
         [](const HiddenMarkerParameters &p) { return p.scalingMode == Vortan::ScaleMode(3); }},
        {200, 40, 40, [](const HiddenMarkerParameters &p) { return p.backgroundGain == 40; }},
        {201, false, false, [](const HiddenMarkerParameters &p) { return !p.blackoutHidesMarkers; }},
        {8, false, false, [](const HiddenMarkerParameters &p) { return !p.closedShutterMarkers; }},
        {78, 30, 30, [](const HiddenMarkerParameters &p) { return p.customMarkerColourGain[0] == 30; }},
        {77, 31, 31, [](const HiddenMarkerParameters &p) { return p.customMarkerColourGain[1] == 31; }},
        {74, 32, 32, [](const HiddenMarkerParameters &p) { return p.customMarkerColourGain[2] == 32; }},
        {312, 12.5, QStringLiteral("12.5"),
         [](const HiddenMarkerParameters &p) { return p.redSpy.trackerDistance == 12.5; }},
        {313, 150, 150, [](const HiddenMarkerParameters &p) { return p.redSpy.markerSize == 150; }},
        {314, 60, 60, [](const HiddenMarkerParameters &p) { return p.redSpy.markerGain == 60; }},
        {315, 65535, 65535, [](const HiddenMarkerParameters &p) { return p.redSpy.markerSeed == 65535; }},
        {334, true, true, [](const HiddenMarkerParameters &p) { return p.starTracker[0].enabled; }},
        {330, 7.0, QStringLiteral("7"),
         [](const HiddenMarkerParameters &p) { return p.starTracker[1].trackerDistance == 7.0; }},
        {326, 20, 20, [](const HiddenMarkerParameters &p) { return p.starTracker[2].markerSize == 20; }},
        {337, 0, 0, [](const HiddenMarkerParameters &p) { return p.starTracker[0].markerGain == 0; }},
        {333, QStringLiteral("4242"), 4242,
         [](const HiddenMarkerParameters &p) { return p.starTracker[1].markerSeed == 4242; }},
    };
    for (const auto &row : rows) {
        // Clearing per row makes the count belong to that row alone and leaves no earlier command
        // for the new one to merge with.
        stack.clear();
        const EndPointResult set = setOne(row.id, row.value);
        EXPECT_EQ(set.code, Code::Ok) << row.id;
        EXPECT_EQ(stack.count(), 1) << row.id;
        EXPECT_TRUE(row.stored(markers())) << row.id;
        EXPECT_EQ(getOne(row.id).value.toVariant(), row.readBack) << row.id;
        EXPECT_EQ(setOne(row.id, row.value).code, Code::Ok) << row.id;
        EXPECT_EQ(stack.count(), 1) << row.id << " an equal value made a command";
    }
}

TEST_F(HiddenMarkerTest, RefusedValuesAreNeverCutOrWrapped)
{
    // Several values are picked so that a careless conversion would give an acceptable one: 4.5
    // cut is 4, 4294967396 is 2^32 + 100 and wraps to 100, -4294967296 wraps to 0, and 65536 wraps
    // to 0 in 16 bits. Mode names are case-sensitive, so "RedSpy" fails where "redspy" passes. For
    // the frame list, something that is no list, a negative number or a non-numeric text is a type
    // error, while 0 and 11 are value errors that name the frame and the range.
    const struct
    {
        EndPointId id;
        QVariant value;
        ResponseCode code;
        const char *message;
    } rows[] = {
        {204, QStringLiteral("RedSpy"), Code::BadParameterValue, "Unrecognised hidden markers mode"},
        {79, QStringLiteral("zoom"), Code::BadParameterValue, "Unrecognised custom markers scaling"},
        {200, QStringLiteral("loud"), Code::BadParameterType, ""},
        {200, 4.5, Code::BadParameterType, ""},
        {313, 4294967396.0, Code::BadParameterValue, ""},
        {314, -4294967296.0, Code::BadParameterValue, ""},
        {315, 65536, Code::BadParameterValue, ""},
        {338, -1, Code::BadParameterValue, ""},
        {328, QStringLiteral("seed"), Code::BadParameterType, ""},
        {312, QStringLiteral("far"), Code::BadParameterType, ""},
        {203, 3, Code::BadParameterType, ""},
        {203, frames({1, -2}), Code::BadParameterType, ""},
        {203, QVariantList{1, QStringLiteral("x")}, Code::BadParameterType, ""},
        {203, frames({0}), Code::BadParameterValue, "Frame 0 outside of range allowed on this platform: [1,10]"},
        {203, frames({2, 11}), Code::BadParameterValue, "Frame 11 outside of range allowed on this platform: [1,10]"},
    };
    const HiddenMarkerParameters before = markers();
    for (const auto &row : rows) {
        const EndPointResult set = setOne(row.id, row.value);
        EXPECT_EQ(set.code, row.code) << row.id;
        EXPECT_EQ(set.message, QString::fromUtf8(row.message)) << row.id;
    }
    // One comparison after all rows is enough, because a single stored value would show here. It
    // also covers the list {2, 11}, whose valid frame 2 must not be kept.
    EXPECT_EQ(markers(), before);
    EXPECT_EQ(stack.count(), 0);
}

TEST_F(HiddenMarkerTest, FramesEnabledOnStayWithinTheModelsMaximum)
{
    setPlatform(std::make_shared<SixFramePlatform>());
    // Starting from six cleared bits makes a refused list visible: any frame stored from {1, 7}
    // would change the vector.
    store([](HiddenMarkerParameters &p) { p.outputFrames = makeBitvector(6, 0); });
    const EndPointResult beyond = setOne(203, frames({1, 7}));
    EXPECT_EQ(beyond.code, Code::BadParameterValue);
    EXPECT_EQ(beyond.message, QStringLiteral("Frame 7 outside of range allowed on this platform: [1,6]"));
    EXPECT_EQ(markers().outputFrames, makeBitvector(6, 0));
    EXPECT_EQ(stack.count(), 0);

    // The stored vector is six long: [1] is a new vector of length one, so the command runs.
    EXPECT_EQ(setOne(203, frames({1})).code, Code::Ok);
    EXPECT_EQ(stack.count(), 1);
    // The stored vector is only as long as the highest frame number, so {1} gives length 1 and {6,
    // 2, 2} below gives length 6. Two vectors without the same length count as different even if
    // no frame is set in either.
    EXPECT_EQ(markers().outputFrames.size(), 1u);
    EXPECT_EQ(setOne(203, frames({1})).code, Code::Ok);
    EXPECT_EQ(stack.count(), 1);

    // The order and the repeated 2 are lost in the bit vector, so the list reads back ascending
    // and without duplicates, as {2, 6}.
    EXPECT_EQ(setOne(203, frames({6, 2, 2})).code, Code::Ok);
    EXPECT_EQ(getOne(203).value.toVariant(), QVariant(QVariantList{2, 6}));
    EXPECT_EQ(markers().outputFrames.size(), 6u);
    // Frame numbers as texts, as a text client sends them.
    EXPECT_EQ(setOne(203, QStringList{QStringLiteral("3"), QStringLiteral("5")}).code, Code::Ok);
    EXPECT_EQ(getOne(203).value.toVariant(), QVariant(QVariantList{3, 5}));
    EXPECT_EQ(setOne(203, QStringList{QStringLiteral("9")}).code, Code::BadParameterValue);
    // Frames 2 and 6 are set again so that the empty list below has something to clear.
    EXPECT_EQ(setOne(203, frames({6, 2, 2})).code, Code::Ok);
    // An empty list clears the frames.
    EXPECT_EQ(setOne(203, QVariantList()).code, Code::Ok);
    EXPECT_EQ(getOne(203).value.toVariant(), QVariant(QVariantList()));
    EXPECT_TRUE(markers().outputFrames.none());
    // A single undo goes back to the six cleared bits from the start of the test, not to {2, 6}.
    // The successive frame changes have thus merged into one step.
    stack.undo();
    EXPECT_EQ(markers().outputFrames, makeBitvector(6, 0));
}

TEST_F(HiddenMarkerTest, CustomDataAlwaysRunsAndNamesTheFileReceived)
{
    // This endpoint reads as empty text before an upload and, as the last check shows, after one
    // too; the image bytes are never handed back through it.
    EXPECT_EQ(getOne(75).value.toVariant(), QVariant(QString()));
    EXPECT_EQ(setOne(75, QByteArray("\x89PNG", 4)).code, Code::Ok);
    EXPECT_EQ(stack.count(), 1);
    // The handler does not compare: the same bytes again reach the factory, whose command finds
    // nothing to change.
    EXPECT_EQ(setOne(75, QByteArray("\x89PNG", 4)).code, Code::OperationFailed);
    EXPECT_EQ(stack.count(), 1);
    // The refused second upload leaves the bytes of the first in place.
    EXPECT_EQ(markers().imageFile.data, QByteArray("\x89PNG", 4));
    EXPECT_EQ(getOne(76).value.toString(), QStringLiteral("--file received from Remote API--"));
    EXPECT_EQ(getOne(75).value.toVariant(), QVariant(QString()));
}

TEST_F(HiddenMarkerTest, DistancesCompareWithTheRelativeTolerance)
{
    store([](HiddenMarkerParameters &p) { p.redSpy.trackerDistance = 30.0; });
    // The value sent is 30 plus about 3e-13, which is a different double from 30, so an exact
    // comparison would have made a command. The 30.1 below is well outside the tolerance.
    EXPECT_EQ(setOne(312, 30.0 * (1 + 1e-14)).code, Code::Ok);
    EXPECT_EQ(stack.count(), 0);
    EXPECT_EQ(setOne(312, 30.1).code, Code::Ok);
    EXPECT_EQ(stack.count(), 1);
}

TEST_F(HiddenMarkerTest, StoredModesOutsideTheTableReadAsUnknown)
{
    store([](HiddenMarkerParameters &p) {
        // The value 9 is cast into both enums to stand for a stored mode that has no name; the
        // getters must answer with a placeholder text instead of failing.
        p.markersMode = HiddenMarker::MarkersMode(9);
        p.scalingMode = Vortan::ScaleMode(9);
    });
    EXPECT_EQ(getOne(204).value.toString(), QStringLiteral("???"));
    EXPECT_EQ(getOne(79).value.toString(), QStringLiteral("???"));
}

TEST_F(HiddenMarkerTest, EveryOlderPathReadsAndWritesItsTwin)
{
    const StarTrackerAliases &aliases = starTrackerAliases();
    ASSERT_EQ(aliases.size(), 19u);
    // The left view maps an older id to its twin. Each pass reads the twin, writes a changed value
    // through the older path, compares both reads, then restores the first value through the twin,
    // so later pairs start from unchanged settings.
    for (const auto &pair : aliases.left) {
        const EndPointId older = pair.first;
        const EndPointId twin = pair.second;
        stack.clear();
        const EndPointResult current = getOne(twin);
        ASSERT_EQ(current.code, Code::Ok) << older;
        QVariant changed;
        // The JSON type of the current value decides how to build a different value of a kind the
        // endpoint accepts.
        switch (current.value.type()) {
        case QJsonValue::Bool:
            changed = !current.value.toBool();
            break;
        case QJsonValue::Array:
            changed = frames({3});
            break;
        case QJsonValue::String:
            // Distances read as text, so the text is parsed first: "30" becomes 31.5. A text that
            // is no number would parse as 0 and be sent as 1.5.
            changed = current.value.toString().toDouble() + 1.5;
            break;
        default:
            // Going down avoids passing an upper limit, for example 50 becomes 45. It relies on
            // the stored number being at least 5, since it would go negative otherwise.
            changed = current.value.toInt() - 5;
            break;
        }
        // Older to twin.
        const TransactionResult set = setStarTrackerSettings(QVariant(), {{older, changed}});
        ASSERT_EQ(set.results.size(), 1u) << older;
        // The result must be filed under the id the caller used, not under the twin's.
        EXPECT_EQ(set.results.at(older).code, Code::Ok) << older;
        EXPECT_EQ(stack.count(), 1) << older;
        const EndPointResult seen = getOne(twin);
        EXPECT_NE(seen.value, current.value) << older;
        const TransactionResult got = getStarTrackerSettings(QVariant(), {older});
        ASSERT_EQ(got.results.count(older), 1u) << older;
        EXPECT_EQ(got.results.at(older).value, seen.value) << older;
        // Twin to older.
        EXPECT_EQ(setOne(twin, current.value.toVariant()).code, Code::Ok) << older;
        // The value is written back in the form it was read, so a distance goes in as text here
        // and must be accepted as such.
        EXPECT_EQ(getStarTrackerSettings(QVariant(), {older}).results.at(older).value, current.value) << older;
    }
}

TEST_F(HiddenMarkerTest, OlderPathsKeepTheirTwinsMessagesAndCodes)
{
    // Both ids travel in one transaction and get separate results: the refused frame list under
    // 219 does not hold back the change under 225.
    const TransactionResult set = setStarTrackerSettings(QVariant(), {{225, true}, {219, frames({11})}});
    ASSERT_EQ(set.results.size(), 2u);
    EXPECT_EQ(set.results.at(225).code, Code::Ok);
    EXPECT_EQ(set.results.at(219).code, Code::BadParameterValue);
    EXPECT_EQ(set.results.at(219).message,
              QStringLiteral("Frame 11 outside of range allowed on this platform: [1,10]"));
    // An id with no twin is no handler's.
    const TransactionResult stray = getStarTrackerSettings(QVariant(), {200});
    ASSERT_EQ(stray.results.count(200), 1u);
    EXPECT_EQ(stray.results.at(200).code, Code::InternalError);
}

} // namespace
