/*
 * Converts the receiver microcode between its file form and a list of 16-bit words, and turns the
 * words into the register writes that load a chip. load reads a file and hands the bytes to
 * decode, which checks them before filling the words; loadTable then puts the fixed mode, start
 * and restart writes around those words. encode is the inverse of decode, so both must keep the
 * same layout and checksum span.
 */
#include "hardware/SdiRxMicrocode.h"

#include "os/util/Crc32.h"
#include "vortan_core/Log.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace Nerin::SdiRxMicrocode {

namespace {

void mcodePut16(std::vector<uint8_t> &bytes, uint16_t value)
{
    bytes.push_back(uint8_t(value));
    bytes.push_back(uint8_t(value >> 8));
}

uint16_t mcodeGet16(const uint8_t *bytes)
{
    return uint16_t(bytes[0] | bytes[1] << 8);
}

} // namespace

std::vector<uint8_t> encode(const std::vector<uint16_t> &words)
{
    std::vector<uint8_t> bytes(std::begin(Magic), std::end(Magic));
    mcodePut16(bytes, Version);
    mcodePut16(bytes, uint16_t(words.size()));
    for (uint16_t word : words)
        mcodePut16(bytes, word);
    // The sum covers the header and the words, so it is taken before its own four bytes are
    // appended, low half first.
    const uint32_t crc = crc32Update(bytes.data(), uint32_t(bytes.size()), 0);
    mcodePut16(bytes, uint16_t(crc));
    mcodePut16(bytes, uint16_t(crc >> 16));
    return bytes;
}

bool decode(const uint8_t *data, size_t size, std::vector<uint16_t> &words, std::string &error)
{
    // Checked first, so that the fixed offsets read below lie inside data: 8 + 2 * 1927 + 4 = 3866
    // bytes. A refusal leaves words untouched.
    if (size != FileBytes) {
        error = "size " + std::to_string(size) + " bytes, not " + std::to_string(FileBytes);
        return false;
    }
    if (std::memcmp(data, Magic, sizeof Magic) != 0) {
        error = "not an SDI receiver microcode file";
        return false;
    }
    if (mcodeGet16(data + 4) != Version) {
        error = "format version " + std::to_string(mcodeGet16(data + 4));
        return false;
    }
    if (mcodeGet16(data + 6) != WordCount) {
        error = std::to_string(mcodeGet16(data + 6)) + " words, not " + std::to_string(WordCount);
        return false;
    }
    const size_t crcOffset = FileBytes - 4;
    const uint32_t stored = uint32_t(mcodeGet16(data + crcOffset)) | uint32_t(mcodeGet16(data + crcOffset + 2)) << 16;
    if (crc32Update(data, uint32_t(crcOffset), 0) != stored) {
        error = "checksum mismatch";
        return false;
    }
    words.resize(WordCount);
    for (size_t i = 0; i < WordCount; ++i)
        words[i] = mcodeGet16(data + 8 + 2 * i);
    return true;
}

bool load(const std::string &path, std::vector<uint16_t> &words)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        debugPrintf("SDI receiver microcode %s cannot be opened\n", path.c_str());
        return false;
    }
    // One byte past the expected size is enough to tell a longer file apart.
    std::vector<uint8_t> bytes(FileBytes + 1);
    // A file of the right size is one byte shorter than the request, so the stream ends up in a
    // failed state; gcount, not that state, tells how much arrived.
    file.read(reinterpret_cast<char *>(bytes.data()), std::streamsize(bytes.size()));
    std::string error;
    if (!decode(bytes.data(), size_t(file.gcount()), words, error)) {
        debugPrintf("SDI receiver microcode %s refused: %s\n", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

std::vector<SdiRxEntry> loadTable(const std::vector<uint16_t> &words)
{
    std::vector<SdiRxEntry> table;
    table.reserve(LoadEntries);
    table.push_back({0x0059, 0x0501});
    table.push_back({0x0051, 0x0301});
    // Word i goes to FirstAddress + i, so the last of 1927 lands at 0x6480 + 1926 = 0x6C06. Fewer
    // words give a shorter table, and extra ones are dropped.
    for (size_t i = 0; i < words.size() && i < WordCount; ++i)
        table.push_back({uint16_t(FirstAddress + i), words[i]});
    table.push_back({0x000D, FirstAddress});
    table.push_back({0x0002, 0x0001});
    table.push_back({0x0002, 0x0000});
    table.push_back({0x0059, 0x0500});
    table.push_back({0x0051, 0x0300});
    return table;
}

} // namespace Nerin::SdiRxMicrocode
