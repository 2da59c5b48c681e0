/*
 * Cuts a panel's width and height into near-equal blocks, then cuts each block's sides into runs
 * whose length depends on pitch and scale, once for limit 30 and once for limit 22.
 * buildTemplateLayout drives this, and the two record writers turn its result into bytes. The
 * parametric record has a fixed number of slots, so fitsLayoutRecords tells beforehand whether a
 * layout can be described in full. No state is kept between calls.
 */
#include "video_engine/PanelGeometry.h"

#include <cmath>
#include <cstring>
#include <limits>

void splitIntoRuns(quint32 count, quint32 limit, std::vector<quint32> &runs, double pitch, double scale)
{
    // A template without a physical size has pitch 0 (or below): it has no runs rather than a
    // division by zero.
    if (!(pitch > 0.0) || !(scale > 0.0))
        return;
    // With limit 30, scale 1 and pitch 2.5 a run has at most 12 pixels. The negated comparisons
    // here and above also turn away NaN.
    const double bound = std::floor(double(limit) * scale / pitch);
    if (!(bound >= 1.0))
        return;
    const quint32 m = bound >= 4294967295.0 ? std::numeric_limits<quint32>::max() : quint32(bound);
    // k = ceil(count / m) in 32-bit arithmetic; a sum that wraps (count 0 included) gives nothing.
    const quint32 sum = count - 1 + m;
    if (count == 0 || sum < m)
        return;
    // For 127 pixels and at most 30 per run, k is 156 / 30 = 5 and s is 131 / 5 = 26. Five runs of
    // 26 would be 130, so 3 runs are one shorter: 25, 25, 25, 26, 26.
    const quint32 k = sum / m;
    const quint32 s = (count + k - 1) / k;
    const quint32 shortRuns = k * s - count;
    runs.insert(runs.end(), shortRuns, s - 1);
    runs.insert(runs.end(), k - shortRuns, s);
}

std::vector<quint32> blockSizes(quint32 pixels)
{
    // Rounding up through the remainder cannot overflow, unlike adding 126 first. For 0 pixels
    // count is 0 and the loop with its divisions never runs.
    const quint32 count = pixels / MaxBlockPixels + (pixels % MaxBlockPixels != 0 ? 1 : 0);
    std::vector<quint32> sizes(count);
    for (quint32 i = 0; i < count; ++i)
        sizes[i] = pixels / count + (i < pixels % count ? 1 : 0);
    return sizes;
}

TemplateLayout buildTemplateLayout(quint32 width, quint32 height, double pitchX, double pitchY, double scale)
{
    TemplateLayout layout;
    layout.columnWidths = blockSizes(width);
    layout.rowHeights = blockSizes(height);
    layout.columns = quint32(layout.columnWidths.size());
    layout.rows = quint32(layout.rowHeights.size());
    layout.blocks.reserve(size_t(layout.columns) * layout.rows);
    quint32 y = 0;
    // Block offsets are running sums of the sizes before them, so the blocks tile the template
    // without gaps or overlap.
    for (const quint32 h : layout.rowHeights) {
        quint32 x = 0;
        for (const quint32 w : layout.columnWidths) {
            TemplateBlock block;
            block.x = x;
            block.y = y;
            block.width = w;
            block.height = h;
            splitIntoRuns(w, 30, block.widthRuns30, pitchX, scale);
            splitIntoRuns(h, 30, block.heightRuns30, pitchY, scale);
            splitIntoRuns(w, 22, block.widthRuns22, pitchX, scale);
            splitIntoRuns(h, 22, block.heightRuns22, pitchY, scale);
            layout.blocks.push_back(std::move(block));
            x += w;
        }
        y += h;
    }
    return layout;
}

bool fitsLayoutRecords(const TemplateLayout &layout)
{
    return layout.columns <= MaxLayoutBlocksPerAxis && layout.rows <= MaxLayoutBlocksPerAxis;
}

QByteArray pixelOrderList(const TemplateLayout &layout)
{
    quint64 pixels = 0;
    for (const TemplateBlock &block : layout.blocks)
        pixels += quint64(block.width) * block.height;
    // One leading byte plus four per pixel: a 2 x 1 template takes 9 bytes.
    QByteArray list(int(1 + pixels * 4), '\0');
    char *out = list.data() + 1;
    const auto put16 = [&out](quint32 value) {
        *out++ = char(value & 0xFF);
        *out++ = char((value >> 8) & 0xFF);
    };
    for (const TemplateBlock &block : layout.blocks) {
        for (quint32 row = 0; row < block.height; ++row) {
            for (quint32 column = 0; column < block.width; ++column) {
                put16(block.x + column);
                put16(block.y + row);
            }
        }
    }
    return list;
}

ParametricLayout parametricLayoutRecord(const TemplateLayout &layout)
{
    quint8 bytes[32] = {};
    bytes[0] = 1;
    bytes[1] = 0;
    // Columns use bytes 2 to 15 and rows 17 to 30. Stopping at 14 entries leaves bytes 16 and 31
    // at 0 as the end marks; further blocks are dropped.
    for (size_t i = 0; i < layout.columnWidths.size() && i < MaxLayoutBlocksPerAxis; ++i)
        bytes[2 + i] = quint8(layout.columnWidths[i]);
    for (size_t i = 0; i < layout.rowHeights.size() && i < MaxLayoutBlocksPerAxis; ++i)
        bytes[17 + i] = quint8(layout.rowHeights[i]);
    ParametricLayout record;
    std::memcpy(record.words.data(), bytes, sizeof bytes);
    return record;
}

QByteArray parametricLayoutBytes(const ParametricLayout &layout)
{
    return QByteArray(reinterpret_cast<const char *>(layout.words.data()), 32);
}
