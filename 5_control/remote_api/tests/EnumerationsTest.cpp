// The 27 remote-control enumerations: every name both ways, exact comparison, names shared by
// several enumerations.

#include "remote_api/registry/Enumerations.h"

#include <gtest/gtest.h>

#include <vector>

using namespace RemoteApi;

namespace {

struct Enumeration
{
    EnumKind kind;
    const char *typeName;
    std::vector<const char *> names; // in value order
};

// Written from the interface's documentation, not from the tables under test.
const std::vector<Enumeration> &enumerations()
{
    // Built on the first call and then shared, so the returned reference stays valid. Each row
    // carries its own kind number and is checked by that, not by its position. Inserting a name
    // inside a row raises the expected value of the names behind it by one.
    static const std::vector<Enumeration> all = {
        {0, "RedundantCableLoopState", {"loop-found", "no-loop-found", "incorrect-loop-found", "one-to-many-error"}},
        {1, "FailoverRoleId", {"primary", "backup"}},
        {2, "HdmiInputColourFormat", {"from-input", "rgb", "ycbcr"}},
        {3, "DviInputColourFormat", {"rgb", "ypbpr601", "ypbpr709"}},
        {4, "InputColourSpace", {"rec-2020", "dci-p3", "rec-709", "aces-cg", "custom"}},
        {5, "HdmiInputHdrFormat", {"standard-dynamic-range", "perceptual-quantiser", "hybrid-log-gamma"}},
        {6,
         "InputHdrFormatOverride",
         {"from-input", "standard-dynamic-range", "perceptual-quantiser", "hybrid-log-gamma"}},
        {7, "HdmiInputQuantisationRange", {"from-input", "full", "limited"}},
        {8, "ProcessorType", {"casko", "ferro", "orlen", "dunlo", "varro"}},
        {9, "TestPatternFormat", {"from-input", "standard-dynamic-range", "perceptual-quantiser", "hybrid-log-gamma"}},
        {10,
         "TestPatternType",
         {"mavrel",
          "red",
          "green",
          "blue",
          "cyan",
          "magenta",
          "yellow",
          "white",
          "black",
          "grid",
          "scrolling-grid",
          "checkerboard",
          "scrolling-checkerboard",
          "colour-bars",
          "scrolling-colour-bars",
          "gradient",
          "scrolling-gradient",
          "strobe",
          "smpte-bars",
          "scrolling-smpte-bars",
          "custom-colour",
          "custom",
          "forty-five-degree-grid",
          "scrolling-forty-five-degree-grid",
          "custom-gradient",
          "scrolling-custom-gradient"}},
        {11, "VideoSource", {"dvi", "hdmi", "sdi"}},
        {12, "FrameRemappingMode", {"colour", "video"}},
        {13, "QuentType", {"none", "speed", "angle"}},
        {14, "QuentViewerMode", {"eye", "camera"}},
        {15, "QuentDarkTimeMode", {"time", "percentage"}},
        {16, "HdmiInputSampling", {"rgb", "ycbcr422", "ycbcr444", "ycbcr420"}},
        {17, "ColourReplaceMethod", {"set-to-colour", "transform-to-colour"}},
        {18, "GenlockPhaseOffsetMode", {"none", "angle", "fraction", "absolute"}},
        {19, "GenlockSource", {"internal", "sdi", "sdi-a", "sdi-b", "hdmi", "dvi", "ref-in", "active-input"}},
        {20, "SpectrelInputWhiteGamut", {"d65", "aces", "colour-temperature", "custom"}},
        {21, "SpectrelOutputRgbMode", {"achievable", "custom"}},
        {22, "SpectrelOutputMode", {"match-input", "achievable", "custom"}},
        {23, "Orientation", {"horizontal", "vertical"}},
        {24, "QuentSensorType", {"any", "global-shutter", "rolling-shutter"}},
        {25, "HiddenMarkersMode", {"none", "redspy", "startracker", "custom"}},
        {26, "ImageScalingMode", {"1:1", "stretch", "fit", "fill"}},
    };
    return all;
}

} // namespace

TEST(EnumerationsTest, EveryNameBothWays)
{
    size_t count = 0;
    // A kind that is counted in EnumKindCount but has no row here would go untested, so the sizes
    // must agree before the loop starts.
    ASSERT_EQ(enumerations().size(), size_t(EnumKindCount));
    for (const Enumeration &e : enumerations()) {
        EXPECT_EQ(enumTypeName(e.kind).toStdString(), e.typeName);
        QStringList expected;
        // The index is the expected value: for VideoSource "dvi" must be 0, "hdmi" 1 and "sdi" 2,
        // in both directions.
        for (int value = 0; value < int(e.names.size()); ++value) {
            const QString name = QString::fromLatin1(e.names[size_t(value)]);
            expected << name;
            EXPECT_EQ(enumValueName(e.kind, value), name) << e.typeName << " " << value;
            EXPECT_EQ(enumValueOfName(e.kind, name), value) << e.typeName << " " << e.names[size_t(value)];
            ++count;
        }
        EXPECT_EQ(enumNames(e.kind), expected) << e.typeName;
        // The nearest values outside the range on either side: VideoSource with its three names is
        // asked for 3 and for -1.
        EXPECT_EQ(enumValueName(e.kind, int(e.names.size())), QStringLiteral("???")) << e.typeName;
        EXPECT_EQ(enumValueName(e.kind, -1), QStringLiteral("???")) << e.typeName;
    }
    // The sum of all row lengths. It guards the expected table as well: a name missing both here
    // and in the table under test would pass the loop but not this total.
    EXPECT_EQ(count, 114u);
}

TEST(EnumerationsTest, ExactComparisonAndSharedNames)
{
    struct Case
    {
        EnumKind kind;
        const char *text;
        int value;
    };
    // Upper case, a blank before or after, and an empty text must all miss. The shared names show
    // that the kind decides: "sdi" is 2 as a VideoSource but 1 as a GenlockSource, and "rgb" is 0
    // or 1. Kinds 27 and 255 lie past the last kind, 26, and must give -1.
    const std::vector<Case> cases = {
        {EnumKindOf<HdmiInputSampling>::value, "rgb", 0},
        {EnumKindOf<HdmiInputSampling>::value, "RGB", -1},
        {EnumKindOf<HdmiInputSampling>::value, " rgb", -1},
        {EnumKindOf<HdmiInputSampling>::value, "rgb ", -1},
        {EnumKindOf<HdmiInputSampling>::value, "", -1},
        {EnumKindOf<HdmiInputColourFormat>::value, "rgb", 1},
        {EnumKindOf<DviInputColourFormat>::value, "rgb", 0},
        {EnumKindOf<ImageScalingMode>::value, "1:1", 0},
        {EnumKindOf<VideoSource>::value, "sdi", 2},
        {EnumKindOf<GenlockSource>::value, "sdi", 1},
        {EnumKindOf<VideoSource>::value, "hdmi", 1},
        {EnumKindOf<GenlockSource>::value, "hdmi", 4},
        {27, "rgb", -1},
        {255, "rgb", -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(enumValueOfName(c.kind, QString::fromLatin1(c.text)), c.value)
            << int(c.kind) << " '" << c.text << "'";
}

TEST(EnumerationsTest, TypedOperations)
{
    EXPECT_EQ(EnumNames<TestPatternType>::toString(TestPatternType::ScrollingCustomGradient),
              QStringLiteral("scrolling-custom-gradient"));
    // ScrollingCustomGradient is the last of 26 names and has the value 25, so 26 is the first
    // value without a name.
    EXPECT_EQ(EnumNames<TestPatternType>::toString(26), QStringLiteral("???"));
    EXPECT_EQ(EnumNames<VideoSource>::toString(4), QStringLiteral("???"));
    // The same text gives 2 here and 1 in the next check, because the template argument selects
    // the table.
    EXPECT_EQ(EnumNames<VideoSource>::fromString(QStringLiteral("sdi")), int(VideoSource::Sdi));
    EXPECT_EQ(EnumNames<GenlockSource>::fromString(QStringLiteral("sdi")), int(GenlockSource::Sdi));
    EXPECT_EQ(EnumNames<ProcessorType>::names(), (QStringList{"casko", "ferro", "orlen", "dunlo", "varro"}));
    EXPECT_EQ(EnumNames<TestPatternType>::names().size(), 26);
    EXPECT_EQ(EnumNames<TestPatternType>::names().first(), QStringLiteral("mavrel"));
    EXPECT_EQ(EnumNames<ImageScalingMode>::toString(ImageScalingMode::OneToOne), QStringLiteral("1:1"));
    // The functions that take a kind number must also cope with numbers that no type stands for.
    EXPECT_EQ(enumValueName(27, 0), QStringLiteral("???"));
    EXPECT_TRUE(enumNames(255).isEmpty());
    EXPECT_TRUE(enumTypeName(255).isEmpty());
}
