#pragma once
// Walks the frames of a processor comms byte stream as they arrive, without decoding their
// payloads, as a raw copy's reader takes its bytes: a client of the benchmarks that sees what the
// unit sent at the wire's pace. Each whole frame's type and payload go to the visitor.

#include "comm/PacketFrame.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

class FrameWalk
{
public:
    // visit(type, payload, payload length) for every frame the bytes complete; false once the
    // stream is out of step (no magic where a frame starts).
    template<class Visit> bool take(const char *data, size_t length, Visit &&visit)
    {
        m_pending.append(data, int(length));
        int at = 0;
        bool inStep = true;
        while (m_pending.size() - at >= Comm::PacketFrame::HeaderBytes) {
            const auto *header = reinterpret_cast<const uint8_t *>(m_pending.constData() + at);
            if (!Comm::PacketFrame::hasMagic(header)) {
                inStep = false;
                break;
            }
            const int payload = Comm::PacketFrame::payloadLength(header);
            if (m_pending.size() - at < Comm::PacketFrame::HeaderBytes + payload)
                break;
            visit(Comm::PacketFrame::type(header), header + Comm::PacketFrame::HeaderBytes, payload);
            at += Comm::PacketFrame::HeaderBytes + payload;
        }
        m_pending.remove(0, at);
        return inStep;
    }

private:
    QByteArray m_pending;
};
