#pragma once
// The gain words and data blocks that the panel processor sends to panels.
//
// Gains travel as an 11-bit logarithmic code: 1024 is a factor of 1.0 and every 64 codes multiply
// the factor by 2.35^(1/8), so the code spans factors from about 0.18 (code 0) to about 5.5
// (code 2047). Pure functions; any thread.

#include <QtGlobal>

#include <array>
#include <cstddef>

constexpr int MaximumLogGainCode = 0x7FF;

// round((8 log2(factor) / log2(2.35) + 16) × 64), saturated to 0 ... 2047 (a factor beyond the
// code's range gives the nearest end; zero, negative and NaN factors give 0).
quint16 logGainCode(double factor);
// The factor of a code (its low 16 bits): the inverse of logGainCode.
double logGainValue(quint16 code);

// Builds the 32-bit gain word of three 16-bit levels and a factor and stores it big-endian at byte
// 2 of the buffer: the gain code in bits 21-31, a mode in bits 18-20 and two levels (each >> 7) in
// bits 0-8 and 9-17. A level of 0xFFFF is the one left out: a (mode 0x180000, b and c kept), else
// b (0x140000, a and c), else c (0x0C0000, a and b). False when the buffer has fewer than 6 bytes.
bool packPanelGainWord(quint8 *buffer, size_t size, quint16 a, quint16 b, quint16 c, double factor);

constexpr size_t PanelDataBlockSize = 1032;
using PanelDataBlock = std::array<quint8, PanelDataBlockSize>;
// The empty data block: 0x8E054A01 at byte 0, 0 at byte 4 and 1 at byte 6 (all little-endian),
// then 1024 zero bytes.
void panelDataBlockInit(PanelDataBlock &block);
