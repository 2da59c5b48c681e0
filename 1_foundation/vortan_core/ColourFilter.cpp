/*
 * Reads a filter's samples one by one through a raw read that succeeds only when the full byte
 * count arrives.
 */
#include "vortan_core/ColourFilter.h"

#include <limits>

bool readFilter(std::istream &stream, const std::string &name, ColourFilter &out)
{
    out.name = name;
    for (int i = 0; i < SpectrumSampleCount; ++i) {
        double sample;
        if (!readRawBytes(stream, &sample, sizeof sample)) {
            // The inner loop carries on with the same i, so a record cut after 40 samples keeps 0
            // to 39 and has 40 to 100 marked unset by infinity.
            for (; i < SpectrumSampleCount; ++i)
                out.transmission[i] = std::numeric_limits<double>::infinity();
            return false;
        }
        out.transmission[i] = sample < 0 ? 0.0 : sample;
    }
    return true;
}

bool readRawBytes(std::istream &stream, void *buffer, size_t byteCount)
{
    stream.read(static_cast<char *>(buffer), std::streamsize(byteCount));
    return size_t(stream.gcount()) == byteCount;
}

bool readRaw8(std::istream &stream, uint8_t &value)
{
    return readRawBytes(stream, &value, sizeof value);
}

bool readRaw16(std::istream &stream, uint16_t &value)
{
    return readRawBytes(stream, &value, sizeof value);
}

bool readRaw32(std::istream &stream, uint32_t &value)
{
    return readRawBytes(stream, &value, sizeof value);
}
