// Target of processor redundancy: the status frames a partner unit broadcasts, and the protocol
// they drive, on one clock that the input advances.

#include "FuzzTarget.h"

#include "appengine/redundancy/RedundancyProtocol.h"
#include "appengine/redundancy/RedundancyStatusFrame.h"
#include "zentavo_objects/FailoverProperties.h"

#include <cstring>

namespace fuzz {
namespace {

using namespace Redundancy;

class DroppedOutputs : public Protocol::Outputs
{
public:
    void sendFrame(const StatusFrame &frame) override
    {
        // What the unit sends reads back as itself at its partner.
        const auto bytes = encodeStatusFrame(frame);
        const std::optional<StatusFrame> back = decodeStatusFrame(bytes.data(), unsigned(bytes.size()));
        if (!back || !(*back == frame))
            fail("a status frame the unit sends does not read back as itself");
    }
    void postNotification(const NotificationPayload &) override { }
    void logWarning(const QString &) override { }
};

// Each step is one byte of operations and one frame's 76 bytes: bit 0 a tick, bit 1 a failover
// request, bit 2 the input's lock, bits 3 to 7 the time passed (in 100 ms steps) before the step.
constexpr size_t StepBytes = 1 + FrameLength;

// ---- failover-frames: the first byte sets the unit's role and modes, then the steps.

void runFailoverFrames(const uint8_t *data, size_t size)
{
    if (size == 0)
        return;
    FailoverProperties properties;
    properties.enabled = true;
    properties.role = data[0] & 1 ? FailoverRole::Backup : FailoverRole::Primary;
    properties.setMode(FailoverMode::OnPartnerFail, data[0] & 2);
    properties.setMode(FailoverMode::OnPartnerVideoFail, data[0] & 4);
    properties.setMode(FailoverMode::PreferPrimary, data[0] & 8);
    DroppedOutputs outputs;
    Protocol protocol(QStringLiteral("OWN-SERIAL"), outputs);
    int64_t nowMs = 0;
    protocol.start(properties, 0x3, true, nowMs);
    for (size_t at = 1; at + StepBytes <= size; at += StepBytes) {
        const uint8_t ops = data[at];
        nowMs += int64_t(ops >> 3) * 100;
        protocol.setInputLocked(!(ops & 4), nowMs);
        const std::optional<StatusFrame> frame = decodeStatusFrame(data + at + 1, FrameLength);
        if (frame) {
            // Encoded again, a frame reads back with the same numbers and flags, and from then on
            // as itself: its texts may come back shorter (a text may fill all 32 bytes of its
            // field, the writer ends each with a zero byte within them; bytes that are no text
            // in the local encoding come back as replacement characters).
            const auto bytes = encodeStatusFrame(*frame);
            const std::optional<StatusFrame> again = decodeStatusFrame(bytes.data(), unsigned(bytes.size()));
            if (!again)
                fail("a decoded status frame does not read back from its encoding");
            StatusFrame numbers = *frame;
            numbers.serial = again->serial;
            numbers.name = again->name;
            if (!(*again == numbers) || encodeStatusFrame(*again) != bytes)
                fail("a decoded status frame does not read back from its encoding");
            if (frame->serial != protocol.ownSerial())
                protocol.handleFrame(*frame, nowMs);
        }
        if (ops & 2)
            protocol.requestFailover(nowMs);
        if (ops & 1)
            protocol.tick(nowMs);
        protocol.takePendingPublication();
    }
}

std::vector<NamedInput> failoverFrameSeeds()
{
    StatusFrame partner;
    partner.fsn = 2;
    partner.mode = SenderMode::Backup;
    partner.serial = QStringLiteral("PARTNER-7");
    partner.name = QStringLiteral("Stage right");
    QByteArray steps;
    for (int i = 0; i < 4; ++i) {
        partner.fsn = uint16_t(partner.fsn + 2);
        partner.active = i == 3;
        partner.failoverRequest = i == 2;
        partner.inputLostMs = i == 1 ? 1500 : 0;
        const auto bytes = encodeStatusFrame(partner);
        steps += char((5 << 3) | 1);
        steps += QByteArray(reinterpret_cast<const char *>(bytes.data()), int(bytes.size()));
    }
    return {
        {QStringLiteral("primary"), char(0x0E) + steps},
        {QStringLiteral("backup"), char(0x07) + steps},
    };
}

} // namespace

std::vector<Target> redundancyTargets()
{
    return {
        {"failover-frames", runFailoverFrames, failoverFrameSeeds, nullptr},
    };
}

} // namespace fuzz
