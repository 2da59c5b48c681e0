#pragma once
// The packet format of the coprocessor link over USB: one packet per bulk transfer, a 9-byte
// little-endian header (magic, total length, command, sequence id) and the payload. Shared by the
// link and the simulated coprocessor.

#include <cstdint>

namespace CoprocessorProtocol {

constexpr uint32_t PacketMagic = 0x1F9A7C72; // bytes 72 7C 9A 1F
constexpr int HeaderBytes = 9;
constexpr int MaxPacketBytes = 512;
constexpr int MaxPayloadBytes = MaxPacketBytes - HeaderBytes;
constexpr uint8_t NotAReply = 255; // sequence id of unsolicited packets
constexpr int HighestCommand = 35;

// Header field offsets.
constexpr int MagicOffset = 0;
constexpr int LengthOffset = 4;
constexpr int CommandOffset = 6;
constexpr int SequenceOffset = 8;

namespace Command {
// Replies (from the coprocessor); each carries the sequence id of the request it answers, and the
// link matches them by that id alone, whatever their code.
constexpr uint16_t Reply = 1;
constexpr uint16_t ErrorReply = 2;
constexpr uint16_t I2cReply = 7;
constexpr uint16_t TemperaturesReply = 11;
constexpr uint16_t BoardRevisionReply = 13;
constexpr uint16_t ResetReasonReply = 15;
constexpr uint16_t DipSwitchesReply = 17;
constexpr uint16_t LedsReply = 19;
constexpr uint16_t EepromWriteReply = 22;
constexpr uint16_t SwdDataReply = 33;
// Requests (to the coprocessor).
constexpr uint16_t FpgaConfigStart = 3;
constexpr uint16_t FpgaConfigData = 4;
constexpr uint16_t I2cTransfer = 6;
constexpr uint16_t Temperatures = 10;
constexpr uint16_t BoardRevision = 12;
constexpr uint16_t ResetReason = 14;
constexpr uint16_t DipSwitches = 16;
constexpr uint16_t SetLeds = 18;
constexpr uint16_t EepromWrite = 21;
constexpr uint16_t EepromRead = 23;
constexpr uint16_t WatchdogTickle = 25;
constexpr uint16_t ResetBoard = 27;
constexpr uint16_t Version = 31;
constexpr uint16_t SwdBitTransfer = 32;
constexpr uint16_t SwdTurnaround = 34;
constexpr uint16_t SwdResetChip = 35;
// Unsolicited (from the coprocessor, sequence id NotAReply), and the download's progress.
constexpr uint16_t FpgaConfigProgress = 5;
constexpr uint16_t Status = 20;
constexpr uint16_t DmxFirstPiece = 29;
constexpr uint16_t DmxContinuation = 30;
} // namespace Command

// Sizes of the download: image bytes per data chunk, and the largest image (65,534 chunks).
constexpr int FpgaConfigChunkBytes = 500;
constexpr uint32_t FpgaConfigMaxBytes = 32767000;

// Statuses of a download progress packet: acknowledgements up to a chunk, a request to resend
// after a chunk, and the finals that mean success.
namespace ConfigStatus {
constexpr uint8_t Acknowledged = 0;
constexpr uint8_t AcknowledgedToo = 1;
constexpr uint8_t Resend = 11;
constexpr uint8_t Done = 2;
constexpr uint8_t DoneToo = 9;
} // namespace ConfigStatus

// The DMX frame: start code and up to 512 slots; a piece's payload header is 5 bytes.
constexpr int DmxFrameBytes = 513;
constexpr int DmxPieceHeaderBytes = 5;

} // namespace CoprocessorProtocol
