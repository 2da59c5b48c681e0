/*
 * Translates between raw Art-Net bytes and plain values, one byte at a time at fixed offsets, so
 * host byte order and struct padding play no part. parse checks the identifier, then the OpCode,
 * then that packet's own minimum size, and sets kind only once the checks have passed, so a
 * rejected datagram comes back as Ignored. The writers share the header and 16-bit helpers, rely
 * on the caller's buffer being large enough and return the length to send.
 */
#include "artnet/ArtNetPacket.h"

#include <cstring>

namespace artnet {
namespace {

constexpr uint8_t Id[8] = {'A', 'r', 't', '-', 'N', 'e', 't', 0};
constexpr uint16_t ProtocolVersion = 14;
constexpr size_t PollReplyReadSize = 194; // through SwOut[3]

// The OpCode goes low byte first, unlike the fields of writeBig16: OpDmx 0x5000 becomes 00 50.
void writeHeader(uint16_t opCode, uint8_t *out)
{
    std::memcpy(out, Id, sizeof Id);
    out[8] = uint8_t(opCode & 0xFF);
    out[9] = uint8_t(opCode >> 8);
}

void writeBig16(uint16_t value, uint8_t *out)
{
    out[0] = uint8_t(value >> 8);
    out[1] = uint8_t(value & 0xFF);
}

} // namespace

Received parse(const uint8_t *datagram, size_t size)
{
    Received received;
    // The size test must come first: it keeps the identifier compare and the OpCode bytes 8 and 9
    // inside the datagram.
    if (size <= 10 || std::memcmp(datagram, Id, sizeof Id) != 0)
        return received;
    const uint16_t opCode = uint16_t(datagram[8] | (datagram[9] << 8));
    switch (opCode) {
    case OpDmx: {
        if (size < DmxHeaderSize)
            return received;
        const uint16_t portAddress = uint16_t(datagram[14] | (datagram[15] << 8));
        const uint32_t length = uint32_t((datagram[16] << 8) | datagram[17]);
        // The header check above keeps the subtraction from wrapping. A 22-byte datagram may claim
        // a Length of 4 but not 5; bytes beyond Length are ignored.
        if (portAddress > MaxPortAddress || length > MaxDmxLength || length > size - DmxHeaderSize)
            return received;
        received.kind = Received::Dmx;
        received.portAddress = portAddress;
        // Borrowed, not copied: valid only until the datagram's buffer is reused.
        received.data = datagram + DmxHeaderSize;
        received.length = length;
        return received;
    }
    case OpPoll:
        if (size < PollSize)
            return received;
        received.kind = Received::Poll;
        received.pollFlags = datagram[12];
        return received;
    case OpPollReply:
        if (size < PollReplyReadSize)
            return received;
        received.kind = Received::PollReply;
        received.replyAddress = (uint32_t(datagram[10]) << 24) | (uint32_t(datagram[11]) << 16) |
            (uint32_t(datagram[12]) << 8) | datagram[13];
        for (size_t k = 0; k < 4; ++k) {
            received.portTypes[k] = datagram[174 + k];
            received.swOut[k] = datagram[190 + k];
        }
        return received;
    default:
        return received;
    }
}

size_t writePoll(uint8_t *out)
{
    std::memset(out, 0, PollSize);
    writeHeader(OpPoll, out);
    writeBig16(ProtocolVersion, out + 10);
    return PollSize;
}

size_t writePollReply(const PollReplyFields &fields, uint8_t *out)
{
    // Whatever is not set below goes out as zero, including the terminators of both names.
    std::memset(out, 0, PollReplySize);
    writeHeader(OpPollReply, out);
    out[10] = uint8_t(fields.address >> 24);
    out[11] = uint8_t(fields.address >> 16);
    out[12] = uint8_t(fields.address >> 8);
    out[13] = uint8_t(fields.address);
    out[14] = uint8_t(Port & 0xFF);
    out[15] = uint8_t(Port >> 8);
    writeBig16(fields.firmwareVersion, out + 16);
    writeBig16(fields.oemCode, out + 20);
    out[18] = fields.netSwitch;
    out[19] = fields.subSwitch;
    out[24] = uint8_t(fields.estaCode & 0xFF);
    out[25] = uint8_t(fields.estaCode >> 8);
    // At most 17 characters, so the 18-byte field at 26 keeps a final zero.
    const size_t nameLength = strnlen(fields.shortName, 17);
    std::memcpy(out + 26, fields.shortName, nameLength);
    std::memcpy(out + 44, fields.shortName, nameLength);
    writeBig16(fields.numPorts, out + 172);
    // Four entries are reserved for each field; the last two stay zero.
    for (size_t k = 0; k < 2; ++k) {
        out[174 + k] = fields.portTypes[k];
        out[178 + k] = fields.goodInput[k];
        out[182 + k] = fields.goodOutput[k];
        out[190 + k] = fields.swOut[k];
    }
    out[200] = fields.style;
    std::memcpy(out + 201, fields.mac.data(), fields.mac.size());
    return PollReplySize;
}

size_t writeDmx(uint8_t sequence, uint16_t portAddress, const uint8_t *data, size_t length, uint8_t *out)
{
    // Bounds the datagram to 18 + 512 = 530 bytes.
    if (length > MaxDmxLength)
        length = MaxDmxLength;
    writeHeader(OpDmx, out);
    writeBig16(ProtocolVersion, out + 10);
    out[12] = sequence;
    out[13] = 0;
    out[14] = uint8_t(portAddress & 0xFF);
    out[15] = uint8_t(portAddress >> 8);
    writeBig16(uint16_t(length), out + 16);
    // With no data the pointer may be null, which memcpy does not allow even for zero bytes.
    if (length > 0)
        std::memcpy(out + DmxHeaderSize, data, length);
    return DmxHeaderSize + length;
}

} // namespace artnet
