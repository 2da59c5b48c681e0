#pragma once
// First stage of the spectral-light mixing of panels with a fourth emitter: a target colour is
// split into four levels (red, green, blue, fourth) whose luminance matches the target's, limited
// so that no level exceeds the stage's headroom. Every step works in the fixed-point formats of
// the panels' arithmetic (UQI.F unsigned, SQI.F signed, see FixedPoint.h), bit for bit.
//
// Operands, as the spectral preview builds them:
//  A  target colour, SQ3.23 (red, green, blue, 0);
//  B  fourth-channel composition, SQ3.23: how much of colour channel i one unit of the fourth
//     channel stands for (B3 = 0);
//  C  lift coefficients, UQ0.27 (C3 = 0), positive;
//  D  luminance weights of the four channels, UQ0.27.
//
// Pure functions with no state; any thread may call. Diagnostics are the lines of FixedPoint.

#include "fixed_point/FourChannels.h"

// The target split into four levels, UQ4.23. With previewMode set (the spectral preview always
// sets it) the fourth channel stays 0; with it clear its amount comes from fourthChannelAmount.
FourChannels splitToFourChannels(bool previewMode, const FourChannels &A, const FourChannels &B, const FourChannels &C,
                                 const FourChannels &D);

// V = A - z B per colour channel (SQ8.23), V3 = 0.
FourChannels removeFourthChannel(const FixedPoint &z, const FourChannels &A, const FourChannels &B);
// The smallest multiple k of C (SQ11.23, 0 or more) that lifts every colour channel of V to zero
// or above.
FixedPoint negativeLiftAmount(const FourChannels &C, const FourChannels &V);
// W = V + k C per colour channel (SQ11.23, negative results made 0), W3 = z.
FourChannels balanceChannels(const FourChannels &A, const FourChannels &B, const FourChannels &C, const FixedPoint &z);
// W scaled so that its luminance by D matches the target's, but limited by the headroom 16 / peak.
FourChannels matchLuminance(const FixedPoint &z, const FourChannels &A, const FourChannels &W, const FourChannels &D);

struct ChannelProducts
{
    // Colour channels divided by the lift coefficients, A_i r_i (6.23), in the chosen order.
    std::array<FixedPoint, 3> colour;
    // The negated composition divided by the lift coefficients, -B_i r_i (6.23), same order.
    std::array<FixedPoint, 3> composition;
    // The channel of each position.
    std::array<int, 3> channel;
};
// r: the reciprocals of the lift coefficients, UQ3.24 (r3 = 0).
ChannelProducts sortedChannelProducts(const FourChannels &A, const FourChannels &B, const FourChannels &r);

// The fourth-channel amount z (UQ4.23) used when previewMode is clear: 0 when no colour channel
// of A is negative; otherwise the least amount that brings every colour channel of A - z B to
// zero or above, or where none does, the amount that needs the least lift.
FixedPoint fourthChannelAmount(const FourChannels &A, const FourChannels &B, const FourChannels &C);
