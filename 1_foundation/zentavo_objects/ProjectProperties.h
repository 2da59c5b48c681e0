#pragma once
// Project-wide settings saved with the project (array 0, object 14): the test pattern the project
// started with, whether the unit's buttons work, what the freeze button does and with which
// frame-store frame, which network loops are redundant (bit n: loop n), and the time of the fade
// to black in tenths of a second. Edit it only as the copy of an open transaction; main thread.

#include "archive/ObjectBase.h"

#include <QtGlobal>

#include <optional>

class ProjectProperties : public Archive::ObjectBase
{
public:
    static constexpr uint32_t staticTypeId() { return 321; }
    // Streams before this version have no freeze-button frame.
    static constexpr uint16_t FirstVersionWithFreezeFrame = 439;
    static constexpr int LoopCount = 32;

    // What the freeze button does; the freeze settings name the values. Streamed as 8 bits.
    enum class FreezeButtonBehaviour : quint32 {};

    ProjectProperties() = default;
    ProjectProperties(const ProjectProperties &) = default;
    ProjectProperties &operator=(const ProjectProperties &) = default;

    // No base block at any version.
    void read(InStream &in) override;
    void write(OutStream &out) const override;
    uint32_t typeId() const override { return staticTypeId(); }
    std::unique_ptr<Archive::ObjectBase> clone() const override;

    // False (and ignored) for loops from 32 on.
    bool isLoopRedundant(int loop) const;
    void setLoopRedundant(int loop, bool redundant);

    double blackoutFadeSeconds() const { return blackoutFadeTime / 10.0; }
    // Stores the tenths rounded to the nearest (halves away from zero), within 0 to 25.5 s.
    void setBlackoutFadeSeconds(double seconds);

    quint8 testPattern = 7;
    bool buttonsEnabled = true;
    FreezeButtonBehaviour freezeButtonBehaviour = FreezeButtonBehaviour(0);
    // The frame-store frame the freeze button shows.
    std::optional<quint32> freezeButtonFrame;
    quint32 redundantNetworkLoops = 0;
    quint8 blackoutFadeTime = 2;
};
