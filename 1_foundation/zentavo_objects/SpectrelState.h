#pragma once
// The project-wide state of the Spectrel colour-space editing (misc_state array 9, object 12):
// whether the mode is active, the two highlight switches, what the output shows while a target is
// dragged, and the gamut the project's panels can all reach (absent until the calibration server
// finds one).
//
// Stream form (every version): bool modeEnabled, bool highlightOutOfGamut, bool
// highlightOverbright, uint8 showTargetOnDrag, then the gamut as an optional block (bool present,
// a block of 213 when present).
//
// A plain value owned by the project database, edited in the main thread's transactions.

#include "zentavo_objects/Chromaticities.h"
#include "zentavo_objects/SpectrelTargets.h"

#include "archive/ObjectBase.h"

#include <QPointF>
#include <QtGlobal>

#include <memory>
#include <optional>

class SpectrelState : public Archive::ObjectBase
{
public:
    static constexpr uint32_t staticTypeId() { return 212; }

    enum class ShowTargetOnDrag : quint8 {
        Off = 0, // "Don't change test pattern"
        Momentary = 1, // "Show primary colour when editing target"
        Sticky = 2, // "Set primary colour when editing target"
    };

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    uint32_t typeId() const override { return staticTypeId(); }
    std::unique_ptr<Archive::ObjectBase> clone() const override;

    // Leaving the mode also turns the drag behaviour Off.
    void setModeEnabled(bool enabled);
    // Red, green and blue of the achievable gamut, else the BT.2020 primary; D65 for white.
    QPointF primaryOrDefault(Spectrel::TargetColour colour) const;

    bool modeEnabled = false;
    bool highlightOutOfGamut = false;
    bool highlightOverbright = false;
    ShowTargetOnDrag showTargetOnDrag = ShowTargetOnDrag::Off;
    std::optional<Chromaticities> achievableGamut;
};
