#include "zentavo_objects/PanelGainWords.h"

#include "os/util/ByteOrder.h"

#include <cmath>
#include <cstring>

namespace {

// log2(2.35): eight code steps of 64 multiply the factor by 2.35.
constexpr double Log2Of235 = 1.232660756790275;

void writeLittleEndian(quint8 *p, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        p[i] = quint8(value >> (8 * i));
}

} // namespace

quint16 logGainCode(double factor)
{
    const double code = std::round((8.0 * std::log2(factor) / Log2Of235 + 16.0) * 64.0);
    // Keeping only the low 11 bits would wrap a factor above 5.5 round to a tiny gain; the ends
    // of the range hold instead. NaN fails both comparisons and gives the lowest code.
    if (!(code > 0.0))
        return 0;
    if (code >= MaximumLogGainCode)
        return MaximumLogGainCode;
    return quint16(code);
}

double logGainValue(quint16 code)
{
    return std::exp2((double(code & 0xFFFF) / 64.0 - 16.0) * Log2Of235 / 8.0);
}

bool packPanelGainWord(quint8 *buffer, size_t size, quint16 a, quint16 b, quint16 c, double factor)
{
    if (size < 6)
        return false;
    quint32 mode = 0;
    quint32 low = 0;
    quint32 high = 0;
    if (a == 0xFFFF) {
        mode = 0x180000;
        low = b;
        high = c;
    } else if (b == 0xFFFF) {
        mode = 0x140000;
        low = a;
        high = c;
    } else {
        mode = 0x0C0000;
        low = a;
        high = b;
    }
    const quint32 word = quint32(logGainCode(factor)) << 21 | mode | (high >> 7) << 9 | low >> 7;
    writeBigEndian32(buffer + 2, word);
    return true;
}

void panelDataBlockInit(PanelDataBlock &block)
{
    block.fill(0);
    writeLittleEndian(block.data(), 0x8E054A01, 4);
    writeLittleEndian(block.data() + 4, 0, 2);
    writeLittleEndian(block.data() + 6, 1, 2);
}
