#pragma once
// Rules over the LED driver settings of LedDriverNames.h: buffer modes, colour orders, driver
// group sizes and the quantisation of step codes. Pure functions (the colour-order sets are built
// once, on first use, safely from any thread); any thread may call.

#include "zentavo_objects/LedDriverNames.h"
#include "zentavo_objects/ModuleNames.h"

#include <QtGlobal>

#include <array>
#include <set>

// 2 for the two "x2" modes, 1 otherwise.
int bufferModeFactor(BufferMode mode);
// True for X2WithFlipFlops (2) only.
bool isFlipFlopBuffer(int mode);

// Multi-IC: RgbMultiIc to BgrMultiIc and the four-colour orders; Single-IC: RgbSingleIc to
// BgrSingleIc. SingleColour and values outside the table are neither.
bool isMultiIcOrder(ColourOrder order);
bool isSingleIcOrder(ColourOrder order);

// For the three-colour orders, fills the channel (0 red, 1 green, 2 blue) at each position of the
// order and returns true; a Single-IC order gives the same channels as its Multi-IC twin. The
// four-colour orders return true and leave the channels as they were; every other value returns
// false and leaves them as they were.
bool colourOrderPermutation(ColourOrder order, std::array<quint8, 3> &channels);

// RgbSingleIc to BgrSingleIc.
std::set<ColourOrder> singleIcOrders();
// RgbMultiIc to BgrMultiIc, with the four-colour orders when asked.
std::set<ColourOrder> multiIcOrders(bool withFourColourOrders);
// The orders a panel of the LED type may use: for Rgb the three-colour orders and SingleColour,
// for Rgbf the Multi-IC orders and SingleColour; none for any other value.
std::set<ColourOrder> allowedColourOrders(LedType ledType);

// 16 for a Multi-IC order and 64 for any other, halved twice (8 and 32) when reduced.
int colourOrderLimit(ColourOrder order, bool reduced);

// 36 for 3, 72 for 4, 144 for 5; 0 for every other number.
int groupSize(int group);
// Bits needed to count the entries of the group (3 counts as 4): 7 for 3 and 4, 8 for 5; 0 for a
// number without a group size.
int groupAddressBits(int group);
// groupSize times bufferModeFactor.
int bufferedGroupSize(int group, BufferMode mode);

// Step codes map to values in units of 1/65536 on three segments: codes 0 to 25 from 23.5 in
// steps of 0.25, 26 to 65 from 30.0 in steps of 0.5, 66 up from 50.0 in steps of 1.0. A value
// rounds up to the next code only when it lies more than an eighth of a step above a code's
// value. Results beyond 32 bits saturate at 0xFFFFFFFF.
quint32 stepCodeValue(quint32 code);
quint32 stepCodeFromValue(quint32 value);
// The highest value that gives the code.
quint32 stepCodeUpperBound(quint32 code);
// The value above which the code begins.
quint32 stepCodeLowerBound(quint32 code);

// 500 → 10, 1000 → 9, 2000 → 8, then 4000 → 7 up in steps of 2000 to 18000 → 0; any other → 11.
int thresholdCode(quint16 threshold);
// 5 → 0, 10 → 1, 20 → 2, 30 → 3, 40 → 4; any other → 5.
int levelCode(quint16 level);
