#pragma once
// The microcode of the SDI receiver chips as the firmware image ships it: a file of its own,
// "/usr/local/zentavo/fpga/sdi_rx.mcode", checked whole before any word reaches a chip. Layout,
// little-endian:
//   0   4 bytes  "SRXM"
//   4   u16      format version, 1
//   6   u16      word count, 1927 (the chips' addresses 0x6480 to 0x6C06)
//   8   u16 x n  the words in address order
//   ... u32      CRC-32 (polynomial 0x04C11DB7, most significant bit first, from 0) of every byte
//                before it
// And the load table made from the words: the (address, value) pairs written to each chip, in
// order, around the microcode (halt, load address, restart).
//
// Threads: pure functions; any thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Nerin {

struct SdiRxEntry
{
    uint16_t address = 0;
    uint16_t value = 0;
};

namespace SdiRxMicrocode {

constexpr const char *UnitPath = "/usr/local/zentavo/fpga/sdi_rx.mcode";
constexpr char Magic[4] = {'S', 'R', 'X', 'M'};
constexpr uint16_t Version = 1;
constexpr uint16_t FirstAddress = 0x6480;
constexpr uint16_t WordCount = 1927; // up to 0x6C06
constexpr size_t FileBytes = 8 + 2 * WordCount + 4;
constexpr size_t LoadEntries = WordCount + 7;

// The file bytes of a set of WordCount words.
std::vector<uint8_t> encode(const std::vector<uint16_t> &words);
// The words of a file; false with the reason in error when the file is not a valid one.
bool decode(const uint8_t *data, size_t size, std::vector<uint16_t> &words, std::string &error);
// Reads and decodes the file at a host path; false after one log line naming the path and the
// reason.
bool load(const std::string &path, std::vector<uint16_t> &words);
// The LoadEntries pairs written to each chip: mode words, the microcode, its start address, a
// restart pulse, the mode words' run values.
std::vector<SdiRxEntry> loadTable(const std::vector<uint16_t> &words);

} // namespace SdiRxMicrocode

} // namespace Nerin
