#pragma once
// Drawing one histogram of a video input into an ARGB32 image. The record (HistogramData, written
// by the FPGA's histogram generator) is read as 1,028 little-endian unsigned 32-bit words: 256
// luma bins, 256 red bins, 256 green bins, 256 blue bins, then the largest bin count of luma, red,
// green and blue in that order.
//
// The record comes from the board (or from a processor over the network), so nothing in it is
// trusted: a bin above its channel's stored largest count draws a full-height bar, never a bar
// taller than its band, and no bar leaves the image, whatever the image's size. Any thread (the
// image is the caller's).

#include <QImage>
#include <QRgb>

#include <cstdint>

struct HistogramData;

namespace HistogramDrawing {

// The view modes and scales, as HistogramWidget numbers them.
enum ViewMode { Luma = 0, Red = 1, Green = 2, Blue = 3, RgbParade = 4, RgbOverlaid = 5 };
enum Scale { Linear = 0, Logarithmic = 1 };

constexpr int BinCount = 256;
constexpr int ChannelCount = 4; // luma, red, green, blue
constexpr int WordCount = BinCount * ChannelCount + ChannelCount;

// Word index of the record (0 to WordCount - 1; any other index reads 0).
uint32_t word(const HistogramData &data, int index);
uint32_t bin(const HistogramData &data, int channel, int index);
uint32_t maximum(const HistogramData &data, int channel);

// The height of the bar of a value in a band of height pixels whose top is the channel's largest
// count: height × value / largest in Linear scale, height × log10(value) / log10(largest)
// truncated in Logarithmic scale (0 for a value of 0 or 1, and for every value when the largest
// count is at most 1). Never more than height; 0 for a largest count of 0 or an unknown scale.
int barHeight(uint32_t value, uint32_t largest, int height, int scale);

// The bin that column x of an image width columns wide shows: x × 256 / width (the nearest lower
// bin), so each bin takes width / 256 columns, or every (256 / width)th bin is shown.
int binOfColumn(int x, int width);

// Draws the histogram over what the image holds (the widget fills it black first): each bar
// pixel becomes its old value ORed with the channel's colour (luma white, red 0xFFFF0000, green
// 0xFF00FF00, blue 0xFF0000FF), so overlaid channels add up to yellow, cyan, magenta and white.
// The parade stacks red, green and blue in bands of bandHeight with gaps of bandGap from the top;
// the other modes use the whole image height. An unknown view mode or a null image draws nothing.
void draw(QImage &image, const HistogramData &data, int viewMode, int scale, int bandHeight, int bandGap);

} // namespace HistogramDrawing
