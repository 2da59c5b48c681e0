#pragma once
// The firmware package in a simulated unit's "/usr/local/fw", as the start-up firmware check's
// tests build it: images with an unsecured flash configuration field and a build-identification
// section of the version they name, and a RAM application for each chip, loaded into its RAM.

#include "hardware/FirmwareCheck.h"
#include "hardware_simulation/Unit.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

namespace testing_support {

inline void putWord(std::vector<uint8_t> &bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
}

// An image of size bytes: an unsecured flash configuration field at 0x400 and the version's
// build-identification section at identOffset.
inline std::vector<uint8_t> packageImage(size_t size, uint32_t identOffset, Hardware::BuildIdent version)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(i * 13 + 7);
    for (size_t i = 0x400; i < 0x410; ++i)
        bytes[i] = i == 0x40C ? 0xFE : 0xFF;
    for (uint32_t at : {0u, 140u})
        putWord(bytes, identOffset + at, 0x00FFAA55);
    for (uint32_t at : {4u, 136u})
        putWord(bytes, identOffset + at, 0x55AAFF00);
    putWord(bytes, identOffset + 148, 0xA55A0FF0);
    putWord(bytes, identOffset + 152, 0x0FF0A55A);
    bytes[identOffset + 144] = version.major;
    bytes[identOffset + 145] = version.minor;
    bytes[identOffset + 146] = version.build;
    return bytes;
}

// A RAM application for the target in a RAM from ramBase.
inline std::vector<uint8_t> packageRamApp(uint32_t target, uint32_t ramBase, uint32_t chunkSize)
{
    std::vector<uint8_t> bytes(64, 0);
    const uint32_t words[7] = {0x7239FFC0,      3 | target << 24, ramBase,       ramBase + 0x100,
                               ramBase + 0x200, chunkSize,        ramBase + 0x41};
    std::memcpy(bytes.data(), words, sizeof words);
    return bytes;
}

inline void writeUnitFile(const Simulation::Unit &unit, const char *unitPath, const std::vector<uint8_t> &bytes)
{
    std::ofstream(unit.path(unitPath).toStdString(), std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

struct FirmwarePackage
{
    static constexpr uint32_t k66Ram = 0x1FFF0000, ke04Ram = 0x1FFFFC00;

    // Both images (3000 and 2000 bytes) and both RAM applications (1024-byte chunks).
    void write(const Simulation::Unit &unit, Hardware::BuildIdent coprocessor, Hardware::BuildIdent hdmi)
    {
        using Hardware::FirmwareCheck;
        coprocessorImage = packageImage(3000, FirmwareCheck::coprocessorIdentOffset, coprocessor);
        hdmiImage = packageImage(2000, FirmwareCheck::hdmiIdentOffset, hdmi);
        writeUnitFile(unit, FirmwareCheck::coprocessorImage, coprocessorImage);
        writeUnitFile(unit, FirmwareCheck::hdmiImage, hdmiImage);
        writeUnitFile(unit, FirmwareCheck::coprocessorRamApp, packageRamApp(0, k66Ram + 0x1000, 1024));
        writeUnitFile(unit, FirmwareCheck::hdmiRamApp, packageRamApp(1, ke04Ram, 1024));
    }

    std::vector<uint8_t> coprocessorImage, hdmiImage;
};

// Whether the chip's simulated flash starts with the bytes.
inline bool flashHolds(Simulation::Unit &unit, unsigned chip, const std::vector<uint8_t> &bytes)
{
    const auto &flash = unit.swdNode().chip(chip).flash();
    return flash.size() >= bytes.size() && std::equal(bytes.begin(), bytes.end(), flash.begin());
}

} // namespace testing_support
