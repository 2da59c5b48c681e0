#include "hardware/SdiRx.h"

#include "hardware/UnitSeams.h"

#include <utility>

namespace Nerin {

namespace {

constexpr const char *blockName = "SDI receiver SPI";
constexpr unsigned spiReceiveRegister = 0;
constexpr unsigned spiTransmitRegister = 1;
constexpr unsigned spiStatusRegister = 2;
constexpr unsigned spiControlRegister = 3;
constexpr unsigned spiSelectRegister = 5;
constexpr uint32_t spiReadyBit = 1u << 7;
constexpr uint32_t spiKeepSelect = 1u << 10;
constexpr uint16_t spiReadCommand = 0xA000;
constexpr uint16_t spiWriteCommand = 0x2000;

// Written to chip 0 after the microcode: its run configuration.
constexpr uint16_t spiStartAddress = 0x7328;
constexpr uint16_t spiStartValue = 0x070A;

} // namespace

SdiRx::SdiRx(std::string microcodePath) : m_microcodePath(std::move(microcodePath)) { }

bool SdiRx::beginFrame(unsigned chip, uint32_t address, uint16_t command) const
{
    return chip < Chips && writeRegister(spiControlRegister, spiKeepSelect) &&
        writeRegister(spiSelectRegister, 1u << chip) &&
        writeRegister(spiTransmitRegister, ((address >> 16) & 0x7F) | command) &&
        writeRegister(spiTransmitRegister, address & 0xFFFF) &&
        waitForBits(blockName, spiStatusRegister, spiReadyBit, 0, [this] { writeRegister(spiStatusRegister, 0); });
}

bool SdiRx::endFrame(unsigned chip) const
{
    return writeRegister(spiControlRegister, 0) && writeRegister(spiSelectRegister, 1u << chip);
}

std::optional<uint16_t> SdiRx::readWord(unsigned chip, uint32_t address) const
{
    uint32_t value = 0;
    if (!beginFrame(chip, address, spiReadCommand) || !writeRegister(spiTransmitRegister, 0) || !endFrame(chip) ||
        !waitForBits(blockName, spiStatusRegister, spiReadyBit, spiReadyBit) ||
        !readRegister(spiReceiveRegister, value))
        return std::nullopt;
    return uint16_t(value);
}

bool SdiRx::writeWord(unsigned chip, uint32_t address, uint16_t value) const
{
    return beginFrame(chip, address, spiWriteCommand) && writeRegister(spiTransmitRegister, value) && endFrame(chip);
}

bool SdiRx::update(unsigned chip, uint32_t address, uint16_t mask, uint16_t value, uint16_t keep) const
{
    const std::optional<uint16_t> old = readWord(chip, address);
    if (!old)
        return false;
    const uint16_t merged = (mask & ((keep & *old) | (value & ~keep))) | (*old & ~mask);
    return writeWord(chip, address, merged);
}

void SdiRx::loadMicrocode()
{
    m_loaded = false;
    std::vector<uint16_t> words;
    const std::string path = m_microcodePath.empty()
        ? Hardware::storageRoots().path(std::string(SdiRxMicrocode::UnitPath))
        : m_microcodePath;
    if (!SdiRxMicrocode::load(path, words))
        return;
    for (const SdiRxEntry &entry : SdiRxMicrocode::loadTable(words)) {
        for (unsigned chip = 0; chip < Chips; ++chip) {
            // The failed wait has logged its line; a chip half loaded stays so until the next start.
            if (!update(chip, entry.address, 0xFFFF, entry.value, 0))
                return;
        }
    }
    m_loaded = update(0, spiStartAddress, 0xFFFF, spiStartValue, 0);
}

} // namespace Nerin
