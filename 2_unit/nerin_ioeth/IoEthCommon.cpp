/*
 * Turns port ids and link states into display texts and wraps the coprocessor's I2C transfers and
 * the FPGA's clause-45 MDIO accesses for the card code. The functions keep no state of their own.
 * The I2C helpers reduce the transfer's answer to success or failure, and the MDIO helper builds a
 * masked update from a read followed by a write.
 */
#include "nerin_ioeth/IoEthCommon.h"

#include "hardware/CoprocessorLink.h"
#include "hardware/FpgaEth.h"

#include <vector>

namespace IoEth {

QString portName(int portId)
{
    static const char *const copper[] = {"Copper A", "Copper B", "Copper C", "Copper D"};
    static const char *const fiber[] = {"Fiber A", "Fiber B", "Fiber C", "Fiber D"};
    // Ids 4-7 belong to neither range and give an empty text; id 9 gives "Fiber B".
    if (portId >= 0 && portId < ChannelCount)
        return QString::fromLatin1(copper[portId]);
    if (portId >= FirstFiberPort && portId < FirstFiberPort + ChannelCount)
        return QString::fromLatin1(fiber[portId - FirstFiberPort]);
    return QString();
}

QString linkStateText(int state)
{
    switch (state) {
    case 0:
        return QStringLiteral("Not linked");
    case 1:
        return QStringLiteral("Linked at 1G");
    case 2:
        return QStringLiteral("Linked at 10G");
    default:
        return QString();
    }
}

bool i2cWriteBytes(uint8_t bus, uint8_t address, std::initializer_list<uint8_t> bytes)
{
    const std::vector<uint8_t> data(bytes);
    // A write-only transfer answers 0 when the device took every byte.
    return Hardware::coprocessorLink().i2cTransfer(bus, address, int(data.size()), data.data(), 0, nullptr,
                                                   I2cTimeoutMs) == 0;
}

bool i2cReadBytes(uint8_t bus, uint8_t address, std::initializer_list<uint8_t> written, uint8_t *buffer, int length)
{
    const std::vector<uint8_t> data(written);
    // A read answers with its byte count, so a short read counts as a failure.
    return Hardware::coprocessorLink().i2cTransfer(bus, address, int(data.size()), data.data(), length, buffer,
                                                   I2cTimeoutMs) == length;
}

void mdio45Update(const Hardware::RegisterHandle &master, uint16_t port, uint16_t device, uint16_t reg, uint16_t keep,
                  uint16_t set)
{
    // With keep 0xFFF8 and set 3, a register holding 0x2045 becomes 0x2043. The caller is not told
    // about a failed access.
    uint16_t value = 0;
    if (Hardware::FpgaEth::mdioRead45(master, port, device, reg, value))
        Hardware::FpgaEth::mdioWrite45(master, port, device, reg, uint16_t((value & keep) | set));
}

} // namespace IoEth
