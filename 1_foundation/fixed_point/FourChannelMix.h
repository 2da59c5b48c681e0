#pragma once
// Second stage of the spectral-light mixing: the four levels of the first stage become the four
// drive levels of a panel (red, green, blue, fourth emitter), each from 0 up to just below full
// drive. The peak is first limited to the spectral boost. A colour that cannot be shown without
// some channel at full drive moves the amount onto the fourth emitter that lowers the highest
// drive the most; otherwise the spectral preference blends between the least and the most amount
// the channels allow. The result is normalised to full drive. Bit for bit in the fixed-point
// formats of the panels' arithmetic (see FixedPoint.h).
//
// Operands:
//  E  the first stage's levels re-assigned, UQ7.27;
//  B  the fourth-channel composition, SQ3.23 (B3 = 0);
//  K  the spectral boost, UQ4.12: the highest colour level allowed;
//  P  the spectral preference, UQ0.16, a fraction from 0 to 1.
// "Moving an amount w onto the fourth channel" lowers colour channel i by w B_i and raises the
// fourth channel by w.
//
// Pure functions with no state; any thread may call. Diagnostics are the lines of FixedPoint.

#include "fixed_point/FourChannels.h"

// The four drive levels, UQ0.27. With previewMode clear the result is E's colour normalised to
// full drive with the fourth channel at 0.
FourChannels mixFourChannels(bool previewMode, const FourChannels &E, const FourChannels &B, const FixedPoint &K,
                             const FixedPoint &P);

// The largest colour level with the fourth channel counted back in, E_i + E3 B_i (UQ11.27, at
// least 0).
FixedPoint peakRgbLevel(const FourChannels &E, const FourChannels &B);
// E scaled by K / peak (7.27) when the peak is above K, else E.
FourChannels applyBoostLimit(const FourChannels &E, const FixedPoint &K, const FixedPoint &peak);

struct PeakOrder
{
    // The largest colour channel first, then the other two, then the fourth channel.
    FourChannels Q;
    // The change of each of those channels per unit moved onto the fourth channel (T3 = 1).
    FourChannels T;
    // Set when moving onto the fourth channel lowers a largest colour channel that lies above it.
    bool go = false;
};
// NB: the change per unit moved, (-B0, -B1, -B2, 1).
PeakOrder orderByPeak(const FourChannels &S, const FourChannels &NB);

struct PeakBalance
{
    // R0: the amount that lowers the highest drive the most, within smallestLimit (UQ8.27).
    FixedPoint amount;
    // q_i = S_i / B_i (8.27), in input channel order, computed for every colour channel.
    std::array<FixedPoint, 3> limits;
    // h_i: B_i > 0, the channel falls as the fourth channel takes over.
    std::array<bool, 3> limited{};
    // vc: the smallest limit of a falling channel (UQ8.27 of 0 when none): the largest amount
    // that keeps every colour channel at zero or above.
    FixedPoint smallestLimit;
    // any: some channel falls.
    bool anyLimited = false;
};
PeakBalance peakBalancingAmount(const FourChannels &Q, const FourChannels &T, const FourChannels &S,
                                const FourChannels &B);

// S with w moved onto the fourth channel (UQ8.27 levels, negative ones made 0).
FourChannels shiftToFourthChannel(const FourChannels &S, const FixedPoint &w, const FourChannels &B);

struct MinimumFourth
{
    // u: the least amount that brings every colour channel at or above full drive down to it.
    FixedPoint amount;
    // q'_i = (S_i - 1) / B_i (8.27), computed for every colour channel.
    std::array<FixedPoint, 3> quotients;
};
MinimumFourth minimumFourthAmount(const FourChannels &S, const FourChannels &B);

// V: the most amount that keeps every channel within 0 and full drive: the smallest of the fourth
// channel's headroom, vc (when anyLimited) and q'_i of each channel at or below full drive that
// rises.
FixedPoint maximumFourthAmount(const FourChannels &Q, const FixedPoint &smallestLimit, bool anyLimited,
                               const std::array<FixedPoint, 3> &quotients, const FourChannels &S,
                               const FourChannels &B);

// S with the blend (1 - P) u + P V moved onto the fourth channel; a preference of 100 % (held as
// 1 - 2^-16) blends fully to V.
FourChannels preferredMix(const FixedPoint &P, const FixedPoint &u, const FixedPoint &V, const FourChannels &S,
                          const FourChannels &B);

// Y divided by its largest level when that is above 1, in UQ0.27 (a level of 1 saturates just
// below). With previewMode clear, Y is replaced by E's colour with the fourth channel at 0.
FourChannels normaliseToFullDrive(const FourChannels &Y, bool previewMode, const FourChannels &E);
