// The histogram widget's pictures: every column of every view at widths 128, 256 and 512, linear
// and logarithmic, measured in grabs; bins above the stored largest count and a largest count of
// 1 kept inside their band; a zero largest count, overlaid channels adding up, clearing, a hidden
// widget drawing when shown, a change of height, and the record as the simulated board sends it.
#include "vortan_widgets/HistogramWidget.h"
#include "vortan_widgets/HistogramDrawing.h"

#include "hardware/HistogramData.h"
#include "testing/Grabs.h"
#include "zentavo_objects/IconFiles.h"

#include <QApplication>
#include <QtEndian>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>

namespace {

using HistogramPtr = std::shared_ptr<const HistogramData>;

void setWord(HistogramData &data, int index, uint32_t value)
{
    qToLittleEndian<quint32>(value, data.bytes.data() + 4 * index);
}

// Channel c (0 luma, 1 red, 2 green, 3 blue): bin b from the function, largest count given.
HistogramPtr histogram(const std::function<uint32_t(int channel, int bin)> &bins, std::array<uint32_t, 4> largest)
{
    auto data = std::make_shared<HistogramData>();
    for (int channel = 0; channel < 4; ++channel) {
        for (int bin = 0; bin < 256; ++bin)
            setWord(*data, channel * 256 + bin, bins(channel, bin));
        setWord(*data, 1024 + channel, largest[size_t(channel)]);
    }
    return data;
}

// The values the cases use, one per bin in turn and shifted per channel: 5000 lies above the
// stored largest count of 1000.
constexpr uint32_t values[] = {0, 1, 10, 100, 1000, 5000};

uint32_t valueAt(int channel, int bin)
{
    return values[(bin + channel) % 6];
}

// Bar heights of those values in a band of h rows: linear h × v / 1000, logarithmic h × log10(v) / 3,
// both at most h.
int expectedBar(uint32_t value, int h, int scale)
{
    if (scale == HistogramWidget::Linear)
        return int(std::min<uint64_t>(uint64_t(h) * value / 1000, uint64_t(h)));
    switch (value) {
    case 10:
        return h / 3;
    case 100:
        return h * 2 / 3;
    case 1000:
    case 5000:
        return h;
    default:
        return 0;
    }
}

int scaled(int length)
{
    return int(dpiScaled(length));
}

struct Band
{
    int channel;
    QRgb bits;
    int top;
    int height;
};

std::vector<Band> bandsOf(int mode, int height)
{
    const int band = scaled(32), gap = scaled(2);
    switch (mode) {
    case HistogramWidget::Luma:
        return {{0, 0xFFFFFF, 0, height}};
    case HistogramWidget::Red:
        return {{1, 0xFF0000, 0, height}};
    case HistogramWidget::Green:
        return {{2, 0x00FF00, 0, height}};
    case HistogramWidget::Blue:
        return {{3, 0x0000FF, 0, height}};
    case HistogramWidget::RgbParade:
        return {{1, 0xFF0000, 0, band}, {2, 0x00FF00, band + gap, band}, {3, 0x0000FF, 2 * (band + gap), band}};
    default:
        return {{1, 0xFF0000, 0, height}, {2, 0x00FF00, 0, height}, {3, 0x0000FF, 0, height}};
    }
}

// The bin column x of an image w wide shows, written out per width.
int binOf(int x, int w)
{
    return w == 512 ? x / 2 : w == 256 ? x : 2 * x;
}

// Each column of each band: the channel's bits lit on exactly the bar's rows from the band's
// bottom; no pixel outside the bands lit; every pixel opaque.
::testing::AssertionResult columnsMatch(const QImage &image, int mode, int scale, const QString &name)
{
    const int w = image.width(), h = image.height();
    std::vector<std::vector<bool>> inBand(size_t(w), std::vector<bool>(size_t(h), false));
    for (const Band &band : bandsOf(mode, h)) {
        for (int x = 0; x < w; ++x) {
            const int bar = expectedBar(valueAt(band.channel, binOf(x, w)), band.height, scale);
            for (int y = band.top; y < band.top + band.height && y < h; ++y) {
                inBand[size_t(x)][size_t(y)] = true;
                const bool lit = (image.pixel(x, y) & band.bits) == band.bits;
                const bool expected = y >= band.top + band.height - bar;
                const bool unlit = (image.pixel(x, y) & band.bits) == 0;
                if (expected ? !lit : !unlit)
                    return ::testing::AssertionFailure()
                        << "channel " << band.channel << " column " << x << " row " << y << " should be "
                        << (expected ? "lit" : "dark") << " (bar " << bar << "), is 0x" << std::hex << image.pixel(x, y)
                        << "; grab kept as " << Grabs::keep(image, name).toStdString();
            }
        }
    }
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            if ((!inBand[size_t(x)][size_t(y)] && image.pixel(x, y) != 0xFF000000) || qAlpha(image.pixel(x, y)) != 255)
                return ::testing::AssertionFailure()
                    << "pixel " << x << "," << y << " is 0x" << std::hex << image.pixel(x, y)
                    << " outside the bands; grab kept as " << Grabs::keep(image, name).toStdString();
    return ::testing::AssertionSuccess();
}

struct Shown
{
    explicit Shown(int width, int height = -1)
    {
        widget.resize(width, height < 0 ? widget.sizeHint().height() : height);
        widget.show();
    }
    QImage grab() { return Grabs::image(widget.grab()); }
    HistogramWidget widget;
};

} // namespace

TEST(HistogramWidgetTest, StartsInLumaLogarithmicAtItsSize)
{
    HistogramWidget widget;
    EXPECT_EQ(widget.viewMode(), HistogramWidget::Luma);
    EXPECT_EQ(widget.scale(), HistogramWidget::Logarithmic);
    EXPECT_FALSE(widget.histogram());
    EXPECT_EQ(widget.sizeHint(), QSize(scaled(256), scaled(96) + scaled(4)));
    EXPECT_EQ(widget.minimumSizeHint(), widget.sizeHint());
    EXPECT_EQ(widget.sizePolicy().horizontalPolicy(), QSizePolicy::MinimumExpanding);
    EXPECT_EQ(widget.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    // Three parade bands and two gaps fill the height exactly.
    EXPECT_EQ(3 * scaled(32) + 2 * scaled(2), widget.sizeHint().height());
}

// Every view at every width in both scales; the values include bins above the largest count,
// which stay in their band (the parade's bands too, whose gaps stay black).
TEST(HistogramWidgetTest, EveryColumnOfEveryViewAtThreeWidths)
{
    const HistogramPtr data = histogram(valueAt, {1000, 1000, 1000, 1000});
    for (int width : {128, 256, 512}) {
        Shown shown(width);
        shown.widget.setHistogram(data);
        for (int scale : {HistogramWidget::Linear, HistogramWidget::Logarithmic}) {
            shown.widget.setScale(scale);
            for (int mode = HistogramWidget::Luma; mode <= HistogramWidget::RgbOverlaid; ++mode) {
                SCOPED_TRACE(testing::Message() << "width " << width << " scale " << scale << " mode " << mode);
                shown.widget.setViewMode(mode);
                const QImage image = shown.grab();
                ASSERT_EQ(image.size(), QSize(width, shown.widget.sizeHint().height()));
                EXPECT_TRUE(columnsMatch(image, mode, scale,
                                         QStringLiteral("histogram_%1_%2_%3").arg(width).arg(scale).arg(mode)));
            }
        }
    }
}

TEST(HistogramWidgetTest, ALargestCountOfZeroOrInLogarithmicScaleOneDrawsNothing)
{
    struct Case
    {
        uint32_t largest;
        int scale;
    };
    for (const Case &c : {Case{0, HistogramWidget::Linear}, Case{0, HistogramWidget::Logarithmic},
                          Case{1, HistogramWidget::Logarithmic}}) {
        SCOPED_TRACE(testing::Message() << c.largest << " " << c.scale);
        Shown shown(256);
        shown.widget.setScale(c.scale);
        shown.widget.setViewMode(HistogramWidget::RgbOverlaid);
        // Bins of 1 and above, up to far beyond the largest count.
        shown.widget.setHistogram(histogram([](int, int bin) { return uint32_t(1 + bin * 1000); },
                                            {c.largest, c.largest, c.largest, c.largest}));
        const QImage image = shown.grab();
        EXPECT_TRUE(Grabs::regionIs(image, image.rect(), Qt::black, QStringLiteral("histogram_nothing")));
    }
    // In linear scale a largest count of 1 draws a full bar for every bin of 1 or more.
    Shown shown(256);
    shown.widget.setScale(HistogramWidget::Linear);
    shown.widget.setHistogram(histogram([](int, int bin) { return uint32_t(bin % 2); }, {1, 1, 1, 1}));
    const QImage image = shown.grab();
    const int h = image.height();
    EXPECT_TRUE(Grabs::regionIs(image, QRect(1, 0, 1, h), Qt::white, QStringLiteral("histogram_one")));
    EXPECT_TRUE(Grabs::regionIs(image, QRect(0, 0, 1, h), Qt::black, QStringLiteral("histogram_one")));
}

TEST(HistogramWidgetTest, OverlaidChannelsAddUp)
{
    Shown shown(256);
    shown.widget.setScale(HistogramWidget::Linear);
    shown.widget.setViewMode(HistogramWidget::RgbOverlaid);
    // Red full everywhere, green full on even bins, blue full on bins divisible by four.
    shown.widget.setHistogram(histogram(
        [](int channel, int bin) {
            return uint32_t(channel == 1 || (channel == 2 && bin % 2 == 0) || (channel == 3 && bin % 4 == 0) ? 100 : 0);
        },
        {100, 100, 100, 100}));
    const QImage image = shown.grab();
    const int bottom = image.height() - 1;
    EXPECT_TRUE(Grabs::pixelIs(image, {0, bottom}, Qt::white, QStringLiteral("histogram_overlaid")));
    EXPECT_TRUE(Grabs::pixelIs(image, {0, 0}, Qt::white, QStringLiteral("histogram_overlaid")));
    EXPECT_TRUE(Grabs::pixelIs(image, {2, bottom}, Qt::yellow, QStringLiteral("histogram_overlaid")));
    EXPECT_TRUE(Grabs::pixelIs(image, {1, bottom}, Qt::red, QStringLiteral("histogram_overlaid")));
}

TEST(HistogramWidgetTest, BlackWithoutAHistogramAndAfterClearing)
{
    Shown shown(256);
    EXPECT_TRUE(Grabs::regionIs(shown.grab(), shown.widget.rect(), Qt::black, QStringLiteral("histogram_none")));
    shown.widget.setHistogram(histogram([](int, int) { return 7u; }, {7, 7, 7, 7}));
    EXPECT_TRUE(Grabs::pixelIs(shown.grab(), {10, 0}, Qt::white, QStringLiteral("histogram_full")));
    shown.widget.clearHistogram();
    EXPECT_FALSE(shown.widget.histogram());
    EXPECT_TRUE(Grabs::regionIs(shown.grab(), shown.widget.rect(), Qt::black, QStringLiteral("histogram_cleared")));
    // A resize after clearing stays black.
    shown.widget.resize(300, shown.widget.height());
    EXPECT_TRUE(Grabs::regionIs(shown.grab(), shown.widget.rect(), Qt::black, QStringLiteral("histogram_cleared")));
}

TEST(HistogramWidgetTest, AHiddenWidgetDrawsWhatCameInWhenShown)
{
    HistogramWidget widget;
    widget.resize(256, widget.sizeHint().height());
    widget.setScale(HistogramWidget::Linear);
    widget.setViewMode(HistogramWidget::Red);
    widget.setHistogram(
        histogram([](int channel, int bin) { return uint32_t(channel == 1 && bin == 3 ? 50 : 0); }, {0, 100, 0, 0}));
    widget.show();
    const QImage image = Grabs::image(widget.grab());
    const int h = image.height();
    EXPECT_TRUE(Grabs::regionIs(image, QRect(3, h - h / 2, 1, h / 2), Qt::red, QStringLiteral("histogram_shown")));
    EXPECT_TRUE(Grabs::regionIs(image, QRect(3, 0, 1, h - h / 2), Qt::black, QStringLiteral("histogram_shown")));
    EXPECT_TRUE(Grabs::regionIs(image, QRect(4, 0, 252, h), Qt::black, QStringLiteral("histogram_shown")));

    // Hidden again, a new histogram is drawn at the next show.
    widget.hide();
    widget.setHistogram(
        histogram([](int channel, int bin) { return uint32_t(channel == 1 && bin == 9 ? 100 : 0); }, {0, 100, 0, 0}));
    widget.show();
    const QImage again = Grabs::image(widget.grab());
    EXPECT_TRUE(Grabs::regionIs(again, QRect(9, 0, 1, h), Qt::red, QStringLiteral("histogram_shown_again")));
    EXPECT_TRUE(Grabs::regionIs(again, QRect(3, 0, 1, h), Qt::black, QStringLiteral("histogram_shown_again")));
}

// A new height with the same width is drawn at that height, and a widget lower than the parade
// keeps its bars inside the picture.
TEST(HistogramWidgetTest, FollowsItsHeight)
{
    Shown shown(256);
    shown.widget.setScale(HistogramWidget::Linear);
    shown.widget.setHistogram(histogram([](int, int) { return 5000u; }, {1000, 1000, 1000, 1000}));
    shown.widget.resize(256, 150);
    QImage image = shown.grab();
    ASSERT_EQ(image.height(), 150);
    EXPECT_TRUE(Grabs::regionIs(image, image.rect(), Qt::white, QStringLiteral("histogram_taller")));

    shown.widget.setViewMode(HistogramWidget::RgbParade);
    shown.widget.resize(256, scaled(40));
    image = shown.grab();
    ASSERT_EQ(image.height(), scaled(40));
    EXPECT_TRUE(Grabs::regionIs(image, QRect(0, 0, 256, scaled(32)), Qt::red, QStringLiteral("histogram_lower")));
    EXPECT_TRUE(
        Grabs::regionIs(image, QRect(0, scaled(32), 256, scaled(2)), Qt::black, QStringLiteral("histogram_lower")));
    EXPECT_TRUE(
        Grabs::regionIs(image, QRect(0, scaled(34), 256, scaled(6)), Qt::green, QStringLiteral("histogram_lower")));
}

TEST(HistogramDrawingTest, BarHeightsAndColumns)
{
    struct Case
    {
        uint32_t value, largest;
        int height, scale, bar;
    };
    const Case cases[] = {
        {50, 100, 100, HistogramDrawing::Linear, 50},
        {99, 100, 100, HistogramDrawing::Linear, 99},
        {100, 100, 100, HistogramDrawing::Linear, 100},
        {101, 100, 100, HistogramDrawing::Linear, 100}, // above the largest count
        {0xFFFFFFFF, 1, 100, HistogramDrawing::Linear, 100}, // no overflow
        {0xFFFFFFFF, 0xFFFFFFFF, 100, HistogramDrawing::Linear, 100},
        {0xFFFFFFFE, 0xFFFFFFFF, 100, HistogramDrawing::Linear, 99},
        {5, 0, 100, HistogramDrawing::Linear, 0},
        {10, 1000, 99, HistogramDrawing::Logarithmic, 33},
        {1, 1000, 100, HistogramDrawing::Logarithmic, 0},
        {0, 1000, 100, HistogramDrawing::Logarithmic, 0},
        {0xFFFFFFFF, 10, 100, HistogramDrawing::Logarithmic, 100}, // above the largest count
        {5, 1, 100, HistogramDrawing::Logarithmic, 0}, // log10(1) = 0
        {5, 0, 100, HistogramDrawing::Logarithmic, 0},
        {5, 10, 0, HistogramDrawing::Linear, 0},
        {5, 10, 100, 7, 0}, // unknown scale
    };
    for (const Case &c : cases)
        EXPECT_EQ(HistogramDrawing::barHeight(c.value, c.largest, c.height, c.scale), c.bar)
            << c.value << " " << c.largest << " " << c.height << " " << c.scale;

    EXPECT_EQ(HistogramDrawing::binOfColumn(255, 256), 255);
    EXPECT_EQ(HistogramDrawing::binOfColumn(511, 512), 255);
    EXPECT_EQ(HistogramDrawing::binOfColumn(127, 128), 254);
    EXPECT_EQ(HistogramDrawing::binOfColumn(999, 1000), 255);
    EXPECT_EQ(HistogramDrawing::binOfColumn(0, 1), 0);

    // Words outside the record read 0; the words are little-endian.
    HistogramData data;
    data.bytes[4 * 1027] = 0x78;
    data.bytes[4 * 1027 + 3] = 0x12;
    EXPECT_EQ(HistogramDrawing::maximum(data, 3), 0x12000078u);
    EXPECT_EQ(HistogramDrawing::word(data, 1028), 0u);
    EXPECT_EQ(HistogramDrawing::word(data, -1), 0u);
    EXPECT_EQ(HistogramDrawing::bin(data, 4, 0), 0u);
    EXPECT_EQ(HistogramDrawing::bin(data, 0, 256), 0u);
}

// Images of odd sizes and formats: nothing is drawn outside the picture (the sanitizer builds see
// every pixel written), and an image of another format is left alone.
TEST(HistogramDrawingTest, AnyImageSize)
{
    const HistogramPtr data = histogram([](int, int) { return 0xFFFFFFFFu; }, {1, 1, 1, 1});
    for (QSize size : {QSize(1, 1), QSize(3, 200), QSize(257, 2), QSize(1000, 30)}) {
        for (int mode = 0; mode <= 6; ++mode) {
            QImage image(size, QImage::Format_ARGB32);
            image.fill(0xFF000000);
            HistogramDrawing::draw(image, *data, mode, HistogramDrawing::Linear, 32, 2);
            EXPECT_EQ(image.pixel(0, 0) != 0xFF000000, mode <= 5) << mode;
        }
    }
    QImage other(16, 16, QImage::Format_RGB888);
    other.fill(Qt::black);
    HistogramDrawing::draw(other, *data, 0, 0, 32, 2);
    EXPECT_EQ(other.pixel(0, 15), 0xFF000000);
    QImage null;
    HistogramDrawing::draw(null, *data, 0, 0, 32, 2);
}
