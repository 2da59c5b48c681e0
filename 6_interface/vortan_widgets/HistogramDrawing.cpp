/*
 * Turns a view mode into one to three bands, each a channel, a colour and a range of rows, and
 * paints their bars one band after another. For each image column the bin to show is looked up,
 * its count is scaled against the channel's stored maximum, and the pixels are ORed in. The
 * readers answer 0 for an index out of range, so the drawing code needs no checks of its own on
 * the record. Nothing is kept between calls.
 */
#include "vortan_widgets/HistogramDrawing.h"

#include "hardware/HistogramData.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <vector>

namespace HistogramDrawing {
namespace {

// A horizontal strip of the image that shows one channel. It may reach past the image, since
// drawBand clips it.
struct Band
{
    int channel;
    QRgb colour;
    int top;
    int height;
};

// One channel's bars, upwards from the band's last row, each cut to the rows the image has. The
// bars are measured first and the pixels then written row by row, in memory order.
void drawBand(QImage &image, const HistogramData &data, const Band &band, int scale)
{
    const uint32_t largest = maximum(data, band.channel);
    if (largest == 0)
        return;
    const int width = image.width();
    const int bottom = band.top + band.height - 1;
    std::vector<int> lowestLit(static_cast<size_t>(width));
    // Holds the topmost row each bar covers. In a band at top 0 and 100 high, a bar of 30 starts
    // at 99 - 30 + 1 = 70; a bar of 0 gives 100, below the band, and lights nothing.
    for (int x = 0; x < width; ++x)
        lowestLit[size_t(x)] =
            bottom - barHeight(bin(data, band.channel, binOfColumn(x, width)), largest, band.height, scale) + 1;
    const int first = std::max(band.top, 0);
    const int last = std::min(bottom, image.height() - 1);
    for (int y = first; y <= last; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            if (y >= lowestLit[size_t(x)])
                row[x] |= band.colour;
    }
}

} // namespace

uint32_t word(const HistogramData &data, int index)
{
    if (index < 0 || index >= WordCount)
        return 0;
    return qFromLittleEndian<quint32>(data.bytes.data() + 4 * size_t(index));
}

uint32_t bin(const HistogramData &data, int channel, int index)
{
    // Both indices need their own check: word would accept channel 0, bin 256 and return the first
    // red bin.
    if (channel < 0 || channel >= ChannelCount || index < 0 || index >= BinCount)
        return 0;
    return word(data, channel * BinCount + index);
}

uint32_t maximum(const HistogramData &data, int channel)
{
    if (channel < 0 || channel >= ChannelCount)
        return 0;
    // The maxima follow all the bins, so that of channel 2 is word 4 × 256 + 2 = 1026.
    return word(data, ChannelCount * BinCount + channel);
}

int barHeight(uint32_t value, uint32_t largest, int height, int scale)
{
    if (largest == 0 || height <= 0)
        return 0;
    uint64_t bar = 0;
    if (scale == Linear) {
        // Multiplied in 64 bits, as a height of 100 times a count of 50,000,000 already exceeds 32
        // bits.
        bar = uint64_t(height) * value / largest;
    } else if (scale == Logarithmic) {
        // log10(1) is 0: a largest count of 1 would divide by it.
        if (largest <= 1 || value <= 1)
            return 0;
        // With a height of 100, a value of 100 and a largest count of 10,000 this is 100 × 2 / 4 =
        // 50.
        bar = uint64_t(height * std::log10(double(value)) / std::log10(double(largest)));
    }
    return int(std::min<uint64_t>(bar, uint64_t(height)));
}

int binOfColumn(int x, int width)
{
    if (width == BinCount)
        return x;
    if (width <= 0 || x < 0)
        return 0;
    // At a width of 128, column 3 shows bin 6; at 512, columns 6 and 7 both show bin 3. The cap
    // matters only for x at or beyond the width.
    return int(std::min<int64_t>(int64_t(x) * BinCount / width, BinCount - 1));
}

void draw(QImage &image, const HistogramData &data, int viewMode, int scale, int bandHeight, int bandGap)
{
    // drawBand writes whole 32-bit pixels, so an image of another format is left untouched.
    if (image.isNull() || (image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_RGB32))
        return;
    const int h = image.height();
    const QRgb white = 0xFFFFFFFF, red = 0xFFFF0000, green = 0xFF00FF00, blue = 0xFF0000FF;
    Band bands[3];
    int count = 0;
    switch (viewMode) {
    case Luma:
        bands[count++] = {0, white, 0, h};
        break;
    case Red:
        bands[count++] = {1, red, 0, h};
        break;
    case Green:
        bands[count++] = {2, green, 0, h};
        break;
    case Blue:
        bands[count++] = {3, blue, 0, h};
        break;
    // With bands of 32 and gaps of 2 the tops are 0, 34 and 68, and the last band ends at row 99.
    case RgbParade:
        bands[count++] = {1, red, 0, bandHeight};
        bands[count++] = {2, green, bandHeight + bandGap, bandHeight};
        bands[count++] = {3, blue, 2 * (bandHeight + bandGap), bandHeight};
        break;
    case RgbOverlaid:
        bands[count++] = {1, red, 0, h};
        bands[count++] = {2, green, 0, h};
        bands[count++] = {3, blue, 0, h};
        break;
    default:
        break;
    }
    for (int n = 0; n < count; ++n)
        drawBand(image, data, bands[n], scale);
}

} // namespace HistogramDrawing
