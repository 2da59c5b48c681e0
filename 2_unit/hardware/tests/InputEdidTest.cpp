// The unit's input EDIDs as Debian's edid-decode reads them: the unit's identity, colour, the
// preferred mode and the modes of each variant; and the mode sets against builds of the expected
// sets through the EDID builder itself.

#include "hardware/InputEdid.h"
#include "hardware/CeaExtensionBlock.h"
#include "hardware/Edid.h"
#include "hardware/EdidBaseBlock.h"
#include "hardware/EdidBlock.h"
#include "hardware/EdidBuilder.h"

#include "EdidDecode.h"
#include "testing/Bytes.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>

namespace {

const QString productName = QStringLiteral("Corvane");

// Bits 6-4 of byte 20 (8 bits per colour) are an EDID 1.4 field; edid-decode reads this 1.3 EDID's
// byte 20 by the 1.3 rules, where bit 5 is reserved. Sources take the byte as it is; the unit has
// always offered it.
const QString depthBitFailure =
    QStringLiteral("Basic Display Parameters & Features: Digital Video Interface Standard set to reserved value 0x20.");

struct Decoded
{
    QString output;
    QString manufacturer;
    int model = -1;
    double gamma = 0;
    std::map<std::string, std::pair<double, double>> colours; // "Red" -> (x, y)
    std::string preferred; // "1920x1080@60", the first detailed timing
    std::set<std::string> modes; // every timing, its rate rounded
    bool hdrStaticMetadata = false;
    bool bt2020 = false;
};

std::string modeText(const QString &width, const QString &height, double rate)
{
    return (width + 'x' + height + '@' + QString::number(std::lround(rate))).toStdString();
}

// Runs edid-decode on the EDID and reads its report; a check failure other than the 1.3 depth bit
// fails the test.
Decoded decode(const QByteArray &edid, bool depthBits)
{
    Decoded d;
    const edid_decode::Result result = edid_decode::run({"-c", "-s", "-"}, edid);
    d.output = result.output;
    EXPECT_TRUE(result.ran) << result.output.toStdString();
    const QStringList expectedFailures = depthBits ? QStringList{depthBitFailure} : QStringList();
    EXPECT_EQ(edid_decode::failures(result), expectedFailures) << result.output.toStdString();

    const QRegularExpression timing(
        QStringLiteral(R"(^\s+(DMT 0x[0-9a-f]+|GTF\s*|CVT\s*|DTD\s+(\d+)|VIC\s+\d+):\s+(\d+)x(\d+)\s+([\d.]+) Hz)"));
    const QRegularExpression colour(QStringLiteral(R"(^\s+(Red|Green|Blue|White)\s*: ([\d.]+), ([\d.]+)$)"));
    for (const QString &line : d.output.split('\n')) {
        if (line.startsWith(QLatin1String("    Manufacturer: ")))
            d.manufacturer = line.mid(18);
        else if (line.startsWith(QLatin1String("    Model: ")))
            d.model = line.mid(11).toInt();
        else if (line.startsWith(QLatin1String("    Gamma: ")))
            d.gamma = line.mid(11).toDouble();
        else if (line == QLatin1String("  HDR Static Metadata Data Block:"))
            d.hdrStaticMetadata = true;
        else if (line == QLatin1String("    BT2020RGB"))
            d.bt2020 = true;
        if (const QRegularExpressionMatch m = colour.match(line); m.hasMatch())
            d.colours[m.captured(1).toStdString()] = {m.captured(2).toDouble(), m.captured(3).toDouble()};
        if (const QRegularExpressionMatch m = timing.match(line); m.hasMatch()) {
            const std::string mode = modeText(m.captured(3), m.captured(4), m.captured(5).toDouble());
            d.modes.insert(mode);
            if (m.captured(2) == QLatin1String("1"))
                d.preferred = mode;
        }
    }
    return d;
}

// The blocks as the input EDID is made, from a request the test fills.
QByteArray reference(EdidBuilder request, uint8_t inputBits)
{
    EdidBaseBlock base;
    base.reset();
    base.setDefaults();
    base.setGamma(2.35f);
    CeaExtensionBlock extension;
    extension.reset();
    request.monitorName = productName;
    request.maxPixelClockMHz = 600;
    request.hasMaxPixelClock = true;
    request.build(base, extension);
    base.setManufacturer(0xD236, 64);
    base[20] |= inputBits;
    base.updateChecksum();
    extension.updateChecksum();
    return edidBytes(base, extension);
}

EdidTiming mode(uint32_t width, uint32_t height, float rate, bool flag = false)
{
    return EdidTiming{width, height, rate, flag};
}

std::set<std::string> texts(std::initializer_list<const char *> modes)
{
    return std::set<std::string>(modes.begin(), modes.end());
}

struct Variant
{
    const char *name;
    std::function<bool(QByteArray &)> build;
    uint8_t inputBits;
    bool hdr;
    std::string preferred;
    std::set<std::string> modes;
};

// A failure prints the case as its name, not as the row's bytes.
void PrintTo(const Variant &c, std::ostream *os)
{
    *os << c.name;
}

class InputEdidVariants : public ::testing::TestWithParam<Variant>
{ };

TEST_P(InputEdidVariants, EdidDecodeReadsTheUnitsEdid)
{
    const Variant &v = GetParam();
    QByteArray edid;
    ASSERT_TRUE(v.build(edid));
    ASSERT_EQ(edid.size(), 256);
    const auto *data = reinterpret_cast<const uint8_t *>(edid.constData());
    EXPECT_EQ(edidBlockSum(data), 0);
    EXPECT_EQ(edidBlockSum(data + 128), 0);
    EXPECT_TRUE(isValidEdid(edid));
    EXPECT_BYTES(edid.mid(8, 4), testing_support::bytes({0x36, 0xD2, 64, 0}));
    EXPECT_EQ(uint8_t(edid[20]), v.inputBits);
    EXPECT_EQ(uint8_t(edid[23]), 0x86) << "gamma 2.35, truncated in single precision";

    const Decoded d = decode(edid, v.inputBits == 0xA0);
    EXPECT_EQ(d.manufacturer, "MVR");
    EXPECT_EQ(d.model, 64);
    EXPECT_NEAR(d.gamma, 2.35, 0.011);
    const std::map<std::string, std::pair<double, double>> colours = {
        {"Red", {0.64, 0.33}}, {"Green", {0.30, 0.60}}, {"Blue", {0.15, 0.06}}, {"White", {0.3127, 0.329}}};
    ASSERT_EQ(d.colours.size(), 4u) << d.output.toStdString();
    for (const auto &[name, xy] : colours) {
        // Ten-bit fractions.
        EXPECT_NEAR(d.colours.at(name).first, xy.first, 1.0 / 1024) << name;
        EXPECT_NEAR(d.colours.at(name).second, xy.second, 1.0 / 1024) << name;
    }
    EXPECT_EQ(d.preferred, v.preferred);
    EXPECT_EQ(d.modes, v.modes);
    EXPECT_EQ(d.hdrStaticMetadata, v.hdr);
    EXPECT_EQ(d.bt2020, v.hdr);
}

const Variant variants[] = {
    // The preferred rate's mode, computed at twice the height.
    {"preferring_120Hz",
     [](QByteArray &e) {
         return buildInputEdidPreferringRate(e, productName, {1920, 1080}, false, 120);
     },
     0xA0, false, "1920x2160@120", texts({"640x480@60", "1920x2160@120"})},
    {"with_50Hz_hdr",
     [](QByteArray &e) {
         return buildInputEdidWithRate(e, productName, {1920, 1080}, true, 50);
     },
     0xA0, true, "1920x1080@60", texts({"640x480@60", "1920x1080@60", "1920x1080@50"})},
    // 23.976 and 24 Hz share VIC 32, 29.97 and 30 Hz VIC 34.
    {"up_to_30Hz_hdr",
     [](QByteArray &e) {
         return buildInputEdidUpToRate(e, productName, {1920, 1080}, true, 30);
     },
     0xA0, true, "1920x1080@60", texts({"640x480@60", "1920x1080@60", "1920x1080@24", "1920x1080@25", "1920x1080@30"})},
    {"up_to_60Hz",
     [](QByteArray &e) {
         return buildInputEdidUpToRate(e, productName, {3840, 2160}, false, 60);
     },
     0xA0, false, "3840x2160@60",
     texts({"640x480@60", "3840x2160@24", "3840x2160@25", "3840x2160@30", "3840x2160@48", "3840x2160@50",
            "3840x2160@60"})},
    {"standard_4096x2160_hdr",
     [](QByteArray &e) {
         return buildStandardModesEdid(e, productName, {4096, 2160}, true);
     },
     0x80, true, "3840x2160@60",
     texts({"640x480@60",   "720x480@60",   "720x576@50",   "720x576@60",   "800x600@60",   "1024x768@60",
            "1280x720@24",  "1280x720@25",  "1280x720@30",  "1280x720@50",  "1280x720@60",  "1680x720@60",
            "1920x1080@24", "1920x1080@25", "1920x1080@30", "1920x1080@50", "1920x1080@60", "2560x1080@24",
            "2560x1080@25", "2560x1080@30", "2560x1080@50", "2560x1080@60", "3840x2160@24", "3840x2160@25",
            "3840x2160@30", "3840x2160@50", "3840x2160@60", "4096x2160@24", "4096x2160@25", "4096x2160@30",
            "4096x2160@48", "4096x2160@50", "4096x2160@60"})},
    {"standard_1280x720",
     [](QByteArray &e) {
         return buildStandardModesEdid(e, productName, {1280, 720}, false);
     },
     0x80, false, "1280x720@60",
     texts({"640x480@60", "720x480@60", "720x576@50", "720x576@60", "800x600@60", "1024x768@60", "1280x720@24",
            "1280x720@25", "1280x720@30", "1280x720@50", "1280x720@60"})},
};

INSTANTIATE_TEST_SUITE_P(InputEdid, InputEdidVariants, ::testing::ValuesIn(variants),
                         [](const ::testing::TestParamInfo<Variant> &info) { return std::string(info.param.name); });

// The mode sets, exactly: each build equals one of the builder with the set written out.
TEST(InputEdid, ModeSets)
{
    struct Case
    {
        const char *name;
        std::function<bool(QByteArray &)> build;
        std::set<EdidTiming> modes;
        EdidTiming preferred;
        uint32_t flags;
        uint8_t inputBits;
    };
    const uint32_t capability = EdidBuilder::VideoCapabilityBlock;
    const Case cases[] = {
        // The shared frame rates up to 30 Hz, the 1000/1001 ones at their real rate.
        {"up to 30 Hz",
         [](QByteArray &e) {
             return buildInputEdidUpToRate(e, productName, {1920, 1200}, false, 30);
         },
         {mode(1920, 1200, 23.976f), mode(1920, 1200, 24), mode(1920, 1200, 25), mode(1920, 1200, 29.97f),
          mode(1920, 1200, 30)},
         mode(1920, 1200, 60),
         capability,
         0xA0},
        {"a rate twice",
         [](QByteArray &e) {
             return buildInputEdid(e, productName, {1920, 1080}, {50, 50, 25}, false, false, false);
         },
         {mode(1920, 1080, 25), mode(1920, 1080, 50)},
         mode(1920, 1080, 60),
         capability,
         0xA0},
        {"first rate preferred",
         [](QByteArray &e) {
             return buildInputEdid(e, productName, {1920, 1080}, {50, 25}, true, false, true);
         },
         {mode(1920, 1080, 25), mode(1920, 1080, 50)},
         mode(1920, 1080, 50),
         capability | EdidBuilder::DoubleHeight | EdidBuilder::HdrBlocks,
         0xA0},
        {"detailed only",
         [](QByteArray &e) {
             return buildInputEdid(e, productName, {1920, 1080}, {50}, false, true, false);
         },
         {mode(1920, 1080, 50)},
         mode(1920, 1080, 60),
         capability | EdidBuilder::DetailedOnly,
         0xA0},
        {"standard 1920x1080, the 3840x2160 modes flagged",
         [](QByteArray &e) {
             return buildStandardModesEdid(e, productName, {1920, 1080}, true);
         },
         {mode(640, 480, 60), mode(720, 480, 60), mode(720, 576, 50), mode(720, 576, 60), mode(800, 600, 60),
          mode(1024, 768, 60), mode(1280, 720, 24), mode(1280, 720, 25), mode(1280, 720, 30), mode(1280, 720, 50),
          mode(1280, 720, 60), mode(1680, 720, 60), mode(1920, 1080, 24), mode(1920, 1080, 25), mode(1920, 1080, 30),
          mode(1920, 1080, 50), mode(1920, 1080, 60)},
         mode(1920, 1080, 60),
         capability | EdidBuilder::HdrBlocks,
         0x80},
    };
    for (const Case &c : cases) {
        QByteArray edid;
        ASSERT_TRUE(c.build(edid)) << c.name;
        EdidBuilder request;
        request.timings = c.modes;
        request.preferredTiming = c.preferred;
        request.hasPreferredTiming = true;
        request.flags = c.flags;
        EXPECT_BYTES(edid, reference(request, c.inputBits)) << c.name;
    }

    // Only the 3840 x 2160 modes carry the flag, which puts them into the first placement pass.
    int flagged = 0;
    for (const EdidMode &m : standardEdidModes()) {
        EXPECT_EQ(m.firstPass, m.width == 3840 && m.height == 2160) << m.width << 'x' << m.height << '@' << m.rate;
        flagged += m.firstPass;
    }
    EXPECT_EQ(flagged, 5);
    EXPECT_EQ(standardEdidModes().size(), 33u);
}

TEST(InputEdid, NoRateGivesNoModes)
{
    // With "prefer the first rate" and no rate the preferred mode falls back to 60 Hz rather than
    // reading a rate that is not there; either way no mode exists and the build says so.
    for (const bool preferFirst : {false, true}) {
        QByteArray edid;
        EXPECT_FALSE(buildInputEdid(edid, productName, {1920, 1080}, {}, preferFirst, false, false)) << preferFirst;
        ASSERT_EQ(edid.size(), 256);
        const auto *data = reinterpret_cast<const uint8_t *>(edid.constData());
        EXPECT_EQ(edidBlockSum(data), 0);
        EXPECT_EQ(edidBlockSum(data + 128), 0);
        EXPECT_BYTES(edid.mid(8, 4), testing_support::bytes({0x36, 0xD2, 64, 0}));
        EXPECT_BYTES(edid.mid(54, 2), testing_support::bytes({0, 0})) << "no detailed timing";
    }
    QByteArray edid;
    EXPECT_FALSE(buildInputEdidUpToRate(edid, productName, {1920, 1080}, false, 20)) << "no shared rate up to 20 Hz";
}

} // namespace
