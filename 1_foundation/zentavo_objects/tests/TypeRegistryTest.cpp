/*
 * Holds the expected contents of the class registry as a table of codes, names and kinds, and
 * checks the registry against it. The fixture registers the types before each test, and the tests
 * then look classes up by code or by tag and create them. A row's kind decides what must happen:
 * stored objects are created through the common base, values through their own type, and abstract
 * classes are refused. Further tests cover shared tags, derived classes, default states and the
 * fixed references to well-known objects.
 */
#include "archive/tests/StreamTestSupport.h"

#include "zentavo_objects/TypeRegistry.h"

#include "zentavo_objects/ActiveAreaPreset.h"
#include "zentavo_objects/BaseFixture.h"
#include "zentavo_objects/CanvasCapacity.h"
#include "zentavo_objects/ChannelLoopState.h"
#include "zentavo_objects/Chromaticities.h"
#include "zentavo_objects/ColCalEntry.h"
#include "zentavo_objects/ColourCorrection.h"
#include "zentavo_objects/ColourCurves.h"
#include "zentavo_objects/ColourGains.h"
#include "zentavo_objects/ColourLut.h"
#include "zentavo_objects/ColourParameters.h"
#include "zentavo_objects/ColourPreset.h"
#include "zentavo_objects/ColourReplace.h"
#include "zentavo_objects/ColourSpace.h"
#include "zentavo_objects/ConfiguredFixtures.h"
#include "zentavo_objects/DorskFixture.h"
#include "zentavo_objects/DorskProperties.h"
#include "zentavo_objects/EditPreset.h"
#include "zentavo_objects/FanControlSettingEntry.h"
#include "zentavo_objects/FixTemplateKey.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixturePackEntry.h"
#include "zentavo_objects/FixturePackId.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/FrameRemappingSettings.h"
#include "zentavo_objects/GroupUsageTracker.h"
#include "zentavo_objects/GuiState.h"
#include "zentavo_objects/HiddenMarkerParameters.h"
#include "zentavo_objects/LiveControlDef.h"
#include "zentavo_objects/LiveControlProfile.h"
#include "zentavo_objects/LiveControlProfileTemplate.h"
#include "zentavo_objects/MirelItems.h"
#include "zentavo_objects/NameSet.h"
#include "zentavo_objects/NewProjectData.h"
#include "zentavo_objects/ObsoleteMaskingPreset.h"
#include "zentavo_objects/OperatingModeEntry.h"
#include "zentavo_objects/PID.h"
#include "zentavo_objects/Panel.h"
#include "zentavo_objects/PanelNetworkState.h"
#include "zentavo_objects/Parameter.h"
#include "zentavo_objects/PositionPreset.h"
#include "zentavo_objects/QuentSettings.h"
#include "zentavo_objects/SpectrelPreset.h"
#include "zentavo_objects/SpectrelTargets.h"
#include "zentavo_objects/VeridelParameters.h"
#include "zentavo_objects/VideoInputPreset.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/ClassRegistry.h"
#include "archive/ObjectElement.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <stdexcept>

namespace {

using Archive::ClassRegistry;
using archive_test::BytesInStream;
using archive_test::failure;
using archive_test::writtenBytes;

// Selects the checks a row gets. Object rows are created by code alone, Value rows need their C++
// type to be created, and Abstract rows must fail to be created.
enum class Kind { Object, Value, Abstract };

// One expected registration. A class added to the registry is covered by these tests once it has a
// row here.
struct Row
{
    // Unique in the table, and the number that typeId() of a created instance must return.
    uint32_t code;
    // The tag, which several codes may share: 112 and 173 are both "Panel".
    const char *name;
    // Must agree with createValue: the test calls that function for Value rows without looking
    // whether it is set.
    Kind kind;
    // Value rows: creates the value through the registry as its own type and returns its typeId.
    std::function<uint32_t()> createValue;
};

// Keeps the type T behind a plain function, so that rows for different value types fit in one
// array.
template<class T> std::function<uint32_t()> valueOf(uint32_t code)
{
    // The code is captured by value because the call comes long after valueOf() has returned. The
    // registry is also consulted only then: the table is built during static initialisation,
    // before SetUp() has registered anything.
    return [code] { return ClassRegistry::instance().create<T>(code)->typeId(); };
}

// No creating function is needed, since the registry makes a stored object from its code alone.
#define OBJECT(code, name)                                                                                             \
    Row                                                                                                                \
    {                                                                                                                  \
        code, name, Kind::Object, nullptr                                                                              \
    }
// Takes the C++ type as well, and passes the code both to the row and to valueOf(), so the code
// looked up and the code expected cannot drift apart.
#define VALUE(type, code, name)                                                                                        \
    Row                                                                                                                \
    {                                                                                                                  \
        code, name, Kind::Value, valueOf<type>(code)                                                                   \
    }
// For classes that have a code and a tag but of which no instance can be made.
#define ABSTRACT(code, name)                                                                                           \
    Row                                                                                                                \
    {                                                                                                                  \
        code, name, Kind::Abstract, nullptr                                                                            \
    }

// The whole table in registration order.
const Row table[] = {
    OBJECT(100, "Fixture"),
    OBJECT(101, "FixtureTemplate"),
    OBJECT(102, "Group"),
    OBJECT(103, "Preset"),
    OBJECT(221, "EditPreset"),
    VALUE(ColourPreset, 104, "ColourPreset"),
    VALUE(PositionPreset, 105, "PositionPreset"),
    VALUE(VideoInputPreset, 106, "VideoInputPreset"),
    ABSTRACT(107, "VideoInputProperties"),
    OBJECT(108, "CanvasProperties"),
    OBJECT(109, "VideoProperties"),
    OBJECT(110, "ArchiveDirectoryPresetPRESET_ARRAY_ID"),
    OBJECT(111, "LiveControlValue"),
    OBJECT(112, "Panel"),
    VALUE(Panel::Interface, 173, "Panel"),
    OBJECT(114, "VideoInputState"),
    OBJECT(115, "VideoModeState"),
    OBJECT(116, "CanvasBackground"),
    OBJECT(117, "LiveControlProfile"),
    VALUE(GroupPlacement, 118, "PositionPreset"),
    VALUE(Parameter, 119, "Parameter"),
    VALUE(LiveControlProfileTemplate, 120, "LiveControlProfileTemplate"),
    VALUE(LiveControlDef, 121, "LiveControlDef"),
    OBJECT(122, "ConfiguredFixtures"),
    VALUE(ColourSpace, 123, "ColourSpace"),
    VALUE(ColourParameters, 124, "ColourParameters"),
    OBJECT(125, "PanelProgress"),
    OBJECT(126, "PanelNetworkState"),
    VALUE(PanelNetworkState::TrunkState, 341, "PanelNetworkState"),
    VALUE(ColourGains, 127, "ColourGains"),
    OBJECT(129, "VideoTimingState"),
    VALUE(PID, 132, "PID"),
    OBJECT(133, "LiveControlState"),
    OBJECT(300, "StackingProperties"),
    OBJECT(134, "GuiState"),
    OBJECT(135, "Layer"),
    OBJECT(136, "MirelModeData"),
    OBJECT(137, "LegacyProjectProperties"),
    OBJECT(138, "ArchiveImageData"),
    OBJECT(139, "MirelModeState"),
    VALUE(ColourReplace, 140, "ColourReplace"),
    VALUE(ColourCorrection, 141, "ColourCorrection"),
    OBJECT(142, "FixtureUsageTracker"),
    OBJECT(143, "GroupUsageTracker"),
    OBJECT(144, "MirelItems"),
    OBJECT(145, "MirelAdjacentFixtures"),
    VALUE(MirelSeam, 146, "MirelSeam"),
    VALUE(MirelModule, 147, "MirelModule"),
    VALUE(ColCalEntry, 148, "ColCalEntry"),
    VALUE(FixTemplateKey, 149, "FixTemplateKey"),
    VALUE(FixturePackId, 151, "FixturePack"),
    VALUE(ActiveAreaPreset, 170, "ActiveAreaPreset"),
    VALUE(TemplateUsage, 171, "FixtureUsageTracker"),
    VALUE(NewProjectData, 172, "NewProjectData"),
    VALUE(DorskProperties, 174, "DorskProperties"),
    OBJECT(175, "DorskConfiguration"),
    OBJECT(176, "VideoSnapshotState"),
    OBJECT(177, "RemoteAppState"),
    OBJECT(178, "BaseFixture"),
    VALUE(ConfiguredFixtures::Entry, 179, "ConfiguredFixtures"),
    OBJECT(180, "DorskFixture"),
    OBJECT(181, "VideoPipelineState"),
    VALUE(ChannelLoopState, 182, "ChannelLoopState"),
    OBJECT(183, "FailoverProperties"),
    OBJECT(184, "FailoverNetworkState"),
    VALUE(ObsoleteMaskingPreset, 200, "ObsoleteMaskingPreset"),
    ABSTRACT(201, "ObsoleteMaskProperties"),
    VALUE(ColourCurves, 204, "ColourCurves"),
    VALUE(CanvasCapacity, 205, "CanvasCapacity"),
    VALUE(Spectrel::Targets, 216, "Spectrel"),
    VALUE(Spectrel::InputTargets, 217, "Spectrel"),
    VALUE(Spectrel::OutputTargets, 210, "Spectrel"),
    VALUE(SpectrelPreset, 211, "SpectrelPreset"),
    OBJECT(212, "SpectrelState"),
    VALUE(Chromaticities, 213, "SpectrelGamut"),
    OBJECT(214, "FixtureTemplateState"),
    VALUE(GroupSlot, 215, "GroupUsageTracker"),
    OBJECT(218, "VideoInputUsageTracker"),
    OBJECT(219, "OutputColorimetry"),
    OBJECT(220, "OutputColorimetryState"),
    OBJECT(222, "PanelOutputState"),
    VALUE(FrameRemappingSettings, 240, "FrameRemappingSettings"),
    OBJECT(241, "IpControlProfile"),
    VALUE(QuentSettings, 260, "QuentSettings"),
    VALUE(ColourLut, 261, "ColourLut"),
    OBJECT(262, "ColourLutData"),
    OBJECT(263, "ColourLut1dData"),
    OBJECT(264, "ColourLut3dData"),
    OBJECT(265, "CameraState"),
    VALUE(NameSet, 266, "NameSet"),
    VALUE(OperatingModeEntry, 267, "OperatingModeEntry"),
    OBJECT(268, "Calvio"),
    VALUE(HiddenMarkerParameters, 280, "HiddenMarkerParameters"),
    VALUE(HiddenMarkerParameters::CommonControls, 281, "HiddenMarkerParameters"),
    VALUE(HiddenMarkerParameters::ColourGain, 320, "HiddenMarkerParameters"),
    VALUE(FanControlSettingEntry, 283, "FanControlSettingEntry"),
    OBJECT(301, "StackingMemberState"),
    OBJECT(302, "StackingCommunicationState"),
    OBJECT(303, "FixtureErrors"),
    OBJECT(321, "ProjectProperties"),
    OBJECT(322, "TestPatternProperties"),
    OBJECT(323, "FrameImageMetadata"),
    OBJECT(324, "FallbackFrame"),
    OBJECT(326, "FrameImageData"),
    OBJECT(327, "ArchiveDirectoryFrameImageMetadataFRAME_STORE_METADATA_ARRAY_ID"),
    VALUE(VeridelParameters, 340, "VeridelParameters"),
    OBJECT(344, "SpectralPreviewPanelInfo"),
    OBJECT(342, "SpectralPreviewUiParams"),
    OBJECT(343, "SpectralPreviewOutput"),
    OBJECT(345, "ArchiveDirectorySpectralPreviewPanelInfoSPECTRAL_PREVIEW_PARAMS_ARRAY_ID"),
    VALUE(FixturePackFixtureEntry, 2000, "FixturePack"),
};

// Gives each test a filled registry. The registry is one shared instance, so registrations stay in
// place from test to test.
class TypeRegistryTest : public ::testing::Test
{
protected:
    // Runs once per test and so calls registerTypes() repeatedly in one process, which works only
    // as long as a repeated call is harmless.
    void SetUp() override { ZentavoObjects::registerTypes(); }
    // The same instance that the functions made by valueOf() ask for themselves.
    ClassRegistry &registry = ClassRegistry::instance();
};

// Walks the table and checks the tag of each code, then creation in the way its kind prescribes.
TEST_F(TypeRegistryTest, EveryCodeHasItsNameAndCreatesItsType)
{
    for (const Row &row : table) {
        // Names the row in each failure message, because the checks below are the same lines for
        // the whole table.
        SCOPED_TRACE(testing::Message() << "code " << row.code << " " << row.name);
        EXPECT_EQ(registry.tagName(row.code), QLatin1String(row.name));
        switch (row.kind) {
        case Kind::Object: {
            std::unique_ptr<Archive::ObjectBase> object = registry.create(row.code);
            // An assertion that ends the test, as the next lines use the pointer.
            ASSERT_TRUE(object);
            EXPECT_EQ(object->typeId(), row.code);
            // A created object has no place in a database yet, so it must not claim an id.
            EXPECT_EQ(object->id(), Archive::INVALID_OBJECT);
            // Called for codes 178 and 262 too; for those two just the result is left unchecked.
            std::unique_ptr<Archive::ObjectBase> copy = object->clone();
            // The base fixture and the empty look-up table have no copy.
            if (row.code != 178 && row.code != 262) {
                ASSERT_TRUE(copy);
                EXPECT_EQ(copy->typeId(), row.code);
            }
            break;
        }
        case Kind::Value:
            // Creates the value as its own type and compares the code it reports, so a code
            // registered for another type shows up here.
            EXPECT_EQ(row.createValue(), row.code);
            // A value type is not a stored object.
            EXPECT_THROW(registry.create(row.code), std::runtime_error);
            break;
        case Kind::Abstract:
            // The whole message is compared, including the code: for row 107 it must end in "id
            // 107".
            EXPECT_EQ(failure([&] { registry.create(row.code); }),
                      "Trying to make an abstract object, id " + std::to_string(row.code));
            break;
        }
    }
}

// The registry refuses a second registration of a code, yet registerTypes() itself may be called
// again. The two rules are checked side by side.
TEST_F(TypeRegistryTest, CodesAreUniqueAndRegisteringAgainChangesNothing)
{
    // insert() reports in its second member whether the code was new, so a repeated row fails and
    // prints its code.
    std::set<uint32_t> codes;
    for (const Row &row : table)
        EXPECT_TRUE(codes.insert(row.code).second) << row.code;
    // The second call in this test, after the one in SetUp(). Since a taken code is refused, the
    // function must notice that its work is already done.
    ZentavoObjects::registerTypes();
    EXPECT_EQ(registry.tagName(100), QStringLiteral("Fixture"));
    // Giving the name already registered for code 100 does not help: the code is taken, and that
    // is enough to refuse.
    EXPECT_EQ(failure([&] { registerObjectType(100, "Fixture", nullptr, typeid(void)); }),
              "Duplicate registration for code 100");
    // Code 282 has no row in the table, so the lookup itself must fail, with a message different
    // from the one for abstract classes.
    EXPECT_EQ(failure([&] { registry.create(282); }), "Bad registry lookup, id 282");
}

// A tag alone cannot tell apart the codes that share it, so the order of registration decides.
// Moving a registration can therefore change what a tag finds.
TEST_F(TypeRegistryTest, SharedNamesFindTheCodeRegisteredFirst)
{
    // "Spectrel" shows that order counts and not the size of the code: 216, 217 and 210 share the
    // tag, and 216 is expected because it comes first, although 210 is lower. "Fixture" and
    // "SpectrelGamut" belong to one code each and serve as plain cases.
    const struct
    {
        const char *name;
        uint32_t code;
    } cases[] = {
        {"Panel", 112},
        {"PositionPreset", 105},
        {"PanelNetworkState", 126},
        {"FixtureUsageTracker", 142},
        {"GroupUsageTracker", 143},
        {"ConfiguredFixtures", 122},
        {"Spectrel", 216},
        {"HiddenMarkerParameters", 280},
        {"FixturePack", 151},
        {"Fixture", 100},
        {"SpectrelGamut", 213},
    };
    for (const auto &c : cases)
        EXPECT_EQ(registry.codeForTag(QLatin1String(c.name)), c.code) << c.name;
    // A text stream that peeks the element name of a stored object gets the object class.
    EXPECT_EQ(registry.createFromTag(QStringLiteral("Panel"))->typeId(), 112u);
}

// Some derived classes have a code of their own and others go under the code of their base. A
// caller that chooses by typeId() has to know which applies.
TEST_F(TypeRegistryTest, DerivedClassesReportTheirOwnCodes)
{
    HiddenMarkerParameters::RedSpyControls redSpy;
    HiddenMarkerParameters::StarTrackerColourControls starTracker;
    // Both control classes answer 281 through a base reference, so typeId() does not tell them
    // apart from each other or from plain CommonControls.
    const HiddenMarkerParameters::CommonControls &asCommon = redSpy;
    EXPECT_EQ(asCommon.typeId(), 281u);
    EXPECT_EQ(static_cast<const HiddenMarkerParameters::CommonControls &>(starTracker).typeId(), 281u);

    std::unique_ptr<Archive::ObjectBase> editPreset = registry.create(221);
    // An edit preset can be used wherever a Preset is expected, yet it keeps its own code 221
    // instead of the 103 of Preset.
    EXPECT_NE(dynamic_cast<Preset *>(editPreset.get()), nullptr);
    EXPECT_EQ(editPreset->typeId(), 221u);
    EXPECT_EQ(static_cast<EditPreset *>(editPreset.get())->activePresetId, 0xFFFFFFFFu);

    // Codes 100 and 180 create different classes that share the base BaseFixture, and each still
    // reports its own code.
    for (uint32_t code : {100u, 180u}) {
        std::unique_ptr<Archive::ObjectBase> fixture = registry.create(code);
        EXPECT_NE(dynamic_cast<BaseFixture *>(fixture.get()), nullptr);
        EXPECT_EQ(fixture->typeId(), code);
    }
    // The stored object with code 117 derives from LiveControlProfileTemplate, which is registered
    // in its own right as a value with code 120.
    std::unique_ptr<Archive::ObjectBase> profile = registry.create(117);
    EXPECT_NE(dynamic_cast<LiveControlProfileTemplate *>(profile.get()), nullptr);
}

// A project stream names its objects by code: reading an element of every object code must reach
// the class, never fail the lookup.
TEST_F(TypeRegistryTest, ObjectElementsOfEveryCodeFindTheirClass)
{
    for (const Row &row : table) {
        // Value and abstract codes are left out because the registry does not create them from the
        // code alone.
        if (row.kind != Kind::Object)
            continue;
        // Only the start of the block is written, with no content and no end. That is enough to
        // make the reader look up the class.
        const QByteArray element = writtenBytes([&](OutStream &out) { out.beginType(row.code, true); });
        BytesInStream in(element, 502);
        const std::string text = failure([&] { Archive::readObjectElement(in.stream()); });
        // Reading may still fail afterwards, since the element has no content for the class to
        // read. The test therefore looks for the lookup error alone and accepts other messages.
        EXPECT_EQ(text.find("Bad registry lookup"), std::string::npos) << row.code << ": " << text;
    }
}

// The class is registered, so that its code and tag are known, but its content cannot be streamed.
// Both directions must fail with a message naming the type instead of passing over the data.
TEST_F(TypeRegistryTest, StandInsRefuseToStream)
{
    const QByteArray empty;
    // An empty stream will do: the expected message is the refusal itself, not a complaint about
    // missing data.
    BytesInStream in(empty, 502);
    ObsoleteMaskingPreset masking;
    EXPECT_EQ(failure([&] { masking.read(in.stream()); }),
              "ObsoleteMaskingPreset (type 200) cannot be read from a stream yet");
    // writtenBytes() provides the stream to write to, and the exception has to pass through it to
    // reach failure().
    EXPECT_EQ(failure([&] { writtenBytes([&](OutStream &out) { masking.write(out); }); }),
              "ObsoleteMaskingPreset (type 200) cannot be written to a stream yet");
}

// Creates values through the registry and not by their constructors, so a factory that set up
// something different would be found.
TEST_F(TypeRegistryTest, FactoriesCreateTheDefaultStates)
{
    // Value records whose defaults other records and the set-up rely on.
    EXPECT_EQ(registry.create<PID>(132)->id, 0xFFFFu);
    const std::unique_ptr<FixTemplateKey> key = registry.create<FixTemplateKey>(149);
    // The default key has each of its three parts at the largest value: two of 8 bits and one of
    // 16.
    EXPECT_EQ(*key, FixTemplateKey(0xFF, 0xFF, 0xFFFF));
    const std::unique_ptr<Spectrel::OutputTargets> output = registry.create<Spectrel::OutputTargets>(210);
    // The output starts by following the input, while the input targets, checked next, start with
    // a fixed gamut.
    EXPECT_EQ(output->gamut, Spectrel::RgbTargets::MatchInput);
    EXPECT_EQ(registry.create<Spectrel::InputTargets>(217)->gamut, Spectrel::RgbTargets::Rec2020);
    const std::unique_ptr<QuentSettings> quent = registry.create<QuentSettings>(260);
    EXPECT_EQ(quent->cameraAddress, 0xC0A80001u);
    // No camera-control password is built in.
    EXPECT_TRUE(quent->cameraPassword.isEmpty());
    const std::unique_ptr<OperatingModeEntry> mode = registry.create<OperatingModeEntry>(267);
    // Each entry of the name set starts with the same text, not just the first.
    for (const QString &name : mode->names.names)
        EXPECT_EQ(name, QStringLiteral("New Operating Mode"));
    EXPECT_EQ(registry.create<HiddenMarkerParameters::ColourGain>(320)->gain, 100);
    const std::unique_ptr<HiddenMarkerParameters::CommonControls> controls =
        registry.create<HiddenMarkerParameters::CommonControls>(281);
    // An exact comparison works here because 5.0 has an exact binary form.
    EXPECT_EQ(controls->trackerDistance, 5.0);
    EXPECT_EQ(controls->markerSeed, 1);
}

// Needs neither the registry nor a database, as it compares the reference numbers alone.
TEST(WellKnownObjectsTest, ReferencesAreDistinctAndInTheCurrentDatabase)
{
    // Kept by hand: a new well-known reference is covered only after it is added to this list.
    const Archive::ObjectRef refs[] = {
        canvasPropertiesRef,
        videoPropertiesRef,
        presetDirectoryRef,
        liveControlProfileRef,
        guiStateRef,
        mirelModeDataRef,
        archiveImageDataRef,
        dorskConfigurationRef,
        failoverPropertiesRef,
        ipControlProfileRef,
        stackingPropertiesRef,
        projectPropertiesRef,
        testPatternPropertiesRef,
        fallbackFrameRef,
        frameStoreDirectoryRef,
        spectralPreviewDirectoryRef,
        editPresetRef,
        videoModeStateRef,
        configuredFixturesRef,
        panelProgressRef,
        panelNetworkStateRef,
        videoTimingStateRef,
        liveControlStateRef,
        mirelAdjacentFixturesRef,
        mirelModeStateRef,
        remoteAppStateRef,
        videoSnapshotStateRef,
        videoPipelineStateRef,
        failoverNetworkStateRef,
        spectrelStateRef,
        outputColorimetryStateRef,
        panelOutputStateRef,
        cameraStateRef,
        stackingMemberStateRef,
        stackingCommunicationStateRef,
        fixtureErrorsRef,
        spectralPreviewUiParamsRef,
        spectralPreviewOutputRef,
        videoInputUsageTrackerRef,
        fixtureUsageTrackerRef,
        groupUsageTrackerRef,
    };
    std::set<Archive::ObjectRef> distinct;
    for (const Archive::ObjectRef &ref : refs) {
        // Database 0 stands for whichever database is current, so the references work without
        // knowing its real id.
        EXPECT_EQ(ref.databaseId, 0u);
        // Two equal references would make two different objects share one place. The message gives
        // the array and the object number of the second one.
        EXPECT_TRUE(distinct.insert(ref).second) << ref.arrayId << "/" << ref.objectId;
    }
    // Fixed numbers for a few references, in the order database, array, object. They catch a
    // renumbering that would still leave the references distinct; the last one is object 2 of
    // array 11.
    EXPECT_EQ(dorskConfigurationRef, Archive::ObjectRef(0, 0, 9));
    EXPECT_EQ(editPresetRef, Archive::ObjectRef(0, 4, 0));
    EXPECT_EQ(spectralPreviewOutputRef, Archive::ObjectRef(0, 9, 21));
    EXPECT_EQ(groupUsageTrackerRef, Archive::ObjectRef(0, 11, 2));
}

} // namespace
