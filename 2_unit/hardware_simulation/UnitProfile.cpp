/*
 * Builds the full description of a simulated unit from its product type and encodes its identity
 * into the bytes the EEPROM starts with. The factory sets the MAC addresses, type and serial
 * number first and encodes them last, because the record is computed from those fields. Changing a
 * field of a finished profile therefore leaves its EEPROM image as it was.
 */
#include "hardware_simulation/UnitProfile.h"

#include "hardware_simulation/LittleEndian.h"

#include <algorithm>

namespace Simulation {

namespace {

constexpr uint16_t RecordMagic = 0x39C5;
constexpr uint16_t OstrelLayout = 0xFA;
constexpr uint16_t BrisalLayout = 0xFB;
constexpr size_t HeaderBytes = 32;
constexpr size_t SerialBytes = 30;

std::array<uint8_t, 6> mac(unsigned productType, uint8_t index)
{
    return {0x02, 0xC0, 0x52, 0x00, uint8_t(productType), index};
}

} // namespace

std::optional<UnitProfile> UnitProfile::forProductType(unsigned productType)
{
    UnitProfile profile;
    profile.productType = productType;
    size_t tableEntries = 0;
    if (productType == 7) {
        profile.board.pciDevice = 0xE005;
        profile.ioCardId = 0x08;
        profile.fpgaImage = "nerin_ostrel.fpga";
        tableEntries = 4;
    } else if (productType == 9) {
        profile.board.pciDevice = 0xE305;
        profile.ioCardId = 0x09;
        profile.fpgaImage = "nerin_brisal.fpga";
        tableEntries = 8;
    } else {
        return std::nullopt;
    }
    profile.firstMac = mac(productType, 0x01);
    profile.secondMac = mac(productType, 0x02);
    // The last byte counts up from 0x10, so the table ends at 0x13 or 0x17 and stays clear of the
    // 0x01 and 0x02 used above.
    for (size_t i = 0; i < tableEntries; i++)
        profile.macTable.push_back(mac(productType, uint8_t(0x10 + i)));
    profile.serialNumber = QString("SIM%1-000001").arg(productType);
    const std::vector<uint8_t> record = profile.manufacturingRecord();
    std::copy(record.begin(), record.end(), profile.coprocessor.eeprom.begin());
    return profile;
}

std::vector<uint8_t> UnitProfile::manufacturingRecord() const
{
    std::vector<uint8_t> record;
    appendLittleEndian16(record, RecordMagic);
    // The layout follows the size of the table, not the product type: five or more entries give
    // 0xFB.
    appendLittleEndian16(record, macTable.size() > 4 ? BrisalLayout : OstrelLayout);
    // Zeros bytes 4 to 31. With four table entries the record is then 32 + 12 + 24 + 2 + 30 = 100
    // bytes.
    record.resize(HeaderBytes, 0);
    record.insert(record.end(), firstMac.begin(), firstMac.end());
    record.insert(record.end(), secondMac.begin(), secondMac.end());
    for (const auto &entry : macTable)
        record.insert(record.end(), entry.begin(), entry.end());
    appendLittleEndian16(record, uint16_t(productType));
    QByteArray serial = serialNumber.toLatin1().left(int(SerialBytes));
    serial.resize(int(SerialBytes));
    // QByteArray::resize leaves added bytes uninitialised, so an 11-character serial needs bytes
    // 11 to 29 cleared here.
    std::fill(serial.begin() + std::min<int>(serialNumber.size(), int(SerialBytes)), serial.end(), '\0');
    record.insert(record.end(), serial.begin(), serial.end());
    return record;
}

} // namespace Simulation
