#pragma once
// The block layout of a panel type: how its pixels are cut into blocks of at most 127 x 127 and
// each block's width and height into runs, and the two layout records that the panel controller
// sends to the receiver cards (a pixel order list for sub-device panels, a 32-byte parametric
// record for the others). Pure functions; any thread.

#include "zentavo_objects/ParametricLayout.h"

#include <QByteArray>
#include <QtGlobal>

#include <vector>

struct TemplateBlock
{
    quint32 x = 0; // pixel offset inside the template
    quint32 y = 0;
    quint32 width = 0;
    quint32 height = 0;
    std::vector<quint32> widthRuns30;
    std::vector<quint32> heightRuns30;
    std::vector<quint32> widthRuns22;
    std::vector<quint32> heightRuns22;
};

// Blocks in row-major order: the first block row left to right, then the next.
struct TemplateLayout
{
    quint32 columns = 0;
    quint32 rows = 0;
    std::vector<quint32> columnWidths;
    std::vector<quint32> rowHeights;
    std::vector<TemplateBlock> blocks;
};

constexpr quint32 MaxBlockPixels = 127;
// The parametric record and the pixel order list end their lists of 15 entries with a 0, so they
// describe at most this many block columns and rows.
constexpr quint32 MaxLayoutBlocksPerAxis = 14;

// Appends the runs that cut `count` pixels into pieces of at most floor(limit x scale / pitch),
// as even as possible with the shorter runs first: 64 at limit 30 gives 21, 21, 22. Nothing when
// that bound is 0, the pitch or the scale is not positive, or count is 0.
void splitIntoRuns(quint32 count, quint32 limit, std::vector<quint32> &runs, double pitch, double scale);

// ceil(pixels / 127) sizes, the first (pixels mod count) one larger: 256 gives 86, 85, 85.
std::vector<quint32> blockSizes(quint32 pixels);

// pitchX and pitchY are the template's pitches with physical scaling, else 1.0; scale is the
// canvas scale. A size of 0 gives no blocks along that axis.
TemplateLayout buildTemplateLayout(quint32 width, quint32 height, double pitchX, double pitchY, double scale);

// Whether the layout records can describe the layout.
bool fitsLayoutRecords(const TemplateLayout &layout);

// Byte 0 is 0, then per pixel {int16 x, int16 y} little-endian: block row by block row, block by
// block from the left, pixel row by pixel row inside a block.
QByteArray pixelOrderList(const TemplateLayout &layout);

// Bytes 1, 0, the block column widths then 0 (15 bytes), the block row heights then 0 (15 bytes),
// held in the record's words in memory order. Sizes above 255 keep their low byte (no block is
// wider than 127).
ParametricLayout parametricLayoutRecord(const TemplateLayout &layout);
// The 32 bytes of a record in order.
QByteArray parametricLayoutBytes(const ParametricLayout &layout);
