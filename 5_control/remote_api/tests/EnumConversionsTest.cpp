// The conversions between project values and interface enumeration values: every pair as a table
// with its round trip, the holes and ends of the tables, and the conversions that ask the platform.

#include "remote_api/endpoints/EnumConversions.h"

#include "platform_definitions/CaskoPlatformDefinition.h"
#include "platform_definitions/DunloPlatformDefinition.h"
#include "platform_definitions/FerroPlatformDefinition.h"
#include "platform_definitions/OrlenPlatformDefinition.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "remote_api/registry/Enumerations.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace RemoteApi;

namespace {

// One pair: the interface values it knows, the project value a toApi conversion starts from
// (taken as a number), and the numbers beyond the enumeration.
struct Pair
{
    const char *name;
    // Interface values run from 0 without gaps, so this count is also the first number that must
    // be refused.
    quint8 values;
    std::function<std::optional<int>(quint8)> back; // fromApi, the project value as a number
    std::function<int(int)> to; // toApi of a project number
};

// Brings a typed fromApi function to the common signature of the table. T is deduced from the
// function pointer, and an empty optional stays empty, so a refusal can't be mistaken for project
// value 0.
template<typename T> std::function<std::optional<int>(quint8)> numbered(std::optional<T> (*from)(quint8))
{
    return [from](quint8 value) -> std::optional<int> {
        const std::optional<T> project = from(value);
        return project ? std::optional<int>(int(*project)) : std::nullopt;
    };
}

// The counterpart for toApi functions. The number is cast to T unchecked, which is enough here
// because the round trip passes in only numbers that numbered() produced.
template<typename T> std::function<int(int)> fromNumber(int (*to)(T))
{
    return [to](int project) { return to(T(project)); };
}

// Starts from the interface side: value to project value and back. This shows that no two
// interface values share a project value, but not that the right one was chosen; HolesAndEnds pins
// some of those. For "Orientation", 0 and 1 must return unchanged, while 2 and 255 must be
// refused.
TEST(EnumConversions, EveryPairRoundTrips)
{
    const Pair pairs[] = {
        {"HdmiInputColourFormat", 3, numbered(fromApiHdmiInputColourFormat), fromNumber(toApiHdmiInputColourFormat)},
        {"DviInputColourFormat", 3, numbered(fromApiDviInputColourFormat), fromNumber(toApiDviInputColourFormat)},
        {"HdmiInputQuantisationRange", 3, numbered(fromApiHdmiInputQuantisationRange),
         fromNumber(toApiHdmiInputQuantisationRange)},
        {"QuentType", 3, numbered(fromApiQuentType), fromNumber(toApiQuentType)},
        {"QuentViewerMode", 2, numbered(fromApiQuentViewerMode), fromNumber(toApiQuentViewerMode)},
        {"QuentDarkTimeMode", 2, numbered(fromApiQuentDarkTimeMode), fromNumber(toApiQuentDarkTimeMode)},
        {"ColourReplaceMethod", 2, numbered(fromApiColourReplaceMethod), fromNumber(toApiColourReplaceMethod)},
        {"GenlockPhaseOffsetMode", 4, numbered(fromApiGenlockPhaseOffsetMode), fromNumber(toApiGenlockPhaseOffsetMode)},
        {"QuentSensorType", 3, numbered(fromApiQuentSensorType), fromNumber(toApiQuentSensorType)},
        {"TestPatternFormat", 4, numbered(fromApiTestPatternFormat), fromNumber(toApiTestPatternFormat)},
        {"InputHdrFormatOverride", 4, numbered(fromApiInputHdrFormatOverride), fromNumber(toApiInputHdrFormatOverride)},
        {"FrameRemappingMode", 2, numbered(fromApiFrameRemappingMode),
         [](int colour) { return toApiFrameRemappingMode(colour != 0); }},
        {"InputColourSpace", 5, numbered(fromApiInputColourSpace), fromNumber(toApiInputColourSpace)},
        {"SpectrelOutputRgbMode", 2, numbered(fromApiSpectrelOutputRgbMode), fromNumber(toApiSpectrelOutputRgbMode)},
        {"SpectrelOutputMode", 3, numbered(fromApiSpectrelOutputMode), fromNumber(toApiSpectrelOutputMode)},
        {"SpectrelInputWhiteGamut", 4, numbered(fromApiSpectrelInputWhiteGamut),
         fromNumber(toApiSpectrelInputWhiteGamut)},
        {"Orientation", 2, numbered(fromApiOrientation), fromNumber(toApiOrientation)},
        {"HiddenMarkersMode", 4, numbered(fromApiHiddenMarkersMode), fromNumber(toApiHiddenMarkersMode)},
        {"ImageScalingMode", 4, numbered(fromApiImageScalingMode), fromNumber(toApiImageScalingMode)},
    };
    for (const Pair &pair : pairs) {
        for (quint8 value = 0; value < pair.values; ++value) {
            const std::optional<int> project = pair.back(value);
            // An assertion, since the next line dereferences the optional. The value is printed as
            // int because a quint8 would appear as a character.
            ASSERT_TRUE(project.has_value()) << pair.name << " " << int(value);
            EXPECT_EQ(pair.to(*project), value) << pair.name << " " << int(value);
        }
        // Past the end, and an unknown name cut to 8 bits.
        EXPECT_FALSE(pair.back(pair.values).has_value()) << pair.name;
        // 255 is what -1 becomes in a quint8, and also what some toApi conversions give for a
        // hole, so neither result converts back into a project value.
        EXPECT_FALSE(pair.back(255).has_value()) << pair.name;
    }
}

// Pins two different results for project values without an interface value: 255 for a hole and -1
// for a value outside the table. Which one applies depends on the conversion, not on the value
// alone: MatchInput gives 255 as a colour space but 0 as an output mode, and AcesCg gives 3 as a
// colour space but -1 as an output mode.
TEST(EnumConversions, HolesAndEnds)
{
    using T = Spectrel::RgbTargets;
    const struct
    {
        const char *name;
        // Kept as int so that 255 and -1 stay distinct; as quint8 they would compare equal.
        int got, expected;
    } cases[] = {
        {"colour space of achievable", toApiInputColourSpace(T::Achievable), 255},
        {"colour space of match-input", toApiInputColourSpace(T::MatchInput), 255},
        {"colour space past the end", toApiInputColourSpace(T::AcesAp1), -1},
        {"colour space of custom", toApiInputColourSpace(T::Custom), 4},
        {"colour space of aces-cg", toApiInputColourSpace(T::AcesCg), 3},
        {"output mode of aces-cg", toApiSpectrelOutputMode(T::AcesCg), -1},
        {"output mode of rec-2020", toApiSpectrelOutputMode(T::Rec2020), 255},
        {"output mode of match-input", toApiSpectrelOutputMode(T::MatchInput), 0},
        {"rgb mode of rec-709", toApiSpectrelOutputRgbMode(T::Rec709), -1},
        {"white gamut of match-input", toApiSpectrelInputWhiteGamut(Spectrel::WhiteTargets::MatchInput), 255},
        {"white gamut of aces", toApiSpectrelInputWhiteGamut(Spectrel::WhiteTargets::Aces), 1},
        {"failover backup", toApiFailoverRoleId(FailoverRole::Backup), 1},
        {"failover past the end", toApiFailoverRoleId(FailoverRole(2)), -1},
        {"quent follow-camera", toApiQuentType(QuentMode::FollowCamera), -1},
        {"hdmi hdr of from-input", toApiHdmiInputHdrFormat(HdrFormat::FromInput), -1},
        {"hdmi hdr of hlg", toApiHdmiInputHdrFormat(HdrFormat::Hlg), 2},
        {"test pattern format unknown", toApiTestPatternFormat(HdrFormat::Unknown), -1},
        {"sampling 3", toApiHdmiInputSampling(3), 3},
        {"sampling 4", toApiHdmiInputSampling(4), 255},
        {"stretch", toApiImageScalingMode(Vortan::ScaleMode::Stretch), 1},
        {"fit", toApiImageScalingMode(Vortan::ScaleMode::FitInside), 2},
        {"vertical", toApiOrientation(Qt::Vertical), 1},
        {"no orientation", toApiOrientation(Qt::Orientation(0)), -1},
        {"remapped colour", toApiFrameRemappingMode(true), 0},
    };
    for (const auto &row : cases) {
        EXPECT_EQ(row.got, row.expected) << row.name;
    }
    // Interface numbers differ from Qt's own, where Horizontal is 1 and Vertical is 2: interface 0
    // is Horizontal and 1 is Vertical. That is why Qt::Orientation(0) has no counterpart in the
    // table above.
    EXPECT_EQ(fromApiOrientation(0), Qt::Horizontal);
    EXPECT_FALSE(fromApiOrientation(2).has_value());
    // The 9 is no expected result, so reading 3 afterwards proves the write. The refused 4 must
    // then leave that 3 in place.
    quint8 loop = 9;
    EXPECT_TRUE(toApiRedundantCableLoopState(3, loop));
    EXPECT_EQ(loop, 3);
    EXPECT_FALSE(toApiRedundantCableLoopState(4, loop));
    EXPECT_EQ(loop, 3);
}

// Compares the names of the converted values, not their numbers, so it checks the conversion
// together with the name table. A null platform gives -1.
TEST(EnumConversions, ProcessorTypeByModel)
{
    const CaskoPlatformDefinition casko;
    const DunloPlatformDefinition dunlo;
    const FerroPlatformDefinition ferro;
    const VarroPlatformDefinition varro;
    const OrlenPlatformDefinition orlen;
    const struct
    {
        const PlatformDefinition *platform;
        const char *name;
    } cases[] = {{&casko, "casko"}, {&dunlo, "dunlo"}, {&ferro, "ferro"}, {&varro, "varro"}, {&orlen, "orlen"}};
    for (const auto &row : cases) {
        EXPECT_EQ(EnumNames<ProcessorType>::toString(toApiProcessorType(row.platform)).toStdString(), row.name);
    }
    EXPECT_EQ(toApiProcessorType(nullptr), -1);
}

TEST(EnumConversions, VideoSourcesAndGenlock)
{
    VideoInputKey key;
    key.kind = VideoInputKey::Dvi;
    // An index set beforehand shows that choosing HDMI changes only the kind: 4 is still there
    // afterwards.
    key.index = 4;
    fromApiVideoSource(1, key);
    EXPECT_EQ(key.kind, quint32(VideoInputKey::Hdmi));
    EXPECT_EQ(key.index, 4);
    quint8 out = 9;
    EXPECT_TRUE(toApiVideoSource(key, out));
    EXPECT_EQ(out, 1);
    fromApiVideoSource(3, key);
    EXPECT_EQ(key.kind, quint32(VideoInputKey::Internal));
    // Interface value 3 replaces the index as well, with 255. It works in one direction only: the
    // resulting key has no way back, and the failed conversion leaves out at 9. The loop below
    // therefore round-trips just 0 to 2.
    EXPECT_EQ(key.index, 255);
    out = 9;
    EXPECT_FALSE(toApiVideoSource(key, out));
    EXPECT_EQ(out, 9);
    for (quint8 value = 0; value < 3; ++value) {
        VideoInputKey made;
        fromApiVideoSource(value, made);
        ASSERT_TRUE(toApiVideoSource(made, out));
        EXPECT_EQ(out, value);
    }

    // A platform with one SDI input and one with two.
    const CaskoPlatformDefinition casko;
    const VarroPlatformDefinition varro;
    VideoInputKey secondSdi;
    secondSdi.kind = VideoInputKey::Sdi;
    secondSdi.index = 1;
    // The casts give both list elements one type, without which the braced list couldn't be
    // deduced.
    for (const PlatformDefinition *platform :
         {static_cast<const PlatformDefinition *>(&casko), static_cast<const PlatformDefinition *>(&varro)}) {
        // The platform is asked for its second SDI input, whose index is 1 counting from 0, so the
        // expectation follows the definition instead of the model's name.
        const bool two = platform->isVideoInputSupported(secondSdi);
        for (quint8 value = 0; value < 8; ++value) {
            const std::optional<VideoInputKey> made = fromApiGenlockSource(value);
            ASSERT_TRUE(made.has_value()) << int(value);
            // Values 1 and 2 produce the same key, so the way back can't tell them apart and the
            // platform decides: both return as 2 where a second SDI input exists and as 1 where it
            // doesn't. The other values, such as 5, return unchanged.
            const int expected = value == 1 || value == 2 ? (two ? 2 : 1) : value;
            EXPECT_EQ(toApiGenlockSource(*made, platform), expected) << int(value) << " two " << two;
        }
        EXPECT_FALSE(fromApiGenlockSource(8).has_value());
    }
    // Builds keys from bare numbers, to reach combinations that fromApiGenlockSource doesn't
    // produce.
    const auto keyOf = [](quint32 kind, quint8 index) {
        VideoInputKey made;
        made.kind = kind;
        made.index = index;
        return made;
    };
    EXPECT_EQ(fromApiGenlockSource(1), fromApiGenlockSource(2));
    EXPECT_EQ(toApiGenlockSource(keyOf(2, 2), &casko), -1);
    // Whether an index is accepted depends on the kind: index 3 is refused for kind 0 but gives 5
    // for kind 1.
    EXPECT_EQ(toApiGenlockSource(keyOf(0, 3), &casko), -1);
    EXPECT_EQ(toApiGenlockSource(keyOf(1, 3), &casko), 5);
    EXPECT_EQ(toApiGenlockSource(keyOf(6, 1), &casko), 4);
    // Without a current platform: no second SDI input.
    EXPECT_EQ(toApiGenlockSource(keyOf(2, 0)), 1);
}

TEST(EnumConversions, TestPatterns)
{
    for (quint8 value = 0; value < 26; ++value) {
        // Starts as the quint32 alternative, so the check below proves that the conversion
        // switched the variant to a pattern type.
        TestPatternSelection selection = quint32(7);
        ASSERT_TRUE(fromApiTestPatternType(value, selection)) << int(value);
        ASSERT_TRUE(std::holds_alternative<::TestPatternType>(selection));
        quint8 out = 99;
        EXPECT_TRUE(toApiTestPatternType(selection, out));
        EXPECT_EQ(out, value);
    }
    TestPatternSelection selection = ::TestPatternType::Red;
    // 26 is the first number past the end; the refusal must leave the earlier selection, Red,
    // untouched.
    EXPECT_FALSE(fromApiTestPatternType(26, selection));
    EXPECT_EQ(std::get<::TestPatternType>(selection), ::TestPatternType::Red);
    EXPECT_TRUE(fromApiTestPatternType(21, selection));
    EXPECT_EQ(std::get<::TestPatternType>(selection), ::TestPatternType::CustomTestPattern);

    quint8 out = 99;
    // The pattern numbers 16 and 28 have no interface value, and out keeps its 99 through both
    // refusals.
    EXPECT_FALSE(toApiTestPatternType(::TestPatternType(16), out));
    EXPECT_FALSE(toApiTestPatternType(::TestPatternType(28), out));
    EXPECT_EQ(out, 99);
    EXPECT_TRUE(toApiTestPatternType(::TestPatternType(0), out));
    EXPECT_EQ(out, 0);
    // A selection holding a number also becomes 21, the value of CustomTestPattern. The number is
    // lost on the way: 12 goes out as 21, and 21 comes back as the pattern type without the 12.
    EXPECT_TRUE(toApiTestPatternType(quint32(12), out));
    EXPECT_EQ(out, 21);
}

} // namespace
