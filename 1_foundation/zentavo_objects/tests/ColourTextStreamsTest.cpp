/*
 * Sends colour and spectral value records through the text archive and checks what comes back. The
 * tests change some fields from their defaults and hand the record to the fixture's round-trip
 * template, which writes it to a temporary file, reads it into a default value and then reads a
 * marker number behind it. The value's type decides at compile time which writer and reader are
 * used. Types are registered before each test runs.
 */
#include "zentavo_objects/Chromaticities.h"
#include "zentavo_objects/ColourCorrection.h"
#include "zentavo_objects/ColourCurves.h"
#include "zentavo_objects/ColourGains.h"
#include "zentavo_objects/ColourParameters.h"
#include "zentavo_objects/ColourReplace.h"
#include "zentavo_objects/ProjectStreamVersion.h"
#include "zentavo_objects/SpectrelPreset.h"
#include "zentavo_objects/TypeRegistry.h"
#include "zentavo_objects/ValueStreams.h"
#include "zentavo_objects/VeridelGains.h"
#include "zentavo_objects/VeridelParameters.h"
#include "zentavo_objects/VeridelRgbfPanelParams.h"

#include "archive/TextInStream.h"
#include "archive/TextOutStream.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Text exports hold these records as nested elements: every block a writer opens must be closed
// where its reader expects it, which the binary form (tags only at the start) cannot show.
class ColourTextStreamsTest : public ::testing::Test
{
protected:
    void SetUp() override { ZentavoObjects::registerTypes(); }

    // Writes the value in its holder's block (when it has a code) to a text file and reads it
    // back into a default value.
    template<class T> T roundTrip(const T &value, bool inBlock = true)
    {
        const QString path = dir.filePath("values.txt");
        {
            // The inner scope ends the writer's life before the reader opens the same path.
            TextOutStream out(ProjectStreamVersion);
            out.open(path);
            // A GamutSet has its own pair of functions, so inBlock has no effect on it.
            if constexpr (std::is_same_v<T, GamutSet>)
                writeGamutSet(out, value);
            else if (inBlock)
                writeValueBlockOf(out, value);
            else
                out << value;
            // Follows the value directly, so a reader that stops a token early or late, or leaves
            // a nested block open, does not find 12345 here.
            out << qint32(12345);
            out.close();
        }
        TextInStream in;
        in.open(path, ProjectStreamVersion);
        T read{};
        if constexpr (std::is_same_v<T, GamutSet>)
            readGamutSet(in, read);
        else if (inBlock)
            readValueBlockOf(in, read);
        else
            in >> read;
        // The value ends where the writer ended it.
        qint32 marker = 0;
        in >> marker;
        EXPECT_EQ(marker, 12345);
        return read;
    }

    template<class T> static void writeValueBlockOf(OutStream &out, const T &value)
    {
        // The choice must be made at compile time: the discarded branch is not instantiated, so a
        // type without a static type id need not fit writeValueBlock.
        if constexpr (HasCode<T>::value)
            writeValueBlock(out, value);
        else
            out << value;
    }
    template<class T> static void readValueBlockOf(InStream &in, T &value)
    {
        if constexpr (HasCode<T>::value)
            readValueBlock(in, value);
        else
            in >> value;
    }

    // False unless the partial specialisation below matches, which it does when the expression
    // T::staticTypeId() is valid for the type.
    template<class T, class = void> struct HasCode : std::false_type
    { };
    template<class T> struct HasCode<T, std::void_t<decltype(T::staticTypeId())>> : std::true_type
    { };

    QTemporaryDir dir;
};

TEST_F(ColourTextStreamsTest, ColourRecords)
{
    ColourGains gains;
    gains.blue = 7;
    EXPECT_EQ(roundTrip(gains), gains);

    ColourCorrection correction;
    correction.colours[4] = {-12, 34, -56};
    correction.rgbOffsets[1].green = 9;
    correction.enabled = true;
    EXPECT_EQ(roundTrip(correction), correction);

    ColourCurves curves;
    curves.setControlPoints(ColourCurves::Curve::Red, {{0.0, 0.1}, {0.5, 0.4}, {1.0, 0.9}});
    // A default curve has two points, so the empty list only comes back if the reader replaces
    // what the value held.
    curves.setControlPoints(ColourCurves::Curve::Blue, {});
    EXPECT_EQ(roundTrip(curves), curves);

    ColourReplace replace;
    replace.source = QColor(1, 2, 3);
    replace.method = 1;
    EXPECT_EQ(roundTrip(replace), replace);

    ColourParameters parameters;
    parameters.colourSpace = *colourSpacePreset(4);
    parameters.luminance = 1500;
    parameters.brightnessLimitEnabled = true;
    EXPECT_EQ(roundTrip(parameters), parameters);
    // The second trip covers an absent luminance, where no number follows the presence flag.
    parameters.luminance.reset();
    EXPECT_EQ(roundTrip(parameters), parameters);
}

TEST_F(ColourTextStreamsTest, TargetsGamutsAndSpectralRecords)
{
    SpectrelPreset preset;
    Spectrel::InputTargets input;
    input.setGamut(Spectrel::RgbTargets::DciP3);
    input.overridesTargets = true;
    preset.setInput({6, 0}, input);
    Spectrel::OutputTargets output;
    output.lumaOnlyFraction = 4;
    preset.setOutput(FixTemplateKey(1, 2, 3), output);
    EXPECT_EQ(roundTrip(preset), preset);

    Chromaticities gamut;
    gamut.setLuminance(450.5);
    gamut.setWhitePoint(QPointF(0.31, 0.33));
    const Chromaticities read = roundTrip(gamut);
    EXPECT_EQ(read.white(), QPointF(0.31, 0.33));
    EXPECT_EQ(read.luminance(), 450.5);
    EXPECT_EQ(read.rgbToXyzMatrix(), gamut.rgbToXyzMatrix());

    GamutSet gamuts{Chromaticities(), gamut};
    EXPECT_EQ(roundTrip(gamuts).size(), 2u);

    VeridelParameters veridel;
    veridel.spectralBoost = 1.25;
    EXPECT_EQ(roundTrip(veridel), veridel);

    const Veridel::RgbfPanelParams params = Veridel::defaultRgbfPanelParams();
    // With false the parameters go through the plain stream operators, without a check for a type
    // id.
    EXPECT_EQ(roundTrip(params, false), params);
    Veridel::Gains emitterGains;
    emitterGains.values = {0.1, 0.2, 0.3, 0.4};
    EXPECT_EQ(roundTrip(emitterGains, false), emitterGains);
}

} // namespace
