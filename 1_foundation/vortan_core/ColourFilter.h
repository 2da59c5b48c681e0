#pragma once
// A colour filter: its transmission spectrum and its name, and the reader of filter records.
// A filter record is 101 doubles of 8 bytes in the host's byte order, the transmission at
// 380, 384, ... 780 nm.

#include "vortan_core/Spectrum.h"

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>

struct ColourFilter
{
    Spectrum transmission;
    std::string name;
};

// Stores the name, then reads one record; negative transmissions become 0. False when the stream
// ends or fails first: the samples not read are left unset.
bool readFilter(std::istream &stream, const std::string &name, ColourFilter &out);

// Raw reads into a buffer with no conversion; false when the stream could not supply every byte.
bool readRawBytes(std::istream &stream, void *buffer, size_t byteCount);
bool readRaw8(std::istream &stream, uint8_t &value);
bool readRaw16(std::istream &stream, uint16_t &value);
bool readRaw32(std::istream &stream, uint32_t &value);
