/*
 * Exercises the colour types from the arithmetic up: tolerant comparison and 3x3 matrices, then
 * gamuts built from primaries, white and luminance, then the input and output targets, and last
 * the preset that stores targets under keys. Expected values come from published luma
 * coefficients, from small matrices worked by hand and from byte sequences written out field by
 * field. Gamuts keep derived results in caches, so several tests ask for a result first, change or
 * read the gamut, and ask again. The stream tests also feed repeated entries and counts larger
 * than the data.
 */
#include "ObjectTestSupport.h"

#include "zentavo_objects/Chromaticities.h"
#include "zentavo_objects/FuzzyEqual.h"
#include "zentavo_objects/Matrix3.h"
#include "zentavo_objects/SpectrelPreset.h"
#include "zentavo_objects/SpectrelTargets.h"
#include "zentavo_objects/ValueStreams.h"

#include "vortan_core/ColourScience.h"
#include "vortan_core/Triangle.h"

#include "archive/TypeCodes.h"

#include "testing/Bytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using object_test::BytesInStream;
using object_test::streamOf;
using Spectrel::RgbTargets;
using Spectrel::TargetColour;
using Spectrel::WhiteTargets;
using testing_support::bytes;

// Builds a gamut through the setters. The luminance of 1.0 replaces the default of 1000, so the
// middle row of the matrix gives each primary's share of the white directly.
Chromaticities gamutOf(const RgbPrimaries &primaries, const QPointF &white = StandardWhites::D65,
                       double luminance = 1.0)
{
    Chromaticities gamut;
    gamut.setRed(primaries.red);
    gamut.setGreen(primaries.green);
    gamut.setBlue(primaries.blue);
    gamut.setWhitePoint(white);
    gamut.setLuminance(luminance);
    return gamut;
}

// The tolerance is absolute and applies to each coordinate on its own.
void expectPoint(const QPointF &actual, const QPointF &expected, double tolerance = 1e-12)
{
    EXPECT_NEAR(actual.x(), expected.x(), tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), tolerance);
}

// Large values are compared relative to their size and values near zero by a fixed distance. At
// 1e6 a difference of 1e-7 is a relative 1e-13 and counts as equal, while 1e-5 is a relative 1e-11
// and does not.
TEST(FuzzyEqualTest, RelativeAndNearZero)
{
    // NaN must differ from everything, itself included, as with the plain operator.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        double a, b;
        bool equal;
    } cases[] = {
        {0.3127, 0.3127 + 1e-14, true},
        {0.3127, 0.3128, false},
        {0.0, 1e-13, true},
        {0.0, 1e-11, false},
        {1e-13, 0.0, true},
        {-0.0, 0.0, true},
        {1e6, 1e6 + 1e-7, true},
        {1e6, 1e6 + 1e-5, false},
        {nan, nan, false},
        {nan, 0.0, false},
        {-1.0, 1.0, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fuzzyEqual(c.a, c.b), c.equal) << c.a << " " << c.b;
}

TEST(ChromaticitiesTest, DefaultsAreBt2020AtD65)
{
    const Chromaticities gamut;
    EXPECT_EQ(gamut.red(), QPointF(0.708, 0.292));
    EXPECT_EQ(gamut.green(), QPointF(0.170, 0.797));
    EXPECT_EQ(gamut.blue(), QPointF(0.131, 0.046));
    EXPECT_EQ(gamut.white(), QPointF(0.3127, 0.3290));
    EXPECT_EQ(gamut.luminance(), 1000.0);
    EXPECT_EQ(gamut.standardColourSpace(), StandardColourSpace::Bt2020);
}

TEST(ChromaticitiesTest, RecognisesTheStandardSpaces)
{
    // The loop runs over the table itself, so a space added there is checked without touching this
    // test. Two entries with the same primaries could not both pass, as one gamut yields one
    // answer.
    for (const StandardSpacePrimaries &standard : recognisedColourSpaces)
        EXPECT_EQ(gamutOf(standard.primaries).standardColourSpace(), standard.space) << int(standard.space);
    // Any white.
    EXPECT_EQ(gamutOf(StandardPrimaries::Bt709, QPointF(0.2, 0.6)).standardColourSpace(), StandardColourSpace::Bt709);
    // The sixth decimal place counts.
    RgbPrimaries off = StandardPrimaries::Bt709;
    // Off by 1e-6, far more than the comparison forgives.
    off.green.setX(0.300001);
    EXPECT_EQ(gamutOf(off).standardColourSpace(), StandardColourSpace::Custom);
    // Inside the tolerance of the comparison.
    off.green.setX(0.30 + 1e-14);
    // The setter took the shifted value here, because it was compared with the default green x of
    // 0.170. So it is the recognition that has to tolerate the difference.
    EXPECT_EQ(gamutOf(off).standardColourSpace(), StandardColourSpace::Bt709);

    // White and luminance differ between these two gamuts; the comparison looks at the primaries
    // alone.
    EXPECT_TRUE(
        gamutOf(StandardPrimaries::Bt709, QPointF(0.3, 0.3), 5.0).primariesEqual(gamutOf(StandardPrimaries::Bt709)));
    EXPECT_FALSE(gamutOf(StandardPrimaries::Bt709).primariesEqual(gamutOf(StandardPrimaries::Bt601Of625Lines)));
}

// The luma rows of the ITU-R BT.709 and BT.2020 matrices.
TEST(ChromaticitiesTest, PublishedLumaCoefficients)
{
    const struct
    {
        RgbPrimaries primaries;
        double red, green, blue;
    } cases[] = {
        {StandardPrimaries::Bt709, 0.2126, 0.7152, 0.0722},
        {StandardPrimaries::Bt2020, 0.2627, 0.6780, 0.0593},
    };
    for (const auto &c : cases) {
        // With the white at 100, dividing a primary's luminance by 100 gives its luma coefficient.
        const Chromaticities gamut = gamutOf(c.primaries, StandardWhites::D65, 100.0);
        const std::array<double, 3> luminances = gamut.primaryLuminances();
        // Half a unit in the fourth decimal, which is the precision of the published figures.
        EXPECT_NEAR(luminances[0] / 100.0, c.red, 5e-5);
        EXPECT_NEAR(luminances[1] / 100.0, c.green, 5e-5);
        EXPECT_NEAR(luminances[2] / 100.0, c.blue, 5e-5);
        // Full red, green and blue together make the white, so the three shares must add up to its
        // luminance.
        EXPECT_NEAR(luminances[0] + luminances[1] + luminances[2], 100.0, 1e-9);
        const Matrix3 &matrix = gamut.rgbToXyzMatrix();
        // The matrix is stored row by row, so elements 3 to 5 are the Y row: the luminance of each
        // primary at full drive.
        EXPECT_NEAR(matrix[3], luminances[0], 1e-12);
        EXPECT_NEAR(matrix[4], luminances[1], 1e-12);
        EXPECT_NEAR(matrix[5], luminances[2], 1e-12);
    }
    // The first row of the BT.709 matrix (IEC 61966-2-1: 0.4124, 0.3576, 0.1805).
    const Matrix3 &bt709 = gamutOf(StandardPrimaries::Bt709).rgbToXyzMatrix();
    EXPECT_NEAR(bt709[0], 0.4124, 1e-4);
    EXPECT_NEAR(bt709[1], 0.3576, 1e-4);
    EXPECT_NEAR(bt709[2], 0.1805, 1e-4);
    EXPECT_NEAR(bt709[8], 0.9505, 1e-4);
}

// White is by definition equal amounts of the three primaries, so the inverted matrix must take it
// to (1, 1, 1).
TEST(ChromaticitiesTest, MatrixMapsWhiteToOnesAndInverts)
{
    const Chromaticities gamut = gamutOf(StandardPrimaries::Bt709);
    // The argument order is luminance, x, y. The luminance of 1.0 must match that of the gamut, or
    // the result would be scaled.
    const CieXyz white = yxyToXyz({1.0, 0.3127, 0.3290});
    const Matrix3Inverse inverse = matrixInverse(gamut.rgbToXyzMatrix());
    EXPECT_NE(inverse.determinant, 0.0);
    // The type is that of an XYZ colour, but after the inverse its X, Y and Z hold the amounts of
    // red, green and blue.
    const CieXyz rgb = matrixApply(inverse.matrix, white);
    EXPECT_NEAR(rgb.X, 1.0, 1e-6);
    EXPECT_NEAR(rgb.Y, 1.0, 1e-6);
    EXPECT_NEAR(rgb.Z, 1.0, 1e-6);
    // The largest amount is 1, so the white cannot get brighter than its own luminance of 1.
    EXPECT_NEAR(peakLuminanceAt(gamut.rgbToXyzMatrix(), white), 1.0, 1e-9);
}

TEST(Matrix3Test, DeterminantAdjugateInverse)
{
    // Singular on purpose: the adjugate exists even where the inverse does not.
    const Matrix3 m{2, 0, 1, 1, 3, 2, 1, 1, 1};
    // Expanded along the first column: 2 * 1 + 1 - 3 = 0. Small whole numbers keep the arithmetic
    // exact, so plain equality will do.
    EXPECT_EQ(matrixDeterminant(m), 2 * (3 - 2) - 1 * (0 - 1) + 1 * (0 - 3));
    // The transposed cofactors. The matrix is not symmetric, so a forgotten transposition would
    // fail.
    const Matrix3 adjugate{1, 1, -3, 1, 1, -3, -2, -2, 6};
    EXPECT_EQ(matrixAdjugate(m), adjugate);
    const Matrix3 identity{1, 0, 0, 0, 1, 0, 0, 0, 1};
    // The determinant is 4 * 13 - 7 * 7 + 2 * 3 = 9.
    const Matrix3 invertible{4, 7, 2, 3, 6, 1, 2, 5, 3};
    const Matrix3Inverse inverse = matrixInverse(invertible);
    EXPECT_EQ(inverse.determinant, matrixDeterminant(invertible));
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            double sum = 0;
            // Row of the matrix times column of its inverse, both stored row by row; the products
            // must give the identity.
            for (int k = 0; k < 3; ++k)
                sum += invertible[size_t(3 * row + k)] * inverse.matrix[size_t(3 * k + column)];
            EXPECT_NEAR(sum, identity[size_t(3 * row + column)], 1e-12) << row << "," << column;
        }
    }
    // Two equal rows: no inverse.
    const Matrix3Inverse singular = matrixInverse({1, 2, 3, 1, 2, 3, 4, 5, 6});
    // A matrix without an inverse is reported by a determinant of 0 and a zero matrix, so a caller
    // has to look at the determinant before using the result.
    EXPECT_EQ(singular.determinant, 0.0);
    EXPECT_EQ(singular.matrix, Matrix3{});
}

TEST(Matrix3Test, PeakLuminance)
{
    // The inverse maps the white (Y = 100) to (0.5, 0.25, 0.25): twice as bright fits.
    const Matrix3 m{200, 0, 0, 0, 400, 0, 0, 0, 400};
    // The luminance divided by the largest component: 100 / 0.5 = 200.
    EXPECT_DOUBLE_EQ(peakLuminanceAt(m, {100, 100, 100}), 200.0);
    // Black has no brightest colour.
    EXPECT_EQ(peakLuminanceAt(m, {0, 0, 0}), 0.0);
    // With no component above zero there is nothing to scale up, and the answer is 0 as for black.
    EXPECT_EQ(peakLuminanceAt(m, {-1, -1, -1}), 0.0);
}

TEST(ChromaticitiesTest, WhitePointMovedInsideTheGamut)
{
    const Chromaticities inside = gamutOf(StandardPrimaries::Bt709);
    EXPECT_EQ(inside.whitePointInside(), StandardWhites::D65);

    // To the right of the red corner at (0.64, 0.33), so that corner is the nearest part of the
    // triangle.
    const QPointF outsideWhite(0.75, 0.3);
    const Chromaticities outside = gamutOf(StandardPrimaries::Bt709, outsideWhite);
    const QPointF moved = outside.whitePointInside();
    EXPECT_NE(moved, outsideWhite);
    // On the red-green or blue-red edge near the red corner, slightly inside.
    EXPECT_TRUE(Triangle(StandardPrimaries::Bt709.red, StandardPrimaries::Bt709.green, StandardPrimaries::Bt709.blue)
                    .contains(moved));
    // The tolerance leaves room for the small step inwards from the corner.
    EXPECT_NEAR(moved.x(), 0.64, 1e-3);
    EXPECT_NEAR(moved.y(), 0.33, 1e-3);

    // A blue y of 0 is raised to 0.03: a white just above the real edge is outside that triangle.
    const RgbPrimaries low{{0.64, 0.33}, {0.30, 0.60}, {0.15, 0.0}};
    // At x 0.17 the edge from blue (0.15, 0) to red lies at about y 0.013, so y 0.02 is inside.
    // With blue raised to y 0.03 the edge lies at about 0.042, and the same point is outside.
    const QPointF nearBlue(0.17, 0.02);
    // Makes sure the point really is inside the unraised triangle; otherwise the move below would
    // prove nothing about the raising.
    EXPECT_TRUE(Triangle(low.red, low.green, low.blue).contains(nearBlue));
    const QPointF raised = gamutOf(low, nearBlue).whitePointInside();
    EXPECT_NE(raised, nearBlue);
    EXPECT_GT(raised.y(), 0.02);
}

TEST(ChromaticitiesTest, CollinearPrimariesHaveNoLuminances)
{
    // All three points lie on y = 2x, so they span no area and no mix of them is determined. The
    // coordinates are exact in binary, so rounding does not hide this.
    const RgbPrimaries line{{0.125, 0.25}, {0.25, 0.5}, {0.5, 1.0}};
    const std::array<double, 3> zeros{0.0, 0.0, 0.0};
    // The answer is zeros rather than infinities or NaN from a division by a zero determinant.
    EXPECT_EQ(gamutOf(line, QPointF(0.3, 0.6)).primaryLuminances(), zeros);
}

TEST(ChromaticitiesTest, SettersInvalidateOnlyOnAChange)
{
    Chromaticities gamut = gamutOf(StandardPrimaries::Bt709);
    // Held by value, so that it keeps the old numbers when the gamut works out its matrix again.
    // The call also fills the cache that the later steps must drop.
    const Matrix3 before = gamut.rgbToXyzMatrix();

    // Fuzzy-equal values are not taken.
    gamut.setRed(QPointF(0.64 + 1e-14, 0.33));
    EXPECT_EQ(gamut.red(), QPointF(0.64, 0.33));
    gamut.setLuminance(1.0 + 1e-14);
    // Plain equality on doubles, so a luminance of 1.0 + 1e-14 would be noticed if the setter had
    // taken it.
    EXPECT_EQ(gamut.luminance(), 1.0);
    EXPECT_EQ(gamut.rgbToXyzMatrix(), before);

    gamut.setLuminance(2.0);
    // Each element scales with the luminance; a stale matrix would still hold the old green share.
    EXPECT_NEAR(gamut.rgbToXyzMatrix()[4], 2 * before[4], 1e-12);
    gamut.setWhitePoint(QPointF(0.75, 0.3));
    // Asking here fills the cached point for the outside white, so the check after setting D65
    // again would catch a cache that was not dropped.
    EXPECT_NE(gamut.whitePointInside(), QPointF(0.75, 0.3));
    gamut.setWhitePoint(StandardWhites::D65);
    EXPECT_EQ(gamut.whitePointInside(), StandardWhites::D65);

    Chromaticities other = gamutOf(StandardPrimaries::DciP3, QPointF(0.3, 0.3), 7.0);
    // Takes over the three primaries and nothing else: white and luminance of the other gamut,
    // (0.3, 0.3) and 7.0, must not appear.
    gamut.setPrimaries(other);
    EXPECT_EQ(gamut.standardColourSpace(), StandardColourSpace::DciP3);
    EXPECT_EQ(gamut.white(), StandardWhites::D65);
    EXPECT_EQ(gamut.luminance(), 2.0);
    EXPECT_NEAR(gamut.primaryLuminances()[0] + gamut.primaryLuminances()[1] + gamut.primaryLuminances()[2], 2.0, 1e-12);

    Spectrel::Targets targets;
    targets.setGamut(RgbTargets::Rec709);
    targets.white = QPointF(0.32, 0.34);
    // Unlike setPrimaries(), this takes the white of the targets along with their primaries.
    gamut.setPoints(targets);
    EXPECT_EQ(gamut.standardColourSpace(), StandardColourSpace::Bt709);
    EXPECT_EQ(gamut.whitePointInside(), QPointF(0.32, 0.34));
    // A copy carries the caches and answers the same.
    const Chromaticities copy = gamut;
    EXPECT_EQ(copy.rgbToXyzMatrix(), gamut.rgbToXyzMatrix());
}

TEST(ChromaticitiesTest, FromPanelBlock)
{
    // One skipped byte, then eight 16-bit numbers with the high byte first, red x at 1 and white y
    // at 15, then the luminance. That makes 21 bytes, the least that is accepted.
    QByteArray block(21, '\0');
    block[0] = char(0x99); // skipped
    block[1] = char(0xFF);
    block[2] = char(0xFF);
    block[3] = char(0x80);
    block[4] = char(0x00);
    block[15] = char(0x54);
    block[16] = char(0x39);
    block[17] = 0x00;
    block[18] = 0x03;
    block[19] = char(0xE8);
    block[20] = 0x00;
    const std::optional<Chromaticities> gamut =
        Chromaticities::fromPanelBlock(reinterpret_cast<const quint8 *>(block.data()), size_t(block.size()));
    ASSERT_TRUE(gamut);
    EXPECT_EQ(gamut->red().x(), 1.0);
    // The scale is 65535 and not 65536: 0xFFFF gives exactly 1.0, and 0x8000 comes out slightly
    // above one half.
    EXPECT_EQ(gamut->red().y(), 0x8000 / 65535.0);
    EXPECT_EQ(gamut->white().y(), 0x5439 / 65535.0);
    // The bytes 03 E8 set above are 1000.
    EXPECT_EQ(gamut->luminance(), 1000.0);
    // Panel blocks come from the network: a short one gives nothing.
    EXPECT_FALSE(Chromaticities::fromPanelBlock(reinterpret_cast<const quint8 *>(block.data()), 20));
    // A null pointer gives nothing even when the stated size would do.
    EXPECT_FALSE(Chromaticities::fromPanelBlock(nullptr, 21));
}

TEST(ChromaticitiesTest, StreamFormAndReadingDropsTheCaches)
{
    const Chromaticities gamut = gamutOf(StandardPrimaries::Bt709, StandardWhites::D65, 600.0);
    const QByteArray written = streamOf([&](OutStream &out) { out << gamut; });
    EXPECT_BYTES(written, streamOf([](OutStream &out) {
                     out << QPointF(0.64, 0.33) << QPointF(0.30, 0.60) << QPointF(0.15, 0.06) << QPointF(0.3127, 0.3290)
                         << 600.0;
                 }));
    // Four points of two doubles and the luminance, 72 bytes in all, with no type tag in front.
    EXPECT_EQ(written.size(), 4 * 16 + 8);

    Chromaticities read;
    // Fills the cache with the default gamut's matrix before the read, so that a read which failed
    // to drop it would return these old numbers.
    const Matrix3 defaultMatrix = read.rgbToXyzMatrix();
    BytesInStream in(written);
    in.stream() >> read;
    EXPECT_EQ(in.stream().bytesLeft(), 0u);
    EXPECT_EQ(read.standardColourSpace(), StandardColourSpace::Bt709);
    EXPECT_NE(read.rgbToXyzMatrix(), defaultMatrix);
    EXPECT_EQ(read.rgbToXyzMatrix(), gamut.rgbToXyzMatrix());
}

// The set's order treats gamuts within the comparison tolerance as the same, so it also decides
// what counts as a duplicate.
TEST(GamutSetTest, OrderedFuzzilyWithoutDuplicates)
{
    const Chromaticities bt709 = gamutOf(StandardPrimaries::Bt709);
    GamutSet set{bt709};
    // The white differs by 1e-14, so the gamut already there wins and insert() reports false.
    EXPECT_FALSE(set.insert(gamutOf(StandardPrimaries::Bt709, QPointF(0.3127 + 1e-14, 0.3290))).second);
    // The same points with another luminance make a separate entry.
    EXPECT_TRUE(set.insert(gamutOf(StandardPrimaries::Bt709, StandardWhites::D65, 2.0)).second);
    EXPECT_TRUE(set.insert(gamutOf(StandardPrimaries::Bt2020)).second);
    EXPECT_TRUE(set.insert(gamutOf(StandardPrimaries::Bt601Of625Lines)).second);
    ASSERT_EQ(set.size(), 4u);
    // Red x first: 0.64 (BT.601 625 and BT.709, told apart by green x 0.29 < 0.30), then 0.708.
    auto it = set.begin();
    EXPECT_EQ((it++)->standardColourSpace(), StandardColourSpace::Bt601Of625Lines);
    // Does not advance, so the next line looks at the luminance of this same entry. The two BT.709
    // entries are then ordered by luminance.
    EXPECT_EQ(it->standardColourSpace(), StandardColourSpace::Bt709);
    EXPECT_EQ((it++)->luminance(), 1.0);
    EXPECT_EQ((it++)->luminance(), 2.0);
    EXPECT_EQ(it->standardColourSpace(), StandardColourSpace::Bt2020);

    const QByteArray written = streamOf([&](OutStream &out) { writeGamutSet(out, set); });
    // Tag 9, count 4, then per gamut tag 213 and the record.
    EXPECT_BYTES(written.left(8), bytes({0x00, 0x09, 0x00, 0x00, 0x00, 0x04, 0x00, 0xD5}));

    // A stream naming the same gamut twice gives one entry.
    const QByteArray twice = streamOf([&](OutStream &out) {
        // Written by hand, as a GamutSet could not hold the near-duplicate in the first place.
        out.beginType(Archive::TypeCode::Set, true);
        out << quint32(3);
        writeValueBlock(out, bt709);
        writeValueBlock(out, gamutOf(StandardPrimaries::Bt709, QPointF(0.3127 + 1e-14, 0.3290)));
        writeValueBlock(out, gamutOf(StandardPrimaries::DciP3));
    });
    // Starts with an entry that the stream does not contain: reading must replace the contents,
    // not add to them. Of the three gamuts in the stream two remain.
    GamutSet read{gamutOf(StandardPrimaries::AcesAp1)};
    BytesInStream in(twice);
    readGamutSet(in.stream(), read);
    EXPECT_EQ(in.stream().bytesLeft(), 0u);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read.begin()->standardColourSpace(), StandardColourSpace::Bt709);

    BytesInStream back(written);
    readGamutSet(back.stream(), read);
    EXPECT_EQ(read.size(), 4u);

    // A count the data cannot hold fails before anything is read.
    const QByteArray overclaiming = streamOf([](OutStream &out) {
        out.beginType(Archive::TypeCode::Set, true);
        out << quint32(1000000);
    });
    BytesInStream bad(overclaiming);
    // The stream claims a million entries and has no bytes after the count.
    EXPECT_THROW(readGamutSet(bad.stream(), read), std::runtime_error);
}

TEST(SpectrelTargetsTest, DefaultsOfInputAndOutputTargets)
{
    const Spectrel::InputTargets &input = Spectrel::defaultInputTargets();
    EXPECT_EQ(input.gamut, RgbTargets::Rec2020);
    EXPECT_EQ(input.redMode, RgbTargets::Rec2020);
    EXPECT_EQ(input.whiteMode, WhiteTargets::D65);
    EXPECT_EQ(input.red, StandardPrimaries::Bt2020.red);
    EXPECT_EQ(input.white, StandardWhites::D65);
    EXPECT_EQ(input.temperature, 6500);
    EXPECT_FALSE(input.overridesTargets);
    // The shared default and a freshly constructed object must not drift apart.
    EXPECT_EQ(input, Spectrel::InputTargets());

    const Spectrel::OutputTargets &output = Spectrel::defaultOutputTargets();
    EXPECT_EQ(output.gamut, RgbTargets::MatchInput);
    EXPECT_EQ(output.redMode, RgbTargets::MatchInput);
    EXPECT_EQ(output.greenMode, RgbTargets::MatchInput);
    EXPECT_EQ(output.blueMode, RgbTargets::MatchInput);
    EXPECT_EQ(output.whiteMode, WhiteTargets::MatchInput);
    // Although the modes say Match Input, the points still hold real values, BT.2020 and D65.
    EXPECT_EQ(output.green, StandardPrimaries::Bt2020.green);
    EXPECT_EQ(output.white, StandardWhites::D65);
    EXPECT_EQ(output.lumaOnlyFraction, 0);
    EXPECT_EQ(output, Spectrel::OutputTargets());
}

TEST(SpectrelTargetsTest, GamutAndPrimaryModes)
{
    Spectrel::Targets targets;
    // Choosing a gamut sets the points, the mode of each primary and the white mode in one go.
    targets.setGamut(RgbTargets::DciP3);
    EXPECT_EQ(targets.gamut, RgbTargets::DciP3);
    EXPECT_EQ(targets.red, StandardPrimaries::DciP3.red);
    EXPECT_EQ(targets.green, StandardPrimaries::DciP3.green);
    EXPECT_EQ(targets.blue, StandardPrimaries::DciP3.blue);
    for (TargetColour c : {TargetColour::Red, TargetColour::Green, TargetColour::Blue})
        EXPECT_EQ(targets.primaryMode(c), RgbTargets::DciP3);
    EXPECT_EQ(targets.whiteMode, WhiteTargets::D65);

    targets.setPrimaryMode(TargetColour::Red, RgbTargets::Rec709);
    EXPECT_EQ(targets.red, StandardPrimaries::Bt709.red);
    EXPECT_EQ(targets.redMode, RgbTargets::Rec709);
    // Once one primary goes its own way the gamut as a whole no longer has a name, so it becomes
    // Custom. The other points stay where they were.
    EXPECT_EQ(targets.gamut, RgbTargets::Custom);
    EXPECT_EQ(targets.green, StandardPrimaries::DciP3.green);

    // Achievable and Custom leave the point.
    targets.setPrimaryMode(TargetColour::Green, RgbTargets::Achievable);
    EXPECT_EQ(targets.greenMode, RgbTargets::Achievable);
    EXPECT_EQ(targets.green, StandardPrimaries::DciP3.green);
    // The white has no RGB mode: setting one leaves the point alone, and asking for one answers
    // Match Input, even though the white mode here is still D65.
    targets.setPrimaryMode(TargetColour::White, RgbTargets::Rec2020);
    EXPECT_EQ(targets.white, StandardWhites::D65);
    EXPECT_EQ(targets.primaryMode(TargetColour::White), RgbTargets::MatchInput);

    // The ACES gamuts take AP1 and the ACES white.
    for (RgbTargets aces : {RgbTargets::AcesCg, RgbTargets::AcesAp1}) {
        Spectrel::Targets t;
        t.setGamut(aces);
        EXPECT_EQ(t.blue, StandardPrimaries::AcesAp1.blue);
        EXPECT_EQ(t.whiteMode, WhiteTargets::Aces);
        EXPECT_EQ(t.white, StandardWhites::Aces);
    }

    // Custom only changes the byte.
    Spectrel::Targets custom;
    custom.setGamut(RgbTargets::Custom);
    EXPECT_EQ(custom.gamut, RgbTargets::Custom);
    EXPECT_EQ(custom.redMode, RgbTargets::Rec2020);
    EXPECT_EQ(custom.whiteMode, WhiteTargets::D65);
}

TEST(SpectrelTargetsTest, MatchInputAppliesToTheWholeTarget)
{
    Spectrel::Targets targets;
    targets.setGamut(RgbTargets::MatchInput);
    EXPECT_EQ(targets.red, StandardPrimaries::Bt2020.red);
    for (TargetColour c : {TargetColour::Red, TargetColour::Green, TargetColour::Blue})
        EXPECT_EQ(targets.primaryMode(c), RgbTargets::MatchInput);
    EXPECT_EQ(targets.whiteMode, WhiteTargets::MatchInput);

    // Leaving Match Input through the white resets to Custom with a D65 white.
    Spectrel::Targets left = targets;
    // Placed away from D65 so that the reset below is visible.
    left.white = QPointF(0.2, 0.6);
    // The mode asked for is not taken here: coming from Match Input, the white ends up as D65 and
    // not as a colour temperature.
    left.setWhitePointMode(WhiteTargets::ColourTemperature);
    EXPECT_EQ(left.gamut, RgbTargets::Custom);
    EXPECT_EQ(left.redMode, RgbTargets::Custom);
    EXPECT_EQ(left.blueMode, RgbTargets::Custom);
    EXPECT_EQ(left.whiteMode, WhiteTargets::D65);
    EXPECT_EQ(left.white, StandardWhites::D65);

    // Leaving it through a primary applies that mode to all.
    Spectrel::Targets primary = targets;
    // Outside Match Input the same call would change green alone and turn the gamut to Custom.
    primary.setPrimaryMode(TargetColour::Green, RgbTargets::Rec709);
    EXPECT_EQ(primary.gamut, RgbTargets::Rec709);
    EXPECT_EQ(primary.redMode, RgbTargets::Rec709);
    EXPECT_EQ(primary.red, StandardPrimaries::Bt709.red);
    EXPECT_EQ(primary.whiteMode, WhiteTargets::D65);

    // Entering it through a primary or the white.
    Spectrel::Targets entered;
    // One part cannot match the input by itself, so a single primary or the white takes the whole
    // target along.
    entered.setPrimaryMode(TargetColour::Blue, RgbTargets::MatchInput);
    EXPECT_EQ(entered.gamut, RgbTargets::MatchInput);
    EXPECT_EQ(entered.whiteMode, WhiteTargets::MatchInput);
    Spectrel::Targets byWhite;
    byWhite.setWhitePointMode(WhiteTargets::MatchInput);
    EXPECT_EQ(byWhite.gamut, RgbTargets::MatchInput);
    EXPECT_EQ(byWhite.greenMode, RgbTargets::MatchInput);
}

TEST(SpectrelTargetsTest, WhitePointModesAndTemperature)
{
    // D65 lies near the Planckian locus: its temperature is used.
    Spectrel::Targets near;
    near.setWhitePointMode(WhiteTargets::ColourTemperature);
    EXPECT_EQ(near.whiteMode, WhiteTargets::ColourTemperature);
    EXPECT_EQ(near.gamut, RgbTargets::Custom);
    EXPECT_NEAR(near.temperature, 6504, 200);
    // The fallback of 6500 would also pass the range check above; this shows that the temperature
    // was derived from the white.
    EXPECT_NE(near.temperature, 6500);
    // The white is moved onto the locus at that temperature, so it no longer is the D65 point it
    // started from.
    expectPoint(near.white, planckianXy(near.temperature));

    // Far from the locus: 6500 K.
    Spectrel::Targets far;
    far.white = QPointF(0.2, 0.6);
    far.setWhitePointMode(WhiteTargets::ColourTemperature);
    EXPECT_EQ(far.temperature, 6500);
    expectPoint(far.white, planckianXy(6500));

    Spectrel::Targets aces;
    aces.setWhitePointMode(WhiteTargets::Aces);
    EXPECT_EQ(aces.white, StandardWhites::Aces);
    // Custom keeps the current point and changes the mode alone.
    aces.setWhitePointMode(WhiteTargets::Custom);
    EXPECT_EQ(aces.white, StandardWhites::Aces);
    EXPECT_EQ(aces.whiteMode, WhiteTargets::Custom);
    aces.setWhitePointMode(WhiteTargets::D65);
    EXPECT_EQ(aces.white, StandardWhites::D65);

    Spectrel::Targets warm;
    warm.setColourTemperature(3200);
    EXPECT_EQ(warm.temperature, 3200);
    // Setting a temperature moves the white but leaves the mode as it was.
    EXPECT_EQ(warm.whiteMode, WhiteTargets::D65);
    EXPECT_GT(warm.white.x(), 0.4);

    // Black bodies colder than any light still give a chromaticity, not NaN.
    const QPointF cold = planckianXy(0);
    EXPECT_TRUE(std::isfinite(cold.x()) && std::isfinite(cold.y()));
    // Below 1000 K the result is that of 1000 K.
    EXPECT_EQ(cold, planckianXy(1000));

    const PlanckianTemperature d65 = nearPlanckianTemperature(StandardWhites::D65);
    EXPECT_TRUE(d65.found);
    const PlanckianTemperature none = nearPlanckianTemperature(QPointF(0.0, 0.0));
    EXPECT_FALSE(none.found);
    // When nothing is found the temperature still holds a usable 6500, so a caller who cares has
    // to check the flag.
    EXPECT_EQ(none.temperatureK, 6500);
}

TEST(SpectrelTargetsTest, PointsAndComparison)
{
    Spectrel::Targets targets;
    targets.setPoint(TargetColour::Green, QPointF(0.2, 0.7));
    targets.setPoint(TargetColour::White, QPointF(0.31, 0.32));
    // A value outside the enumeration: setting it changes nothing, and reading it below gives the
    // white.
    targets.setPoint(TargetColour(7), QPointF(0.9, 0.9));
    EXPECT_EQ(targets.primary(TargetColour::Green), QPointF(0.2, 0.7));
    EXPECT_EQ(targets.primary(TargetColour::White), QPointF(0.31, 0.32));
    EXPECT_EQ(targets.primary(TargetColour(7)), QPointF(0.31, 0.32));
    // Moving a point does not touch its mode.
    EXPECT_EQ(targets.greenMode, RgbTargets::Rec2020);

    Spectrel::Targets other = targets;
    other.green = QPointF(0.2 + 1e-14, 0.7);
    EXPECT_TRUE(other.fuzzyEquals(targets));
    // The points are compared with a tolerance, the temperature is not: one kelvin makes a
    // difference.
    other.temperature = 6501;
    EXPECT_FALSE(other.fuzzyEquals(targets));

    Spectrel::InputTargets a;
    Spectrel::InputTargets b;
    // The fields that input and output targets have beyond the common ones take part in their
    // comparison too.
    b.overridesTargets = true;
    EXPECT_NE(a, b);
    Spectrel::OutputTargets c;
    Spectrel::OutputTargets d;
    d.lumaOnlyFraction = 3;
    EXPECT_NE(c, d);
}

TEST(SpectrelTargetsTest, StreamForms)
{
    Spectrel::InputTargets input;
    input.setGamut(RgbTargets::Rec709);
    input.overridesTargets = true;
    const QByteArray written = streamOf([&](OutStream &out) { out << input; });
    // Four bytes of 2 stand for Rec. 709 in the gamut and the three primaries, the 1 for a D65
    // white.
    QByteArray expected = bytes({0x00, 0xD8, 0x02, 0x02, 0x02, 0x02, 0x01}); // block 216, modes
    expected += streamOf([](OutStream &out) {
        // The common part ends with the temperature in 16 bits; the override flag of the input
        // targets follows it.
        out << QPointF(0.64, 0.33) << QPointF(0.30, 0.60) << QPointF(0.15, 0.06) << QPointF(0.3127, 0.3290)
            << quint16(6500) << true;
    });
    EXPECT_BYTES(written, expected);
    BytesInStream in(written);
    Spectrel::InputTargets read;
    in.stream() >> read;
    EXPECT_EQ(read, input);

    Spectrel::OutputTargets output;
    output.lumaOnlyFraction = 200;
    const QByteArray outputBytes = streamOf([&](OutStream &out) { out << output; });
    // The defaults: 5 is Match Input for the gamut and primaries, and 3 is Match Input for the
    // white, which has its own numbering.
    EXPECT_BYTES(outputBytes.left(7), bytes({0x00, 0xD8, 0x05, 0x05, 0x05, 0x05, 0x03}));
    // The cast is needed because char may be signed, and 200 would then compare as -56.
    EXPECT_EQ(quint8(outputBytes.back()), 200);
    BytesInStream outputIn(outputBytes);
    Spectrel::OutputTargets readOutput;
    // Neither the default nor the stored value, so the read has to overwrite it.
    readOutput.lumaOnlyFraction = 9;
    outputIn.stream() >> readOutput;
    EXPECT_EQ(readOutput, output);
}

TEST(SpectrelTargetsTest, Names)
{
    const struct
    {
        int target;
        const char *name;
    } gamuts[] = {{0, "Custom"},      {1, "Achievable"}, {2, "Rec. 709"},   {3, "Rec. 2020"}, {4, "DCI-P3"},
                  {5, "Match Input"}, {6, "ACEScg"},     {7, "ACES (AP1)"}, {8, ""},          {255, ""}};
    // Numbers past the last name, such as 8 and 255, must give an empty string.
    for (const auto &g : gamuts)
        EXPECT_EQ(colourSpaceTargetName(RgbTargets(g.target)), QLatin1String(g.name)) << g.target;
    const struct
    {
        int target;
        const char *name;
    } whites[] = {{0, "Custom"}, {1, "D65"}, {2, "Colour Temperature"}, {3, "Match Input"}, {4, "ACES"}, {5, ""}};
    for (const auto &w : whites)
        EXPECT_EQ(whiteTargetName(WhiteTargets(w.target)), QLatin1String(w.name)) << w.target;
    const struct
    {
        int space;
        const char *name;
    } spaces[] = {{0, "Unknown"},   {1, "Custom"}, {2, "Rec. 601"}, {3, "Rec. 601"}, {4, "Rec. 709"},
                  {5, "Rec. 2020"}, {6, "DCI-P3"}, {7, "ACEScg"},   {8, "Unknown"}};
    // Two different spaces share the name Rec. 601, so a name cannot be turned back into a space.
    // Unlike the target names, an out-of-range number gives Unknown here and not an empty string.
    for (const auto &s : spaces)
        EXPECT_EQ(colourSpaceName(StandardColourSpace(s.space)), QLatin1String(s.name)) << s.space;
    EXPECT_EQ(whitePoint(true), StandardWhites::Aces);
    EXPECT_EQ(whitePoint(false), StandardWhites::D65);
}

TEST(SpectrelPresetTest, EntriesByKey)
{
    SpectrelPreset preset;
    const VideoInputKey hdmi{6, 0};
    const FixTemplateKey panel(1, 2, 812);
    // A missing key gives a null pointer, so callers must check before using the result.
    EXPECT_EQ(preset.findInput(hdmi), nullptr);
    EXPECT_EQ(preset.findOutput(panel), nullptr);

    Spectrel::InputTargets input;
    input.overridesTargets = true;
    preset.setInput(hdmi, input);
    ASSERT_NE(preset.findInput(hdmi), nullptr);
    EXPECT_TRUE(preset.findInput(hdmi)->overridesTargets);
    Spectrel::OutputTargets output;
    output.setGamut(RgbTargets::Rec709);
    preset.setOutput(panel, output);
    EXPECT_EQ(*preset.findOutput(panel), output);

    preset.removeInput(hdmi);
    // Removing a key that is already gone does nothing.
    preset.removeInput(hdmi);
    EXPECT_EQ(preset.findInput(hdmi), nullptr);
    // Removing a key that was never there leaves the other entries in place.
    preset.removeOutput(FixTemplateKey());
    EXPECT_NE(preset.findOutput(panel), nullptr);
}

TEST(SpectrelPresetTest, StreamsBothMapsInKeyOrder)
{
    SpectrelPreset preset;
    Spectrel::InputTargets input;
    input.setGamut(RgbTargets::DciP3);
    preset.setInput({6, 1}, input);
    // Added after the larger key on purpose: the stream must list key 2 before key 6.
    preset.setInput({2, 0}, Spectrel::InputTargets());
    Spectrel::OutputTargets output;
    output.lumaOnlyFraction = 5;
    preset.setOutput(FixTemplateKey(3, 4, 0x032C), output);

    const QByteArray written = streamOf([&](OutStream &out) { out << preset; });
    const QByteArray expected = streamOf([&](OutStream &out) {
        out.beginType(Archive::TypeCode::Map, true);
        out << quint32(2);
        out << quint32(2) << quint8(0);
        writeValueBlock(out, Spectrel::InputTargets());
        out << quint32(6) << quint8(1);
        writeValueBlock(out, input);
        out.beginType(Archive::TypeCode::Map, true);
        out << quint32(1);
        // The key of an output is an object with its own tag, while the key of an input is two
        // bare numbers. Its fields are not streamed in constructor order: FixTemplateKey(3, 4,
        // 0x032C) is written as 4, 0x032C, 3.
        out.beginType(149, true);
        out << quint8(4) << quint16(0x032C) << quint8(3); // family, manufacturer, product
        writeValueBlock(out, output);
    });
    EXPECT_BYTES(written, expected);

    SpectrelPreset read;
    // An entry the stream does not have; it must be gone after reading.
    read.setInput({1, 1}, input);
    BytesInStream in(written);
    in.stream() >> read;
    EXPECT_EQ(in.stream().bytesLeft(), 0u);
    EXPECT_EQ(read, preset);
    EXPECT_EQ(read.findInput({1, 1}), nullptr);
}

// A key named twice keeps the later entry.
TEST(SpectrelPresetTest, RepeatedKeysKeepTheLastValue)
{
    // The two values differ, so the test can tell which of them was kept.
    Spectrel::InputTargets first;
    first.overridesTargets = true;
    Spectrel::InputTargets second;
    second.setGamut(RgbTargets::Rec709);
    const QByteArray data = streamOf([&](OutStream &out) {
        out.beginType(Archive::TypeCode::Map, true);
        out << quint32(2);
        out << quint32(6) << quint8(0);
        writeValueBlock(out, first);
        out << quint32(6) << quint8(0);
        writeValueBlock(out, second);
        out.beginType(Archive::TypeCode::Map, true);
        // The map of outputs is expected even when empty, so its tag and a count of zero must
        // follow.
        out << quint32(0);
    });
    SpectrelPreset read;
    BytesInStream in(data);
    in.stream() >> read;
    ASSERT_EQ(read.inputs.size(), 1u);
    EXPECT_EQ(*read.findInput({6, 0}), second);

    const QByteArray overclaiming = streamOf([](OutStream &out) {
        out.beginType(Archive::TypeCode::Map, true);
        // Far more entries than the data can hold, so reading must throw, as it does for the gamut
        // set.
        out << quint32(0x7FFFFFFF);
    });
    BytesInStream bad(overclaiming);
    EXPECT_THROW(bad.stream() >> read, std::runtime_error);
}

} // namespace
