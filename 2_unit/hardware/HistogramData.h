#pragma once
// One histogram of a video input as the FPGA writes it: 4,096 bytes of bins followed by a 16-byte
// trailer, 4,112 bytes in all (the packet layer sends the two pieces apart). Held by a shared
// pointer and passed on by the engine and the packet layer; a plain value, any thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

struct HistogramData
{
    static constexpr size_t BinBytes = 4096;
    static constexpr size_t TrailerBytes = 16;
    static constexpr size_t Size = BinBytes + TrailerBytes;

    // A copy of a pushed buffer of Size bytes; a buffer of any other size, or none, gives an
    // all-zero record.
    static std::shared_ptr<HistogramData> fromBuffer(const void *buffer, size_t length)
    {
        auto data = std::make_shared<HistogramData>();
        if (buffer && length == Size)
            std::memcpy(data->bytes.data(), buffer, Size);
        return data;
    }

    uint8_t *bins() { return bytes.data(); }
    const uint8_t *bins() const { return bytes.data(); }
    uint8_t *trailer() { return bytes.data() + BinBytes; }
    const uint8_t *trailer() const { return bytes.data() + BinBytes; }

    std::array<uint8_t, Size> bytes{};
};

using HistogramDataPtr = std::shared_ptr<HistogramData>;
