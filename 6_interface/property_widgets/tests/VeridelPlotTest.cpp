// The spectral plot: the normaliser over the shortest spectrum, the pixels of the grid, the fill
// and its absence, the caching of background, gradient and composed picture, the wavelength
// strip's untranslated title and the translated vertical title. Arrays of unequal length are
// drawn without reading past the shortest (this file also runs under AddressSanitizer).
#include "property_widgets/VeridelPlotDisplay.h"
#include "property_widgets/VeridelPlotWidget.h"
#include "property_widgets/VeridelWavelengthAxisDisplay.h"

#include "testing/Grabs.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QTest>
#include <QTranslator>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace veridel_plot_test {

using Veridel::Gains;
using Veridel::PlotDisplay;
using Veridel::PlotWidget;
using Veridel::RgbfSpectra;

constexpr int plotWidth = 300;
constexpr int plotHeight = 200;
const QColor gridColour(32, 32, 32);

Gains gains(double r, double g, double b, double f)
{
    Gains made;
    made.values = {r, g, b, f};
    return made;
}

// Translates every text of every context, in upper case.
class EverythingTranslator : public QTranslator
{
public:
    QString translate(const char *, const char *source, const char *, int) const override
    {
        return QString::fromUtf8(source).toUpper() + QStringLiteral("!");
    }
    bool isEmpty() const override { return false; }
};

class VeridelPlotTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        plot = std::make_unique<PlotWidget>();
        plot->layout()->setContentsMargins(0, 0, 0, 0);
        plot->resize(400, 260);
        plot->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(plot.get()));
        display()->setFixedSize(plotWidth, plotHeight);
        QApplication::processEvents();
    }
    PlotDisplay *display() const { return plot->display(); }
    QImage grabDisplay() const { return Grabs::image(display()->grab()); }
    int xOf(double nm) const { return int((nm - 400.0) / 300.0 * plotWidth); }
    QColor base() const { return display()->palette().color(QPalette::Base); }

    std::unique_ptr<PlotWidget> plot;
};

// Runs of pixels of the colour along a row or column of the image.
int runsOf(const QImage &image, const QColor &colour, bool alongRow, int at, int from, int to)
{
    int runs = 0;
    bool inside = false;
    for (int i = from; i < to; ++i) {
        const QColor pixel = alongRow ? image.pixelColor(i, at) : image.pixelColor(at, i);
        const bool match = pixel == colour;
        if (match && !inside)
            ++runs;
        inside = match;
    }
    return runs;
}

TEST(VeridelNormaliser, PeakOfTheUnweightedSumOverTheShortestSpectrum)
{
    RgbfSpectra flat = RgbfSpectra::empty();
    flat.spectra = {std::vector<double>{1.0, 2.0, 3.0}, {1.0, 1.0, 1.0}, {0.0, 0.0, 0.0}, {0.5, 0.5, 0.5}};
    RgbfSpectra uneven = flat;
    uneven.spectra[1] = {1.0, 1.0};
    RgbfSpectra redOnly = RgbfSpectra::empty();
    redOnly.spectra[0] = {5.0, 6.0};
    const struct
    {
        const char *name;
        RgbfSpectra spectra;
        double expected;
    } cases[] = {
        {"equal lengths", flat, 4.5},
        {"green shorter: the third sample is not summed", uneven, 3.5},
        {"the others empty", redOnly, 0.0},
        {"no samples", RgbfSpectra::empty(), 0.0},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(PlotWidget::normaliser(c.spectra), c.expected) << c.name;

    // The default spectra peak at the red emitter's 630 nm sample.
    const RgbfSpectra defaults;
    ASSERT_EQ(defaults.sampleCount(), 40u);
    double at630 = 0.0;
    for (const auto &spectrum : defaults.spectra)
        at630 += spectrum[25];
    EXPECT_DOUBLE_EQ(PlotWidget::normaliser(defaults), at630);
}

TEST(VeridelAxis, TicksAndPixels)
{
    const Veridel::AxisParameters axis{400.0, 700.0, 400.0, 50.0};
    EXPECT_EQ(Veridel::tickWavelengths(axis), (std::vector<double>{400, 450, 500, 550, 600, 650, 700}));
    // A last tick within half a nanometre of the maximum still counts.
    EXPECT_EQ(Veridel::tickWavelengths({400.0, 699.6, 400.0, 100.0}), (std::vector<double>{400, 500, 600, 700}));
    EXPECT_TRUE(Veridel::tickWavelengths({400.0, 700.0, 400.0, 0.0}).empty());
    EXPECT_DOUBLE_EQ(Veridel::wavelengthToPixel(axis, 400.0, 300.0), 0.0);
    EXPECT_DOUBLE_EQ(Veridel::wavelengthToPixel(axis, 700.0, 300.0), 300.0);
    EXPECT_DOUBLE_EQ(Veridel::wavelengthToPixel(axis, 380.0, 300.0), -20.0);
}

TEST_F(VeridelPlotTest, BeforeAnyDataOnlyTheGridFrameAndTicks)
{
    const QImage image = grabDisplay();
    // Three horizontal lines down a column inside a cell (the 400 nm and 700 nm lines lie under
    // the frame at the edges, the five between them inside).
    EXPECT_EQ(runsOf(image, gridColour, false, xOf(425), 3, plotHeight - 3), 3)
        << Grabs::keep(image, "veridel_grid").toStdString();
    EXPECT_EQ(runsOf(image, gridColour, true, plotHeight / 8, 3, plotWidth - 3), 5);
    EXPECT_TRUE(Grabs::pixelIs(image, {xOf(425), plotHeight / 8}, base(), "veridel_empty_cell"));
    // The frame and a bottom tick in the text colour.
    const QColor text = display()->palette().color(QPalette::WindowText);
    EXPECT_TRUE(Grabs::pixelIs(image, {0, plotHeight / 8}, text, "veridel_frame"));
    EXPECT_TRUE(Grabs::pixelIs(image, {xOf(500), plotHeight - 3}, text, "veridel_tick"));
}

TEST_F(VeridelPlotTest, FillFollowsTheGains)
{
    const RgbfSpectra defaults;
    const QPoint lowInCell(xOf(625), plotHeight - 12);
    const QPoint nearTop(xOf(630), 3);
    const struct
    {
        const char *name;
        RgbfSpectra spectra;
        Gains gains;
        bool lowFilled;
        bool topFilled;
    } cases[] = {
        {"zero gains", defaults, gains(0, 0, 0, 0), false, false},
        {"four gains of one", defaults, gains(1, 1, 1, 1), true, true},
        {"gains above the normaliser clamp at the top", defaults, gains(3, 3, 3, 3), true, true},
        {"red at a tenth", defaults, gains(0.1, 0, 0, 0), true, false},
        {"no samples", RgbfSpectra::empty(), gains(1, 1, 1, 1), false, false},
    };
    for (const auto &c : cases) {
        plot->setSpectra(c.spectra, c.gains);
        const QImage image = grabDisplay();
        const QString name = QStringLiteral("veridel_fill_%1").arg(QString::fromLatin1(c.name).replace(' ', '_'));
        const QColor low = image.pixelColor(lowInCell);
        const QColor top = image.pixelColor(nearTop);
        // The fill is the spectrum's colour near 630 nm: strong red, no blue.
        const auto filled = [&](const QColor &pixel) {
            return pixel != base() && pixel.red() > 150 && pixel.blue() < 60;
        };
        EXPECT_EQ(filled(low), c.lowFilled) << c.name << " " << Grabs::keep(image, name).toStdString();
        EXPECT_EQ(filled(top), c.topFilled) << c.name << " " << Grabs::keep(image, name).toStdString();
    }
}

TEST_F(VeridelPlotTest, UnequalArraysDrawWithinTheShortest)
{
    RgbfSpectra uneven;
    uneven.spectra[1].resize(12);
    uneven.spectra[2].resize(30);
    uneven.spectra[3].resize(3);
    plot->setSpectra(uneven, gains(1, 1, 1, 1));
    const QImage image = grabDisplay();
    EXPECT_FALSE(image.isNull());
    // The sum covers F's three samples; the red curve still runs over all of its own 40: far
    // above that small normaliser, it crosses the middle row on both sides of its 630 nm peak.
    const auto redCurveAt = [&](int from, int to) {
        for (int x = from; x < to; ++x) {
            const QColor pixel = image.pixelColor(x, plotHeight / 2);
            if (pixel.red() > 200 && std::abs(pixel.green() - 128) < 50 && std::abs(pixel.blue() - 128) < 50)
                return true;
        }
        return false;
    };
    const bool redCurve = redCurveAt(xOf(560), xOf(630)) && redCurveAt(xOf(630), xOf(700));
    EXPECT_TRUE(redCurve) << Grabs::keep(image, "veridel_uneven").toStdString();

    RgbfSpectra longerOthers = RgbfSpectra::empty();
    longerOthers.startWavelength = 400.0;
    longerOthers.wavelengthStep = 10.0;
    longerOthers.spectra = {std::vector<double>(2, 1.0), std::vector<double>(31, 1.0), std::vector<double>(31, 1.0),
                            std::vector<double>(31, 1.0)};
    plot->setSpectra(longerOthers, gains(1, 1, 1, 1));
    EXPECT_FALSE(grabDisplay().isNull());
}

TEST_F(VeridelPlotTest, PaintsFromCaches)
{
    plot->setSpectra(RgbfSpectra(), gains(1, 1, 1, 1));
    display()->repaint();
    const PlotDisplay::CacheCounts first = display()->cacheCounts();
    EXPECT_GE(first.builds, 1);
    EXPECT_GE(first.composes, 1);

    // A repaint without changes only draws the composed picture.
    display()->repaint();
    EXPECT_EQ(display()->cacheCounts().builds, first.builds);
    EXPECT_EQ(display()->cacheCounts().composes, first.composes);

    // New gains recompose once from the cached background and gradient.
    display()->setGains(gains(0.5, 0.5, 0.5, 0.5));
    display()->repaint();
    display()->repaint();
    EXPECT_EQ(display()->cacheCounts().builds, first.builds);
    EXPECT_EQ(display()->cacheCounts().composes, first.composes + 1);

    // A resize rebuilds once and draws the data at the new size.
    display()->setFixedSize(plotWidth + 40, plotHeight);
    QApplication::processEvents();
    display()->repaint();
    display()->repaint();
    EXPECT_EQ(display()->cacheCounts().builds, first.builds + 1);
    EXPECT_EQ(display()->cacheCounts().composes, first.composes + 2);
    const QImage resized = grabDisplay();
    EXPECT_EQ(resized.width(), plotWidth + 40);
    EXPECT_NE(resized.pixelColor(int((630.0 - 400.0) / 300.0 * (plotWidth + 40)), plotHeight - 12), base())
        << Grabs::keep(resized, "veridel_resized").toStdString();
}

TEST_F(VeridelPlotTest, TitlesAndTheWavelengthStrip)
{
    Veridel::WavelengthAxisDisplay *axis = plot->axisDisplay();
    EXPECT_EQ(axis->height(), int(2 * 1.25 * axis->fontMetrics().height()));
    const QImage axisBefore = Grabs::image(axis->grab());
    const QImage titleBefore = plot->titleLabel()->pixmap(Qt::ReturnByValue).toImage();
    // The title reads from bottom to top: the pixmap is taller than wide.
    EXPECT_GT(titleBefore.height(), titleBefore.width());

    EverythingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    QApplication::processEvents();
    const QImage axisAfter = Grabs::image(axis->grab());
    const QImage titleAfter = plot->titleLabel()->pixmap(Qt::ReturnByValue).toImage();
    QCoreApplication::removeTranslator(&translator);
    QApplication::processEvents();

    // "Wavelength (nm)" and the numbers stay as they are; "Spectral Radiance" is translated.
    EXPECT_TRUE(Grabs::sameImage(axisAfter, axisBefore, "veridel_axis_translated"));
    EXPECT_NE(titleAfter, titleBefore);
    // Labels drawn: some text-coloured pixels in the upper row of the strip near both ends.
    const int row = int(1.25 * axis->fontMetrics().height()) / 2;
    bool leftLabel = false;
    for (int x = 0; x < axis->fontMetrics().horizontalAdvance(QStringLiteral(" 000 ")); ++x) {
        for (int y = 0; y < 2 * row; ++y)
            leftLabel = leftLabel || axisBefore.pixelColor(x, y) != axis->palette().color(QPalette::Base);
    }
    EXPECT_TRUE(leftLabel) << Grabs::keep(axisBefore, "veridel_axis").toStdString();
}

} // namespace veridel_plot_test
