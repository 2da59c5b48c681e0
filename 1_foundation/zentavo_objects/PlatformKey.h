#pragma once
// The receiver hardware a panel type is for: the kind of FPGA image, the receiver card and the
// physical layer towards the modules. Invalid (0xFFFFFFFF) means not given or not recognised.
// Only template files hold it; project streams do not. A plain value; any thread.

#include "zentavo_objects/ReceiverCardNames.h"

#include <tuple>

struct PlatformKey
{
    FpgaType fpgaType = FpgaType::Invalid;
    CardType cardType = CardType::Invalid;
    PhysicalLayer physicalLayer = PhysicalLayer::Invalid;

    bool operator==(const PlatformKey &other) const
    {
        return std::tie(fpgaType, cardType, physicalLayer) ==
            std::tie(other.fpgaType, other.cardType, other.physicalLayer);
    }
    bool operator!=(const PlatformKey &other) const { return !(*this == other); }
};
