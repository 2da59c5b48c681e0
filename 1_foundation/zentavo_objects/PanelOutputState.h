#pragma once
// Two counts over the configured panels that the panel processor works out on every rebuild
// (misc_state array 9, object 14): panels whose firmware is too old for HDR input, and panels that
// cannot take part in Quent shutter synchronisation. Edit it only as the copy of an open
// transaction.

#include "vortan_core/SoftwareVersion.h"

#include "archive/ObjectBase.h"

#include <QtGlobal>

#include <memory>

class PanelOutputState : public Archive::ObjectBase
{
public:
    static constexpr uint32_t staticTypeId() { return 222; }

    // The same layout at every version, with no base block.
    void read(InStream &in) override;
    void write(OutStream &out) const override;
    uint32_t typeId() const override { return staticTypeId(); }
    std::unique_ptr<Archive::ObjectBase> clone() const override;

    bool operator==(const PanelOutputState &other) const
    {
        return oldFirmwarePanelCount == other.oldFirmwarePanelCount &&
            quentUnsupportedPanelCount == other.quentUnsupportedPanelCount;
    }
    bool operator!=(const PanelOutputState &other) const { return !(*this == other); }

    // Adds one configured panel: firmware major 2 or lower counts towards both numbers (a panel
    // reporting no version reads as 0.0.0); 3.0 and 3.1 towards the Quent count; newer firmware
    // towards the Quent count when its template defines no Quent parameter (217).
    void countPanel(const SoftwareVersion &firmware, bool templateHasQuent);

    quint32 oldFirmwarePanelCount = 0;
    quint32 quentUnsupportedPanelCount = 0;
};
