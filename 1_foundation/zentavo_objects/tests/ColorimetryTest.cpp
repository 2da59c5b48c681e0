/*
 * Checks how output colour settings become a 64-byte hardware record, and how the objects holding
 * those settings cache, clone and stream. Small helpers build a colorimetry from a template
 * luminance or a table row and turn it into record bytes, which are then compared with results
 * from a Python script or with numbers worked out by hand. Two caches run through the colorimetry
 * tests: the matrices behind the block's computed flag, filled when a record is asked for, and the
 * set of gamut luminances. Several tests therefore ask for a record first and look at the caches
 * afterwards. Tests that need the script skip themselves when it yields nothing.
 */
#include "ObjectTestSupport.h"
#include "PythonStreams.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/OutputColorimetry.h"
#include "zentavo_objects/OutputColorimetryState.h"
#include "zentavo_objects/SpectrelState.h"

#include "os/util/ByteOrder.h"
#include "testing/Bytes.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

using namespace object_test;

namespace {

// Shows up in the record as its first four bytes, 03 2c 05 05, and is also the key expected in the
// script's streams, so a change here has to be matched in both places.
constexpr FixTemplateKey PanelKey(5, 5, 0x032c);

// Leaves the white point as the default constructor set it; tests that need another white call
// setWhitePoint() afterwards. The luminance matters only where the result is put in a gamut set or
// compared whole.
Chromaticities gamut(QPointF red, QPointF green, QPointF blue, double luminance = 1000.0)
{
    Chromaticities chromaticities;
    chromaticities.setRed(red);
    chromaticities.setGreen(green);
    chromaticities.setBlue(blue);
    chromaticities.setLuminance(luminance);
    return chromaticities;
}

// Takes its primaries from the default constructor, so a change of those defaults changes the
// "identity" and blend cases as well.
const Chromaticities Bt2020;
const Chromaticities Bt709 = gamut({0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06});
const Chromaticities P3 = gamut({0.68, 0.32}, {0.265, 0.69}, {0.15, 0.06});

// Sets just the key and the luminance of the template. Gamuts, HDR status and PQ settings keep
// their defaults, which gives the tests a known starting point for their setters.
OutputColorimetry colorimetryOf(quint32 templateLuminance)
{
    FixtureTemplate fixtureTemplate;
    fixtureTemplate.key = PanelKey;
    fixtureTemplate.luminance = templateLuminance;
    return OutputColorimetry(fixtureTemplate);
}

// Takes a non-const reference because asking for the record also fills the matrices: afterwards
// hardwareBlock().computed is true. Some tests call it for that effect alone and drop the bytes.
QByteArray recordOf(OutputColorimetry &colorimetry)
{
    QByteArray record(OutputColorimetry::RecordBytes, '\0');
    colorimetry.hardwareRecord(reinterpret_cast<quint8 *>(record.data()));
    return record;
}

// The cases colorimetry_records.py computes under the same names.
struct RecordCase
{
    // Doubles as the lookup key in the script's "records" object, so both sides have to spell it
    // alike.
    const char *name;
    Chromaticities input;
    Chromaticities output;
    // When set, the input matrix becomes the identity and the blend word is 0 whatever the
    // percentage.
    bool matchInput;
    quint8 blendPercent;
    quint32 templateLuminance;
};

// Tests also pick rows by position: 0 for the identity, 1 as the base for blending, 2 for cloning
// and 4 for match input. Add new rows at the end, or adjust those indices.
const RecordCase recordCases[] = {
    {"identity", Bt2020, Bt2020, false, 0, 1000}, {"blend 0", Bt2020, Bt709, false, 0, 1000},
    {"blend 50", Bt2020, Bt709, false, 50, 1000}, {"blend 100", Bt2020, Bt709, false, 100, 1000},
    {"match input", P3, Bt709, true, 0, 1000},    {"output P3 at 100 nits", Bt2020, P3, false, 0, 100},
};

// Applies the row through the public setters, so the record depends on them dropping whatever was
// derived from the template alone.
OutputColorimetry colorimetryOf(const RecordCase &c)
{
    OutputColorimetry colorimetry = colorimetryOf(c.templateLuminance);
    colorimetry.setInputChromaticities(c.input);
    colorimetry.setOutputChromaticities(c.output);
    colorimetry.setMatchInput(c.matchInput);
    colorimetry.setBlendPercent(c.blendPercent);
    return colorimetry;
}

// Equal bytes, except that each matrix entry may differ by one unit of its last place: the
// independent computation rounds its doubles differently before the truncation.
::testing::AssertionResult sameRecord(const QByteArray &actual, const QByteArray &expected)
{
    // Has to come first, since the reads below use fixed offsets up to byte 63. An expected record
    // that was not found arrives here as 0 bytes and is reported as a size mismatch.
    if (actual.size() != 64 || expected.size() != 64)
        return ::testing::AssertionFailure()
            << "records of " << actual.size() << " and " << expected.size() << " bytes";
    const auto *a = reinterpret_cast<const quint8 *>(actual.constData());
    const auto *e = reinterpret_cast<const quint8 *>(expected.constData());
    // Walks both matrices in one loop: nine signed 32-bit entries from byte 4 and nine signed
    // 16-bit entries from byte 40. For k = 8 that is bytes 36 to 39 and bytes 56 to 57.
    for (int k = 0; k < 9; ++k) {
        // Goes through qint32 to restore the sign and is then held in 64 bits, because the
        // difference of two 32-bit entries of opposite sign can overflow 32 bits.
        const qint64 got = qint32(readBigEndian32(a + 4 + 4 * k));
        const qint64 want = qint32(readBigEndian32(e + 4 + 4 * k));
        if (std::llabs(got - want) > 1)
            return ::testing::AssertionFailure() << "conversion entry " << k << ": " << got << " instead of " << want;
        const int gotInput = qint16(readBigEndian16(a + 40 + 2 * k));
        const int wantInput = qint16(readBigEndian16(e + 40 + 2 * k));
        if (std::abs(gotInput - wantInput) > 1)
            return ::testing::AssertionFailure()
                << "input entry " << k << ": " << gotInput << " instead of " << wantInput;
    }
    // The bytes outside the matrices, compared exactly: 4 before them and 6 after. With 36 and 18
    // matrix bytes this accounts for the full 64.
    for (int offset : {0, 1, 2, 3, 58, 59, 60, 61, 62, 63}) {
        if (a[offset] != e[offset])
            return ::testing::AssertionFailure()
                << "byte " << offset << ": " << int(a[offset]) << " instead of " << int(e[offset]);
    }
    return ::testing::AssertionSuccess();
}

// Compares the stored settings and the cached luminances, but neither the id nor the matrices.
// Callers compare record bytes as well to cover the matrices.
void expectSameFields(const OutputColorimetry &a, const OutputColorimetry &b)
{
    EXPECT_EQ(a.templateKey(), b.templateKey());
    EXPECT_EQ(a.templateLuminance(), b.templateLuminance());
    EXPECT_TRUE(sameGamutSet(a.gamuts(), b.gamuts()));
    EXPECT_TRUE(sameChromaticities(a.input(), b.input()));
    EXPECT_TRUE(sameChromaticities(a.output(), b.output()));
    EXPECT_EQ(a.matchInput(), b.matchInput());
    EXPECT_EQ(a.blendPercent(), b.blendPercent());
    EXPECT_EQ(a.hdrStatus(), b.hdrStatus());
    EXPECT_EQ(a.pqSettings(), b.pqSettings());
    EXPECT_EQ(a.gamutLuminances(), b.gamutLuminances());
}

} // namespace

TEST(ColorimetryTest, RecordsMatchTheIndependentComputation)
{
    QString whyNot;
    const QJsonObject cases = pythonStreams(QStringLiteral("colorimetry_records.py"), whyNot);
    // An empty object means the script gave no results; whyNot then carries the reason, and the
    // test is skipped rather than failed.
    if (cases.isEmpty())
        GTEST_SKIP() << whyNot.toStdString();
    const QJsonObject records = cases.value("records").toObject();
    for (const RecordCase &c : recordCases) {
        SCOPED_TRACE(c.name);
        OutputColorimetry colorimetry = colorimetryOf(c);
        // A name the script does not know becomes an empty string and so an empty array, which
        // sameRecord() turns into a failure instead of passing unnoticed.
        const QByteArray expected = QByteArray::fromHex(records.value(QLatin1String(c.name)).toString().toLatin1());
        EXPECT_TRUE(sameRecord(recordOf(colorimetry), expected));
    }
}

TEST(ColorimetryTest, RecordFieldsOfTheKnownPoints)
{
    // Input and output gamut are the same here, so the conversion has to come out as the identity
    // and its entries can be written down by hand.
    OutputColorimetry identity = colorimetryOf(recordCases[0]);
    const QByteArray record = recordOf(identity);
    const ColorimetryHardwareBlock &block = identity.hardwareBlock();
    EXPECT_TRUE(block.computed);
    EXPECT_EQ(block.matrixScale, 2);
    // Positions 0, 4 and 8 are the diagonal of a 3x3 matrix. One is 1 << 25 = 33554432 in the
    // conversion matrix and 1024 in the input matrix; a difference of 1 allows for truncation.
    for (int k : {0, 4, 8}) {
        EXPECT_NEAR(block.conversionMatrix[k], 1 << 25, 1) << k;
        EXPECT_NEAR(block.inputMatrix[k], 1024, 1) << k;
    }
    // 10000 / 1000 nits * scale 1 * 256 = 2560.
    EXPECT_EQ(block.pqScaleWord, 2560);
    // The ST 2084 curve gives about 0.7518 for 1000 nits; times 255 that is 191.7, of which the
    // whole part stays.
    EXPECT_EQ(block.pqCode, 191);
    EXPECT_BYTES(record.left(4), QByteArray::fromHex("032c0505"));

    // Above 100 the value is taken as 100 (the word would wrap above 200).
    const std::map<quint8, quint16> blendWords = {{0, 0},        {50, 0x4000},  {100, 0x8000}, {1, 327},
                                                  {101, 0x8000}, {201, 0x8000}, {255, 0x8000}};
    // The word is percent * 0x8000 / 100 with the fraction dropped: 50 gives 16384 = 0x4000, and 1
    // gives 327 from 327.68.
    for (const auto &[percent, word] : blendWords) {
        // A new object for each percentage, because the end of the loop body switches match input
        // on, which would force the next word to 0. No record is requested: the words follow the
        // setters by themselves.
        OutputColorimetry blended = colorimetryOf(recordCases[1]);
        blended.setBlendPercent(percent);
        EXPECT_EQ(blended.hardwareBlock().blendWord, word) << int(percent);
        EXPECT_EQ(blended.blendPercent(), std::min<int>(percent, 100)) << int(percent);
        blended.setMatchInput(true);
        EXPECT_EQ(blended.hardwareBlock().blendWord, 0) << int(percent);
    }

    // With match input the input matrix is the identity.
    OutputColorimetry matched = colorimetryOf(recordCases[4]);
    // Called for its effect: the matrices read below are filled in when a record is requested.
    recordOf(matched);
    for (int k = 0; k < 9; ++k)
        EXPECT_NEAR(matched.hardwareBlock().inputMatrix[k], k % 4 == 0 ? 1024 : 0, 1) << k;
}

TEST(ColorimetryTest, PqWordsFollowTheSt2084Curve)
{
    QString whyNot;
    const QJsonObject cases = pythonStreams(QStringLiteral("colorimetry_records.py"), whyNot);
    if (cases.isEmpty())
        GTEST_SKIP() << whyNot.toStdString();
    for (const QJsonValue &value : cases.value("pq").toArray()) {
        // One row is four numbers in this order: peak in nits, scale, expected scale word,
        // expected code.
        const QJsonArray c = value.toArray();
        const PqWords words = pqWordsFor(c[0].toDouble(), c[1].toDouble());
        EXPECT_EQ(words.scaleWord, c[2].toInt()) << c[0].toDouble() << " nits at scale " << c[1].toDouble();
        EXPECT_EQ(words.code, c[3].toInt()) << c[0].toDouble() << " nits at scale " << c[1].toDouble();
    }
}

// The target peak: the content peak (override, else the signal's MaxCLL, else 1000) caps the
// fixture's when capToContent is set; a peak of 0 sends the words of a 1-nit peak.
TEST(ColorimetryTest, TargetPeakChoosesBetweenContentAndFixture)
{
    // The expected word is 10000 / peak * scale * 256, cut to a whole number and held at 0xFFFF. A
    // 600 nit override gives 4266 from 4266.67, the uncapped 1500 nit fixture 1706, a signal of
    // 800 nits 3200. At 39 nits the result would be 65641, past 16 bits. A scale of 0 also gives
    // 0xFFFF, not the 0 the formula would yield.
    const struct
    {
        const char *name;
        bool overrideMaxCll;
        // Has a say only together with overrideMaxCll: in "signal caps" it is 600, yet the
        // signal's 800 decides.
        quint16 maxCll;
        // 0 stands for a signal that states no peak, so the content peak falls back to 1000.
        quint16 signalMaxCll;
        bool capToContent;
        double scale;
        quint32 fixtureNits;
        quint16 scaleWord;
    } cases[] = {
        {"override caps", true, 600, 0, true, 1.0, 1500, 4266},
        {"no cap", true, 600, 0, false, 1.0, 1500, 1706},
        {"signal caps", false, 600, 800, true, 1.0, 1500, 3200},
        {"default content peak caps", false, 600, 0, true, 1.0, 1500, 2560},
        {"fixture below content", true, 600, 0, true, 1.0, 500, 5120},
        {"below 39.07 nits saturates", false, 1000, 0, true, 1.0, 39, 0xFFFF},
        {"peak 0", false, 1000, 0, true, 1.0, 0, 0xFFFF},
        {"scale 0", false, 1000, 0, true, 0.0, 1000, 0xFFFF},
    };
    for (const auto &c : cases) {
        OutputColorimetry colorimetry = colorimetryOf(c.fixtureNits);
        PqLuminanceSettings settings;
        settings.overrideMaxCll = c.overrideMaxCll;
        settings.maxCll = c.maxCll;
        settings.capToContent = c.capToContent;
        settings.scale = c.scale;
        colorimetry.setPqSettings(settings);
        HdrStatus status;
        status.maxContentLightLevel = c.signalMaxCll;
        colorimetry.setHdrStatus(status);
        EXPECT_EQ(colorimetry.hardwareBlock().pqScaleWord, c.scaleWord) << c.name;
    }
    EXPECT_EQ(pqWordsFor(0.0, 1.0).code, pqWordsFor(1.0, 1.0).code);
}

// The lowest usable gamut luminance wins, cut to a whole number: 812.7 beside 1000 gives 812. The
// template's 1200 is a fallback for when no gamut is usable, not an upper limit, as the 70000 nit
// gamut shows by giving 65535.
TEST(ColorimetryTest, AchievableLuminanceOfTheWeakestGamut)
{
    // The three points lie on the line x = y, so the triangle has no area and its matrix has no
    // inverse.
    const Chromaticities collinear = gamut({0.1, 0.1}, {0.2, 0.2}, {0.3, 0.3});
    const struct
    {
        const char *name;
        GamutSet gamuts;
        quint16 expected;
    } cases[] = {
        {"no gamut", {}, 1200},
        {"two gamuts", {gamut({0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}, 812.7), P3}, 812},
        {"above 16 bits saturates", {gamut({0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}, 70000.0)}, 65535},
        {"singular gamut left out", {collinear, gamut({0.68, 0.32}, {0.265, 0.69}, {0.15, 0.06}, 1000.5)}, 1000},
        {"only a singular gamut", {collinear}, 1200},
        {"zero luminance left out", {gamut({0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}, 0.0)}, 1200},
    };
    for (const auto &c : cases) {
        OutputColorimetry colorimetry = colorimetryOf(1200);
        colorimetry.setGamuts(c.gamuts);
        EXPECT_EQ(colorimetry.achievableLuminance(), c.expected) << c.name;
        // Unusable gamuts must stay out of the set altogether. A 0 or a NaN kept in it could end
        // up as the minimum and spoil the result.
        for (double value : *colorimetry.gamutLuminances())
            EXPECT_TRUE(std::isfinite(value) && value > 0.0) << c.name;
    }
    // 65536 nits and more do not wrap: 70000 would have given 4464.
    EXPECT_EQ(colorimetryOf(70000).achievableLuminance(), 4464) << "the template's own value keeps its low 16 bits";
}

// Fills both caches, then changes one setting at a time and looks at which cache survives.
// Dropping too little would leave stale matrices in the record; dropping too much would cost a
// needless recomputation.
TEST(ColorimetryTest, SettersDropOnlyTheCachesThatDependOnThem)
{
    OutputColorimetry colorimetry = colorimetryOf(1000);
    colorimetry.setGamuts({P3});
    colorimetry.setInputChromaticities(P3);
    colorimetry.setOutputChromaticities(Bt709);
    // Fills the matrices. Without this the checks that unchanged values keep them would have
    // nothing to keep.
    recordOf(colorimetry);
    ASSERT_TRUE(colorimetry.gamutLuminances());
    ASSERT_TRUE(colorimetry.hardwareBlock().computed);

    // Unchanged values, the output target with a white of its own included, change nothing.
    Chromaticities otherWhite = Bt709;
    // The output target ignores the white it is given and follows the input's, so this counts as
    // the same output as before.
    otherWhite.setWhitePoint({0.32, 0.34});
    colorimetry.setInputChromaticities(P3);
    colorimetry.setOutputChromaticities(otherWhite);
    colorimetry.setGamuts({P3});
    // This and the next three calls pass the values a new object already has, so the setters must
    // notice that nothing differs.
    colorimetry.setMatchInput(false);
    colorimetry.setBlendPercent(0);
    colorimetry.setHdrStatus(HdrStatus());
    colorimetry.setPqSettings(PqLuminanceSettings());
    EXPECT_TRUE(colorimetry.gamutLuminances());
    EXPECT_TRUE(colorimetry.hardwareBlock().computed);
    EXPECT_TRUE(sameChromaticities(colorimetry.output(), Bt709)) << "the output keeps the input's white";

    // Match input with the same white: the luminances stay, the matrices are recomputed.
    colorimetry.setMatchInput(true);
    EXPECT_TRUE(colorimetry.gamutLuminances());
    EXPECT_FALSE(colorimetry.hardwareBlock().computed);

    // A new input white moves the effective white point: the luminances go as well.
    Chromaticities warm = P3;
    warm.setWhitePoint({0.33, 0.35});
    // Recomputes the matrices that match input has just dropped. Otherwise computed would already
    // be false and the check after the next setter would prove nothing.
    recordOf(colorimetry);
    colorimetry.setInputChromaticities(warm);
    EXPECT_FALSE(colorimetry.hardwareBlock().computed);
    EXPECT_NEAR(colorimetry.output().white().x(), 0.33, 1e-9);
    EXPECT_NEAR(colorimetry.effectiveWhitePoint().y(), 0.35, 1e-9);

    // New gamuts drop the luminances (and rebuild them for the words).
    OutputColorimetry other = colorimetryOf(1000);
    other.setGamuts({P3});
    // P3 carries the default 1000 nits, so this is 1000. The gamut set next has 500.5 nits and
    // must give 500; a stale set would still answer 1000.
    const quint16 before = other.achievableLuminance();
    other.setGamuts({gamut({0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}, 500.5)});
    EXPECT_NE(other.achievableLuminance(), before);
    EXPECT_EQ(other.achievableLuminance(), 500);
}

// The versions sit on either side of two thresholds, 320/321 and 447/448, so a comparison that is
// off by one in the reader shows up as a wrong field.
TEST(ColorimetryTest, StreamsOfEveryLayoutAtTheThresholds)
{
    QString whyNot;
    const QJsonObject cases = pythonStreams(QStringLiteral("colorimetry_records.py"), whyNot);
    if (cases.isEmpty())
        GTEST_SKIP() << whyNot.toStdString();
    const QJsonObject streams = cases.value("streams").toObject();
    for (uint16_t version : {320, 321, 447, 448}) {
        SCOPED_TRACE(version);
        const QByteArray bytes = QByteArray::fromHex(streams.value(QString::number(version)).toString().toLatin1());
        const std::unique_ptr<OutputColorimetry> read = readObject<OutputColorimetry>(bytes, version);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->templateKey(), PanelKey);
        EXPECT_EQ(read->templateLuminance(), 1200);
        ASSERT_EQ(read->gamuts().size(), 1u);
        EXPECT_EQ(read->gamuts().begin()->luminance(), 900.0);
        EXPECT_TRUE(sameChromaticities(read->input(), P3));
        EXPECT_EQ(read->blendPercent(), 25);
        EXPECT_EQ(read->hdrStatus().maxContentLightLevel, 800);
        // The override and its peak are taken from streams after version 320. At 320 the fields
        // keep their defaults, off and 1000.
        EXPECT_EQ(read->pqSettings().overrideMaxCll, version > 320);
        EXPECT_EQ(read->pqSettings().maxCll, version > 320 ? 600 : 1000);
        EXPECT_EQ(read->pqSettings().scale, 1.5);
        EXPECT_FALSE(read->pqSettings().capToContent);
        // These cached values come from the stream and are not recalculated: the one gamut in it
        // has 900 nits, which is not in the set. The scale word checked next therefore uses 812
        // and comes to 4729.
        EXPECT_EQ(read->gamutLuminances(), (std::set<double>{812.5, 955.25}));
        // The words are derived on reading: the cached 812.5 nits at scale 1.5.
        EXPECT_EQ(read->hardwareBlock().pqScaleWord, quint16(10000.0 / 812 * 1.5 * 256));
        // Reading derives the words but not the matrices, which wait until a record is requested.
        EXPECT_FALSE(read->hardwareBlock().computed);
        // Writing produces the layout of 448, so its bytes can be compared for that version alone.
        if (version == 448) {
            EXPECT_BYTES(streamOf([&](OutStream &out) { read->write(out); }), bytes);
        }
    }
}

TEST(ColorimetryTest, ClonesAndRoundTripsKeepEveryField)
{
    // The 50 percent blend between two different gamuts gives a record in which neither the
    // matrices nor the blend word are trivial.
    OutputColorimetry colorimetry = colorimetryOf(recordCases[2]);
    colorimetry.setId(3);
    colorimetry.setGamuts({P3, Bt709});
    HdrStatus status;
    status.format = 2;
    status.maxContentLightLevel = 700;
    status.white = {0.3127, 0.329};
    colorimetry.setHdrStatus(status);
    // Taken before cloning so that the block is already computed; the clone is then expected to
    // carry the computed state along.
    const QByteArray record = recordOf(colorimetry);

    const std::unique_ptr<OutputColorimetry> copy = cloneOf(colorimetry);
    expectSameFields(*copy, colorimetry);
    EXPECT_TRUE(copy->hardwareBlock().computed);
    EXPECT_BYTES(recordOf(*copy), record);

    const std::unique_ptr<OutputColorimetry> read = roundTrip(colorimetry);
    expectSameFields(*read, colorimetry);
    // Compares against the bytes taken before streaming, so the settings that came back must lead
    // to the same matrices.
    EXPECT_BYTES(recordOf(*read), record);

    // A default-constructed object is the other extreme: no template, no luminance set, and a
    // scale word still at 0. Streaming must not invent values for it.
    OutputColorimetry fresh;
    expectSameFields(*roundTrip(fresh), fresh);
    EXPECT_FALSE(fresh.gamutLuminances());
    EXPECT_EQ(fresh.hardwareBlock().pqScaleWord, 0);
}

// Luminances of 0 and 65535 are left out of both limits, while 1 and 65534 still count. With
// nothing left, both limits answer 4000.
TEST(ColorimetryTest, StateLimitsAndTheirCaches)
{
    const struct
    {
        std::map<quint32, quint16> values;
        quint16 lowest;
        quint16 highest;
    } cases[] = {
        {{{0, 0}, {1, 900}, {2, 1200}}, 900, 1200},
        {{{0, 0}}, 4000, 4000},
        {{{0, 65535}}, 4000, 4000},
        {{}, 4000, 4000},
        {{{4, 1}, {5, 65534}}, 1, 65534},
    };
    for (const auto &c : cases) {
        OutputColorimetryState state;
        for (const auto &[index, nits] : c.values)
            state.setLuminance(index, nits);
        EXPECT_EQ(state.lowestFixtureLuminance(), c.lowest) << c.values.size();
        EXPECT_EQ(state.highestFixtureLuminance(), c.highest) << c.values.size();
    }

    OutputColorimetryState state;
    state.setLuminance(2, 1200);
    // NoTemplateIndex is refused as a key: the size stays 1 and looking it up finds nothing.
    state.setLuminance(OutputColorimetryState::NoTemplateIndex, 10);
    EXPECT_EQ(state.luminances().size(), 1u);
    EXPECT_FALSE(state.luminanceFor(OutputColorimetryState::NoTemplateIndex));
    // lowest() and highest() return what was cached by this call, whereas the
    // ...FixtureLuminance() functions work without it. That is why, further down, lowest() is
    // empty while lowestFixtureLuminance() gives 700.
    state.updateLimits();
    EXPECT_EQ(state.lowest(), quint16(1200));
    state.removeTemplate(7);
    EXPECT_EQ(state.lowest(), quint16(1200)) << "an absent index changes nothing";
    state.setLuminance(3, 700);
    EXPECT_FALSE(state.lowest());
    EXPECT_EQ(state.lowestFixtureLuminance(), 700);
    // Refills the limits dropped by the last setLuminance(), so the clone and the stream have
    // cached values to carry.
    state.updateLimits();
    state.setId(13);
    for (const std::unique_ptr<OutputColorimetryState> &copy : {cloneOf(state), roundTrip(state)}) {
        EXPECT_EQ(copy->luminances(), state.luminances());
        EXPECT_EQ(copy->lowest(), quint16(700));
        EXPECT_EQ(copy->highest(), quint16(1200));
    }
    // Removing an index that exists drops the cached limits, unlike the absent 7 above. The round
    // trip keeps them absent instead of recalculating them.
    state.removeTemplate(3);
    EXPECT_FALSE(state.highest());
    EXPECT_EQ(*roundTrip(state)->luminanceFor(2), 1200);
    EXPECT_FALSE(roundTrip(state)->lowest());
}

TEST(SpectrelStateTest, LeavingTheModeTurnsTheDragBehaviourOff)
{
    SpectrelState state;
    // Set before the mode is switched on, to show that entering the mode leaves the choice alone
    // and that leaving it resets the choice to Off.
    state.showTargetOnDrag = SpectrelState::ShowTargetOnDrag::Sticky;
    state.setModeEnabled(true);
    EXPECT_EQ(state.showTargetOnDrag, SpectrelState::ShowTargetOnDrag::Sticky);
    state.setModeEnabled(false);
    EXPECT_FALSE(state.modeEnabled);
    EXPECT_EQ(state.showTargetOnDrag, SpectrelState::ShowTargetOnDrag::Off);
}

TEST(SpectrelStateTest, PrimariesComeFromTheAchievableGamutAndWhiteIsAlwaysD65)
{
    SpectrelState state;
    // With no achievable gamut stored, the fallback primaries apply; this is BT.2020 green.
    EXPECT_EQ(state.primaryOrDefault(Spectrel::TargetColour::Green), QPointF(0.170, 0.797));
    Chromaticities achievable = P3;
    // Differs from D65 on purpose. If the gamut's white were used, the White check would return
    // (0.32, 0.34).
    achievable.setWhitePoint({0.32, 0.34});
    state.achievableGamut = achievable;
    EXPECT_EQ(state.primaryOrDefault(Spectrel::TargetColour::Red), QPointF(0.68, 0.32));
    EXPECT_EQ(state.primaryOrDefault(Spectrel::TargetColour::Blue), QPointF(0.15, 0.06));
    EXPECT_EQ(state.primaryOrDefault(Spectrel::TargetColour::White), QPointF(0.3127, 0.3290));
    EXPECT_EQ(state.primaryOrDefault(Spectrel::TargetColour(7)), QPointF(0.3127, 0.3290));
}

TEST(SpectrelStateTest, StreamsWithAndWithoutTheGamut)
{
    // bool, bool, bool, uint8, then the optional block (37) with its presence flag.
    EXPECT_BYTES(streamOf([](OutStream &out) { SpectrelState().write(out); }),
                 QByteArray::fromHex("00000000"
                                     "0025"
                                     "00"));
    // Two flags are set and highlightOutOfGamut is left off, so mixing it up with either of the
    // others in the stream or the clone shows in the checks below.
    SpectrelState state;
    state.setId(12);
    state.modeEnabled = true;
    state.highlightOverbright = true;
    state.showTargetOnDrag = SpectrelState::ShowTargetOnDrag::Momentary;
    for (const std::unique_ptr<SpectrelState> &copy : {roundTrip(state), cloneOf(state)})
        EXPECT_FALSE(copy->achievableGamut);

    Chromaticities achievable = gamut({0.68, 0.32}, {0.265, 0.69}, {0.15, 0.06}, 740.0);
    achievable.setWhitePoint({0.32, 0.34});
    state.achievableGamut = achievable;
    for (const std::unique_ptr<SpectrelState> &copy : {roundTrip(state), cloneOf(state)}) {
        EXPECT_TRUE(copy->modeEnabled);
        EXPECT_FALSE(copy->highlightOutOfGamut);
        EXPECT_TRUE(copy->highlightOverbright);
        EXPECT_EQ(copy->showTargetOnDrag, SpectrelState::ShowTargetOnDrag::Momentary);
        ASSERT_TRUE(copy->achievableGamut);
        EXPECT_TRUE(sameChromaticities(*copy->achievableGamut, achievable));
    }
    // Reading an absent gamut clears one that was there.
    SpectrelState withGamut = state;
    BytesInStream in(streamOf([](OutStream &out) { SpectrelState().write(out); }), 502);
    // Reads into an object that already holds a gamut. A reader that skipped the field on a
    // cleared presence flag would leave the old one in place.
    withGamut.read(in.stream());
    EXPECT_FALSE(withGamut.achievableGamut);
}
