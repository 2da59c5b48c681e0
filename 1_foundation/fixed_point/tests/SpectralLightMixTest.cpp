#include "fixed_point/SpectralLightMix.h"

#include "FixedPointTesting.h"

#include <gtest/gtest.h>

namespace {

// A panel whose fourth emitter stands for 0.8 red and 0.4 green.
SpectralLightInputs amberPanel(std::array<double, 3> colour)
{
    SpectralLightInputs inputs;
    inputs.colour = colour;
    inputs.gains = {0.8, 0.4, 0.0};
    inputs.liftCoefficients = {0.3, 0.6, 0.1};
    inputs.luminanceWeights = {0.2126, 0.7152, 0.0722, 0.3};
    inputs.spectralPreferencePercent = 50;
    inputs.spectralBoost = 4.0;
    return inputs;
}

TEST(SpectralLightDrives, BothStagesFromThePanelInputs)
{
    struct Case
    {
        const char *name;
        SpectralLightInputs inputs;
        std::array<double, 4> drives;
    };
    std::vector<Case> cases;
    // Half way between no fourth channel and the most the green channel allows (0.3 / 0.4).
    const double w = 0.75 * (0.5 + 1.0 / 65536);
    cases.push_back({"preference 50 %", amberPanel({0.6, 0.3, 0.1}), {0.6 - 0.8 * w, 0.3 - 0.4 * w, 0.1, w}});

    SpectralLightInputs balanced = amberPanel({0.6, 0.3, 0.1});
    balanced.spectralBalanceEnabled = true;
    balanced.spectralBalancePercent = {50, 0, 0};
    cases.push_back({"red balance 50 % halves the red gain", balanced, {0.6 - 0.4 * w, 0.3 - 0.4 * w, 0.1, w}});

    SpectralLightInputs switchedOff = balanced;
    switchedOff.spectralBalanceEnabled = false;
    cases.push_back({"balance switched off", switchedOff, {0.6 - 0.8 * w, 0.3 - 0.4 * w, 0.1, w}});

    // A factor of 0 becomes 0.0001: red hardly falls, and its limit 0.6 / 0.00008 saturates.
    SpectralLightInputs fullBalance = balanced;
    fullBalance.spectralBalancePercent = {100, 0, 0};
    const double redGain = std::round(0.00008 * (1 << 23)) / (1 << 23);
    cases.push_back({"red balance 100 %", fullBalance, {0.6 - redGain * w, 0.3 - 0.4 * w, 0.1, w}});

    // The peak 1.5 is above the boost 1: everything is scaled by 1 / 1.5 first.
    SpectralLightInputs boosted = amberPanel({1.5, 0.5, 0.2});
    boosted.spectralBoost = 1.0;
    boosted.spectralPreferencePercent = 0;
    cases.push_back({"boost limit", boosted, {1.0, 0.5 / 1.5, 0.2 / 1.5, 0.0}});

    cases.push_back({"black", amberPanel({0, 0, 0}), {0, 0, 0, 0}});

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FourChannels drives;
        printedBy([&] { drives = spectralLightDrives(c.inputs); });
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(drives[i].value, c.drives[i], 1e-6) << "channel " << i;
            EXPECT_GE(drives[i].value, 0.0) << "channel " << i;
            EXPECT_LT(drives[i].value, 1.0) << "channel " << i;
        }
    }
}

TEST(SpectralLightDrives, UsualColourPrintsTheSaturatedLuminanceRatio)
{
    // The first stage's luminance ratio comes out just above 1 and saturates; nothing else in
    // this mix needs a diagnostic.
    const std::string printed = printedBy([] { spectralLightDrives(amberPanel({0.6, 0.3, 0.1})); });
    EXPECT_EQ(printed, quotientWarning(0, 0));
}

} // namespace
