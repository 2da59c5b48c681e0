#pragma once
// The panel-output scheduler's two tables in the FPGA's DMA space, decoded as the scheduler reads
// them: the panel descriptors at 0x1_0000_0000 (up to 32,768 bytes, four little-endian 32-bit
// words per fixture) and the output table at 0x1_0000_8000 (40 entries of two words, 320 bytes).
// Transfers into either table are staged; the scheduler's control window tells the decoder of
// each write to its register 0x7C (announced): 1 makes the staged tables the scheduler's, with as
// many descriptors as the transfer since the previous announcement held; 0 leaves the scheduler
// without tables (no descriptors, every output empty).
//
// Descriptor words: word 0 bits 31-30 the low two bits of y - 2048, 29-20 width, 19-10 height,
// 9-8 quarter turns, 7 another descriptor of the same receiver card follows, 6 the firmware flag,
// 5-0 zero; word 1 bits 31-24 blue bits 7-0, 23-11 x - 2048 (13-bit two's complement), 10-0 bits
// 12-2 of y - 2048; word 2 bits 31-28 port identifier bits 3-0, 27-16 red, 15-4 green, 3-0 blue
// bits 11-8; word 3 the receiver card's MAC bytes 3, 4 and 5 in bits 31-8, port identifier bits
// 11-4 in 7-0. Output entry: word 0 bits 31-24 the start index bits 7-0, 23-0 the output's pixels;
// word 1 bits 31-3 the pace (kept as written, shifted left by 3), 2-0 the start index bits 10-8.
//
// The decoder checks what the scheduler would trip over and lists it in Tables::problems: bits
// 5-0 of word 0 set, start indices that fall or pass the descriptor count, an output whose pixel
// count is not the sum of its descriptors', a follow bit on a descriptor that no descriptor of the
// same card and output follows, or a clear one where one does.
//
// Threads: any thread may call. The listener runs on the thread of the announcement, without the
// decoder's lock.

#include "hardware_simulation/DmaDecoder.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace Simulation {

class PanelDescriptorDecoder : public DmaDecoder
{
public:
    static constexpr uint64_t Base = 0x100000000ull;
    static constexpr uint64_t DescriptorTableBytes = 32768;
    static constexpr uint64_t OutputTableOffset = 0x8000;
    static constexpr uint64_t OutputTableBytes = 320;
    static constexpr uint64_t Bytes = OutputTableOffset + OutputTableBytes;
    static constexpr size_t DescriptorBytes = 16;
    static constexpr int Outputs = 40;

    struct Descriptor
    {
        int output = -1; // from the output table
        uint32_t width = 0;
        uint32_t height = 0;
        uint32_t quarterTurns = 0;
        bool followed = false; // another descriptor of the same card follows
        bool firmwareFlag = false;
        int32_t x = 0; // on the input raster, relative to its top-left corner
        int32_t y = 0;
        uint32_t red = 0; // 0-2048, 2048 unity
        uint32_t green = 0;
        uint32_t blue = 0;
        uint32_t port = 0; // the 12-bit port identifier
        uint32_t card = 0; // MAC bytes 3, 4 and 5: (node address >> 16) & 0xFFFFFF
        uint32_t reservedBits = 0; // bits 5-0 of word 0
    };
    struct Output
    {
        uint32_t start = 0;
        uint32_t pixels = 0;
        uint32_t pace = 0; // as written: the fixed-point pace shifted left by 3
    };
    struct Tables
    {
        int announcements = 0; // writes to 0x7C so far, these tables' included
        std::vector<Descriptor> descriptors;
        std::array<Output, Outputs> outputs{};
        std::vector<std::string> problems;
    };

    static Descriptor decodedDescriptor(const uint32_t words[4]);
    static Output decodedOutput(const uint32_t words[2]);

    void written(uint64_t offset, const uint8_t *data, size_t length) override;
    // A write of 1 (transferred) or 0 (none) to the control window's 0x7C.
    void announced(bool transferred);

    // The scheduler's current tables.
    Tables tables() const;
    int announcements() const;
    // Waits until more than `seen` announcements were made; false after the time.
    bool waitForAnnouncement(int seen, std::chrono::milliseconds timeout) const;
    // Called with the new tables after every announcement; an empty function removes it.
    void setListener(std::function<void(const Tables &)> listener);

private:
    mutable std::mutex m_lock;
    mutable std::condition_variable m_announced;
    std::array<uint8_t, Bytes> m_staged{};
    size_t m_stagedDescriptorBytes = 0; // the end of what was written since the last announcement
    Tables m_tables;
    std::function<void(const Tables &)> m_listener;
};

// One line per table entry, for a test to read back: "tables <announcements> fixtures <count>
// problems <count>", then per descriptor "descriptor <output> <card, six hex digits> <x> <y>
// <width> <height> <quarter turns> <port, hex>", then each problem as "problem <text>".
std::string describedTables(const PanelDescriptorDecoder::Tables &tables);

} // namespace Simulation
