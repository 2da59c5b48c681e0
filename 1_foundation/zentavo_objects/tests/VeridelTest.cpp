/*
 * Checks defaults, equality, stream layout and meta-type registration for the Veridel parameters,
 * spectra and gains. Objects are written with streamOf and read back through BytesInStream, while
 * paramsWithCounts builds streams whose counts can be wrong or disagree with their contents. A
 * spectrum carries its own length, which may vary, but the number of spectra and the sizes of the
 * coefficient arrays are fixed, and a stream that breaks this must make the read throw. Types are
 * looked up by name only after ZentavoObjects::registerTypes has run.
 */
#include "ObjectTestSupport.h"

#include "zentavo_objects/TypeRegistry.h"
#include "zentavo_objects/VeridelGains.h"
#include "zentavo_objects/VeridelParameters.h"
#include "zentavo_objects/VeridelRgbfPanelParams.h"
#include "zentavo_objects/VeridelRgbfSpectra.h"

#include "archive/TypeCodes.h"

#include "testing/Bytes.h"

#include <QVariant>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using object_test::BytesInStream;
using object_test::streamOf;
using testing_support::bytes;

TEST(VeridelParametersTest, DefaultsComparisonAndStream)
{
    VeridelParameters parameters;
    EXPECT_FALSE(parameters.enabled);
    EXPECT_EQ(parameters.spectralPreference, 100.0);
    EXPECT_EQ(parameters.spectralBoost, 1.0);
    EXPECT_FALSE(parameters.spectralBalanceEnabled);
    EXPECT_EQ(parameters, VeridelParameters());

    // Equality follows floating-point rules and not the stored bits: -0.0 equals 0.0, and a NaN
    // makes an object unequal even to itself. A bytewise comparison would fail both checks.
    VeridelParameters negativeZero;
    negativeZero.redBalance = -0.0;
    EXPECT_EQ(negativeZero, parameters);
    VeridelParameters nan;
    nan.blueBalance = std::numeric_limits<double>::quiet_NaN();
    EXPECT_NE(nan, nan);
    VeridelParameters boosted;
    boosted.spectralBoost = 1.5;
    EXPECT_NE(boosted, parameters);

    parameters.enabled = true;
    parameters.spectralPreference = 40.0;
    parameters.spectralBalanceEnabled = true;
    parameters.greenBalance = 12.5;
    const QByteArray written = streamOf([&](OutStream &out) { out << parameters; });
    // The second bool sits between the boost and the three balances, and 12.5 lands in the middle
    // balance because only green was set.
    EXPECT_BYTES(written, streamOf([](OutStream &out) { out << true << 40.0 << 1.0 << true << 0.0 << 12.5 << 0.0; }));
    EXPECT_EQ(written.size(), 2 + 5 * 8);
    BytesInStream in(written);
    VeridelParameters read;
    in.stream() >> read;
    EXPECT_EQ(read, parameters);
}

TEST(VeridelSpectraTest, PreviewSpectraDefaultsLengthsAndMetaType)
{
    const Veridel::RgbfSpectra defaults;
    const Veridel::RgbfPanelParams led = Veridel::defaultLedSpectra();
    EXPECT_EQ(defaults.startWavelength, 380.0);
    EXPECT_EQ(defaults.wavelengthStep, 10.0);
    EXPECT_EQ(defaults.spectra, led.spectra);
    // Forty samples in steps of 10 from 380 reach 380 + 39 * 10 = 770 nm.
    EXPECT_EQ(defaults.sampleCount(), 40u);

    const Veridel::RgbfSpectra none = Veridel::RgbfSpectra::empty();
    EXPECT_EQ(none.sampleCount(), 0u);
    EXPECT_NE(none, defaults);

    // The shortest array, wherever it is.
    for (size_t shortIndex = 0; shortIndex < 4; ++shortIndex) {
        Veridel::RgbfSpectra uneven;
        // The other three spectra keep their 40 samples, so 7 can only come from taking the
        // minimum over all four.
        uneven.spectra[shortIndex].resize(7);
        EXPECT_EQ(uneven.sampleCount(), 7u) << shortIndex;
    }

    ZentavoObjects::registerTypes();
    // QMetaType::type looks the name up at run time and returns 0 for an unknown one, so
    // registerTypes has to come first.
    EXPECT_EQ(QMetaType::type("Veridel::RgbfSpectra"), qMetaTypeId<Veridel::RgbfSpectra>());
    const QVariant carried = QVariant::fromValue(defaults);
    EXPECT_EQ(carried.value<Veridel::RgbfSpectra>(), defaults);
}

TEST(VeridelSpectraTest, DefaultEmitterSpectra)
{
    const Veridel::RgbfPanelParams spectra = Veridel::defaultLedSpectra();
    EXPECT_EQ(spectra.startWavelength, 380.0);
    EXPECT_EQ(spectra.wavelengthStep, 10.0);
    for (const std::vector<double> &spectrum : spectra.spectra)
        EXPECT_EQ(spectrum.size(), 40u);
    const std::array<double, 3> zero3{};
    // The plain LED spectra leave these gains and coefficients at zero; defaultRgbfPanelParams,
    // checked below, has the same spectra with non-zero values.
    EXPECT_EQ(spectra.rgbGains, zero3);
    EXPECT_EQ(spectra.rgbfCoefficients, (std::array<double, 4>{}));

    // A normal curve of width 10 peaks at 1 / (10 * sqrt(2 pi)) = 0.0398942, and 4.5 times that is
    // 0.179524. The sample index comes from (630 - 380) / 10 = 25.
    const double rootTwoPi = std::sqrt(2 * M_PI);
    // Red at 630 nm (sample 25): the peak of 4.5 N(630, 10).
    EXPECT_NEAR(spectra.spectra[0][25], 4.5 / (10 * rootTwoPi), 1e-15);
    EXPECT_NEAR(spectra.spectra[0][25], 0.179524, 1e-6);
    // At 380 nm it is tiny but not zero.
    EXPECT_GT(spectra.spectra[0][0], 0.0);
    // Compared as logarithms, since with an absolute tolerance like those above nearly any tiny
    // number would pass. The value lies 25 widths from the peak, and 0.05 in log10 allows about 12
    // percent.
    EXPECT_NEAR(std::log10(spectra.spectra[0][0]), std::log10(3.4e-137), 0.05);
    // F at 550 nm (sample 17): the broad peak; the narrow 455 nm term has vanished.
    EXPECT_NEAR(spectra.spectra[3][17], 0.033245, 1e-6);
    // Green peaks at 520 or 530 (sample 14 or 15), blue at 460 or 470.
    const auto peak = [](const std::vector<double> &s) { return std::max_element(s.begin(), s.end()) - s.begin(); };
    // An index maps to 380 + 10 * index, so 14 is 520 nm; max_element returns the first sample if
    // two are equally high.
    EXPECT_TRUE(peak(spectra.spectra[1]) == 14 || peak(spectra.spectra[1]) == 15);
    EXPECT_TRUE(peak(spectra.spectra[2]) == 8 || peak(spectra.spectra[2]) == 9);

    const Veridel::RgbfPanelParams params = Veridel::defaultRgbfPanelParams();
    EXPECT_EQ(params.spectra, spectra.spectra);
    EXPECT_EQ(params.rgbGains, (std::array<double, 3>{0.69, 0.858, 0.783}));
    EXPECT_EQ(params.rgbCoefficients, (std::array<double, 3>{0.9, 0.9, 0.9}));
    EXPECT_EQ(params.rgbfCoefficients, (std::array<double, 4>{0.33, 0.82, 0.09, 1.0}));
}

TEST(VeridelSpectraTest, PanelParamsKeepSpectraOfAnyLength)
{
    Veridel::RgbfPanelParams params = Veridel::defaultRgbfPanelParams();
    // A panel's own record: 400 samples from 380 nm in 1 nm steps for red, the defaults elsewhere.
    params.wavelengthStep = 1.0;
    params.spectra[0].assign(400, 0.0);
    for (int i = 0; i < 400; ++i)
        params.spectra[0][size_t(i)] = i / 255.0;
    // An empty spectrum is valid and has to survive the round trip, so the four lengths written
    // are 400, 40, 40 and 0.
    params.spectra[3].clear();

    // Offset 16 skips the two doubles. The ten bytes checked next are the array code 0x0022, the
    // count 4 and the length of the red spectrum, 0x190 = 400.
    const QByteArray written = streamOf([&](OutStream &out) { out << params; });
    // start, step, then the array block of four spectra.
    EXPECT_BYTES(written.mid(16, 10), bytes({0x00, 0x22, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x01, 0x90}));
    BytesInStream in(written);
    // Begins with 40 samples in every spectrum, so the read has to replace old contents: the
    // fourth must end up empty and the first must grow to 400.
    Veridel::RgbfPanelParams read = Veridel::defaultLedSpectra();
    in.stream() >> read;
    EXPECT_EQ(in.stream().bytesLeft(), 0u);
    EXPECT_EQ(read, params);
    EXPECT_EQ(read.spectra[0].size(), 400u);
    EXPECT_EQ(read.spectra[1].size(), 40u);
    EXPECT_TRUE(read.spectra[3].empty());
}

// Writes a panel params stream with the given counts of spectra and coefficient arrays.
QByteArray paramsWithCounts(quint32 spectra, quint32 samples, quint32 gains, quint32 coefficients, quint32 rgbf)
{
    return streamOf([&](OutStream &out) {
        out << 380.0 << 1.0;
        out.beginType(Archive::TypeCode::Array, true);
        out << spectra;
        // The announced counts are written in full but the data is capped at 5 spectra of 8
        // samples, so a huge sample count costs little to build and promises more than the stream
        // holds.
        for (quint32 s = 0; s < std::min(spectra, 5u); ++s) {
            out << samples;
            for (quint32 i = 0; i < std::min(samples, 8u); ++i)
                out << 0.5;
        }
        // These arrays are never cut short: as many doubles follow as the count says, so a wrong
        // count is the only thing amiss in them.
        for (quint32 count : {gains, coefficients, rgbf}) {
            out.beginType(Archive::TypeCode::Array, true);
            out << count;
            for (quint32 i = 0; i < count; ++i)
                out << 1.0;
        }
    });
}

// Counts other than the writer's fixed ones mean a damaged stream: the read fails.
TEST(VeridelSpectraTest, StreamCountsAreBounded)
{
    // The baseline for the rows below: it reads without error, and its 8 samples per spectrum show
    // that this length is free.
    BytesInStream good(paramsWithCounts(4, 8, 3, 3, 4));
    Veridel::RgbfPanelParams params;
    good.stream() >> params;
    EXPECT_EQ(params.spectra[2].size(), 8u);

    // Each row changes one count of the good 4, 8, 3, 3, 4. With 4000 samples one spectrum would
    // need 32,000 bytes, while the whole stream has 392.
    const struct
    {
        quint32 spectra, samples, gains, coefficients, rgbf;
    } bad[] = {
        {5, 8, 3, 3, 4},
        {3, 8, 3, 3, 4},
        {4, 8, 4, 3, 4},
        {4, 8, 3, 2, 4},
        {4, 8, 3, 3, 5},
        // More samples than any panel reports, or than the stream holds.
        {4, 100000, 3, 3, 4},
        {4, 4000, 3, 3, 4},
    };
    for (const auto &c : bad) {
        BytesInStream in(paramsWithCounts(c.spectra, c.samples, c.gains, c.coefficients, c.rgbf));
        Veridel::RgbfPanelParams read;
        EXPECT_THROW(in.stream() >> read, std::runtime_error)
            << c.spectra << " " << c.samples << " " << c.gains << " " << c.coefficients << " " << c.rgbf;
    }
}

TEST(VeridelGainsTest, StreamAndVariant)
{
    Veridel::Gains gains;
    gains.values = {0.25, 0.5, 0.75, 1.0};
    const QByteArray written = streamOf([&](OutStream &out) { out << gains; });
    // Gains use the same array block as the panel coefficients: code 0x0022, a 32-bit count of 4,
    // then the doubles, 38 bytes in all.
    EXPECT_BYTES(written.left(6), bytes({0x00, 0x22, 0x00, 0x00, 0x00, 0x04}));
    EXPECT_EQ(written.size(), 6 + 4 * 8);
    BytesInStream in(written);
    Veridel::Gains read;
    in.stream() >> read;
    EXPECT_EQ(read, gains);

    // A well-formed block with all three doubles it announces; the read must still throw, because
    // gains take exactly four values.
    const QByteArray three = streamOf([](OutStream &out) {
        out.beginType(Archive::TypeCode::Array, true);
        out << quint32(3) << 1.0 << 1.0 << 1.0;
    });
    BytesInStream bad(three);
    EXPECT_THROW(bad.stream() >> read, std::runtime_error);

    ZentavoObjects::registerTypes();
    EXPECT_EQ(QMetaType::type("Veridel::Gains"), qMetaTypeId<Veridel::Gains>());
    EXPECT_EQ(QVariant::fromValue(gains).value<Veridel::Gains>(), gains);
}

} // namespace
