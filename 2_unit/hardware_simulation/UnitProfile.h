#pragma once
// The product a simulated unit is, by the product type of its manufacturing record: 7 is the
// Varro with the Ostrel I/O card (the default), 9 the Orlen with the Brisal card.
//
// Settings of the simulation for both: the FPGA image of the product ("nerin_ostrel.fpga" with
// PCI device 0xE005, "nerin_brisal.fpga" with 0xE305); the manufacturing record in the EEPROM at
// address 0 (magic 0x39C5, layout 0xFA with four table MAC addresses for the Ostrel board, 0xFB with
// eight for the Brisal board; locally administered MAC addresses 02:C0:52:00:<type>:<n>, serial
// number "SIM<type>-000001"); the I/O card's ID byte (0x08: Ostrel, revision 2; 0x09: Brisal,
// revision 3).

#include "hardware_simulation/BoardProfile.h"
#include "hardware_simulation/Coprocessor.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace Simulation {

struct UnitProfile
{
    static constexpr unsigned DefaultProductType = 7;

    unsigned productType = DefaultProductType;
    BoardProfile board;
    CoprocessorProfile coprocessor;
    uint8_t ioCardId = 0x08;
    QString fpgaImage; // its file name in "/usr/local/zentavo/fpga"
    std::array<uint8_t, 6> firstMac{};
    std::array<uint8_t, 6> secondMac{};
    std::vector<std::array<uint8_t, 6>> macTable;
    QString serialNumber;

    // Null for a product type the simulation does not know.
    static std::optional<UnitProfile> forProductType(unsigned productType);
    // The manufacturing record as the EEPROM holds it (100 or 124 bytes).
    std::vector<uint8_t> manufacturingRecord() const;
};

} // namespace Simulation
