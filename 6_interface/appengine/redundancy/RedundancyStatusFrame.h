#pragma once
// The status frame that the two units of a redundant pair broadcast to each other every tick: the
// 76-byte payload of an Ethernet frame of type 0x8944 (the panel network's type; the raw socket
// adds the Ethernet header). Multi-byte numbers are big-endian.
//
//   0   1   1
//   1   1   0x49: version 4 (high nibble), message type 9 (low nibble)
//   2   2   frame length, 11 bits: 76
//   4   2   sender's failover sequence number (FSN)
//   6   1   flags: bits 0-1 the sender's mode (0 failover off, 1 Primary, 2 Backup), bit 2 failover
//           request, bit 3 sender is active, bit 4 always 1
//   7   1   0
//   8   4   milliseconds since the sender's current input lost its lock; 0 while locked
//  12  32   sender's serial number, local 8-bit encoding, at most 31 bytes, ended by a zero byte
//  44  32   sender's processor name, the same form
//
// FSNs are 16-bit sequence numbers that wrap; they compare in serial-number arithmetic (RFC 1982),
// which is the plain order whenever the two lie less than 32768 apart, as live partners' do.
// Pure values and functions; any thread.

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace Redundancy {

constexpr uint16_t EtherType = 0x8944;
constexpr unsigned FrameLength = 76;
constexpr unsigned TextFieldLength = 32;

enum class SenderMode : uint8_t { FailoverDisabled = 0, Primary = 1, Backup = 2 };

struct StatusFrame
{
    uint16_t fsn = 0;
    SenderMode mode = SenderMode::FailoverDisabled;
    bool failoverRequest = false;
    bool active = false;
    uint32_t inputLostMs = 0;
    QString serial;
    QString name;

    bool operator==(const StatusFrame &other) const;
};

std::array<uint8_t, FrameLength> encodeStatusFrame(const StatusFrame &frame);
// Empty for anything but a whole status frame: fewer than 76 bytes, fewer than its own length
// field, byte 0 not 1 or a message type other than 9 (the version is not checked). Each text is
// taken up to its first zero byte and never beyond its 32 bytes.
std::optional<StatusFrame> decodeStatusFrame(const uint8_t *payload, unsigned length);

// a after b in serial-number arithmetic: (a - b) mod 65536 in 1 to 32767.
bool fsnAfter(uint16_t a, uint16_t b);
// The smallest number after partnerFsn with the parity of ownFsn: partnerFsn + 1 when the
// parities differ, + 2 when they are equal, wrapping past 65535.
uint16_t nextControllingFsn(uint16_t ownFsn, uint16_t partnerFsn);

} // namespace Redundancy
