/*
 * Converts the inputs to the operand formats, splits the colour with the fourth channel held at 0
 * and feeds the result, with the same B, to the second stage, which moves light onto the fourth
 * emitter.
 */
#include "fixed_point/SpectralLightMix.h"

#include "fixed_point/FourChannelMix.h"
#include "fixed_point/FourChannelSplit.h"

FourChannels spectralLightDrives(const SpectralLightInputs &inputs)
{
    FourChannels A, B, C, D;
    for (int i = 0; i < 3; ++i) {
        double gain = inputs.gains[i];
        if (inputs.spectralBalanceEnabled) {
            double factor = 1.0 - inputs.spectralBalancePercent[i] / 100.0;
            // A balance of 100 % or more would zero the gain or flip its sign, so at least a
            // ten-thousandth of it is kept; 25 % leaves 0.75.
            if (factor < 0.0001)
                factor = 0.0001;
            gain *= factor;
        }
        A[i] = FixedPoint::sq(3, 23, inputs.colour[i]);
        B[i] = FixedPoint::sq(3, 23, gain);
        C[i] = FixedPoint::uq(0, 27, inputs.liftCoefficients[i]);
    }
    A[3] = FixedPoint::sq(3, 23, 0.0);
    B[3] = FixedPoint::sq(3, 23, 0.0);
    C[3] = FixedPoint::uq(0, 27, 0.0);
    for (int i = 0; i < 4; ++i)
        D[i] = FixedPoint::uq(0, 27, inputs.luminanceWeights[i]);

    const FourChannels O = splitToFourChannels(true, A, B, C, D);
    FourChannels E;
    for (int i = 0; i < 4; ++i)
        E[i] = FixedPoint::uq(7, 27, O[i].value);
    const FixedPoint P = FixedPoint::uq(0, 16, inputs.spectralPreferencePercent / 100.0);
    const FixedPoint K = FixedPoint::uq(4, 12, inputs.spectralBoost);
    return mixFourChannels(true, E, B, K, P);
}
