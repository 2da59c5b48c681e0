#pragma once
// The keys of the on-screen seam and module adjustment: which adjustment a key selects, depending
// on three conditions that the adjustment mode supplies (A, B, C), and which key stands for an
// adjustment in the adjustment control. Adjustment codes: 0 hue, 1 saturation, 2 luminance, 3
// luminance, 4 red, 5 green, 6 blue gain (the B-and-C set), 7 to 10 the B set, 11 luminance, 12
// start and 13 end luminance (the A set), 14 none, 15. Keys are Qt key codes. Any thread.

#include <QtGlobal>

constexpr quint32 NoAdjustment = 14;
// Qt::Key_unknown.
constexpr quint32 UnknownKey = 0x01FFFFFF;

// The adjustment of the first row whose key is the given one and whose condition holds;
// NoAdjustment when none does.
quint32 adjustmentForKey(quint32 key, bool a, bool b, bool c);
// The key of the first row with the adjustment; UnknownKey when none has it.
quint32 keyForAdjustment(quint32 adjustment);
