#pragma once
// The user's spectral light (Veridel) settings, globally or per group in a colour preset: the
// choice between narrow-band and broad-band emitters (percent, 0 narrow to 100 broad), the boost
// through the broad-band emitter (a factor) and the balance that reduces each of red, green and
// blue (percent: the channel is scaled by 1 - value/100, at least 0.0001). Registered as
// "VeridelParameters" (340); its holders frame it in a block of that code.

#include <cstdint>

class InStream;
class OutStream;

struct VeridelParameters
{
    static constexpr uint32_t staticTypeId() { return 340; }
    uint32_t typeId() const { return staticTypeId(); }

    // Every field, the doubles compared exactly (a NaN never compares equal, -0.0 equals 0.0).
    bool operator==(const VeridelParameters &other) const;
    bool operator!=(const VeridelParameters &other) const { return !(*this == other); }

    bool enabled = false;
    double spectralPreference = 100.0;
    double spectralBoost = 1.0;
    bool spectralBalanceEnabled = false;
    double redBalance = 0.0;
    double greenBalance = 0.0;
    double blueBalance = 0.0;
};

// bool enabled, double preference, double boost, bool balance enabled, double red, green and blue
// balance.
InStream &operator>>(InStream &in, VeridelParameters &parameters);
OutStream &operator<<(OutStream &out, const VeridelParameters &parameters);
