#pragma once
// The panel descriptors as the simulated board last received them, decoded field by field from
// the scheduler's descriptor words (four little-endian words each): size, rotation, the follow
// bit, the place on the input raster, the gains, the port identifier and the receiver card's
// bytes of the node address. Shared by the tests and the benchmarks of the video engine.

#include "hardware/FpgaNetwork.h"
#include "hardware/simulation/Board.h"

#include <QtEndian>

#include <cstdint>
#include <vector>

struct PanelDescriptor
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t quarterTurns = 0;
    bool followed = false; // another fixture of the same card follows
    int32_t x = 0; // on the input raster
    int32_t y = 0;
    uint32_t red = 0; // 2048 is unity
    uint32_t green = 0;
    uint32_t blue = 0;
    uint32_t port = 0;
    uint32_t card = 0; // bytes 2 to 4 of the node address: (node >> 16) & 0xFFFFFF
};

inline int32_t signExtended13(uint32_t field)
{
    return int32_t(field << 19) >> 19;
}

inline PanelDescriptor decodedDescriptor(const uint32_t words[4])
{
    PanelDescriptor d;
    d.width = words[0] >> 20 & 0x3FF;
    d.height = words[0] >> 10 & 0x3FF;
    d.quarterTurns = words[0] >> 8 & 3;
    d.followed = (words[0] & 0x80) != 0;
    d.x = signExtended13(words[1] >> 11 & 0x1FFF) + 2048;
    d.y = signExtended13((words[1] & 0x7FF) << 2 | words[0] >> 30) + 2048;
    d.red = words[2] >> 16 & 0xFFF;
    d.green = words[2] >> 4 & 0xFFF;
    d.blue = (words[2] & 0xF) << 8 | words[1] >> 24;
    d.port = words[2] >> 28 | (words[3] & 0xFF) << 4;
    d.card = (words[3] >> 24) << 16 | (words[3] >> 16 & 0xFF) << 8 | (words[3] >> 8 & 0xFF);
    return d;
}

// The descriptor tables transferred so far.
inline int descriptorTransfers(Simulation::Board &board)
{
    int count = 0;
    for (const Simulation::BoardEvent &event : board.log().events())
        count += event.kind == Simulation::BoardEvent::Kind::DmaToDevice &&
            event.address == Hardware::FpgaNetwork::DescriptorDeviceAddress;
    return count;
}

// The descriptors of the last table transfer, in table order; none before the first.
inline std::vector<PanelDescriptor> transferredDescriptors(Simulation::Board &board)
{
    size_t length = 0;
    for (const Simulation::BoardEvent &event : board.log().events())
        if (event.kind == Simulation::BoardEvent::Kind::DmaToDevice &&
            event.address == Hardware::FpgaNetwork::DescriptorDeviceAddress)
            length = event.value;
    const std::vector<uint8_t> bytes = board.dma().bytes(Hardware::FpgaNetwork::DescriptorDeviceAddress, length);
    std::vector<PanelDescriptor> descriptors;
    for (size_t at = 0; at + Hardware::FpgaNetwork::DescriptorBytes <= bytes.size();
         at += Hardware::FpgaNetwork::DescriptorBytes) {
        uint32_t words[4];
        for (size_t i = 0; i < 4; ++i)
            words[i] = qFromLittleEndian<uint32_t>(bytes.data() + at + 4 * i);
        descriptors.push_back(decodedDescriptor(words));
    }
    return descriptors;
}
