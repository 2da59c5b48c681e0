/*
 * Keeps a USB link to the coprocessor alive on its own thread and lets other threads exchange
 * packets over it. The comms thread scans, opens and reads, then passes each valid packet to the
 * handler registered for its command. Replies are matched by sequence id to callers blocked in
 * request, while unsolicited packets go to the status and DMX callbacks. Handlers, pending
 * requests, the DMX frame and the write endpoint have separate locks, so a stalled write does not
 * hold up incoming packets. Start the thread before waiting for a connection or sending requests.
 */
#include "hardware/CoprocessorLink.h"

#include "hardware/CoprocessorTransport.h"
#include "hardware/UnitSeams.h"
#include "os/threads/Thread.h"
#include "vortan_core/Log.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace Hardware {

namespace P = CoprocessorProtocol;
namespace Command = CoprocessorProtocol::Command;

// A caller waiting for its reply. It is shared between the caller and the pending list, and the
// reply fields are guarded by m_requestLock.
struct CoprocessorLink::Request
{
    uint8_t sequenceId = 0;
    bool replied = false;
    PacketPtr reply;
};

CoprocessorLink::CoprocessorLink(CoprocessorTransport *transport) : m_transport(transport) { }

// The thread works on this object, so it has to be joined before the members go away.
CoprocessorLink::~CoprocessorLink()
{
    stopCommsThread();
}

CoprocessorTransport &CoprocessorLink::transport() const
{
    return m_transport ? *m_transport : coprocessorTransport();
}

// Also serves as a restart. Handlers are registered before the thread exists, so the first packet
// already finds them; this replaces handlers set earlier for the same commands, and the DMX
// callback.
void CoprocessorLink::startCommsThread()
{
    stopCommsThread();
    registerHandlers();
    m_stopRequested = false;
    m_exited = false;
    m_running = true;
    m_thread = std::make_unique<Thread>();
    m_thread->start(&CoprocessorLink::commsThreadEntry, this, "Trevok comms thread", 3);
}

void CoprocessorLink::stopCommsThread()
{
    // The exchange lets one caller do the shutdown; a repeated stop, or one without a start,
    // returns here.
    if (!m_running.exchange(false))
        return;
    {
        // Setting the flag under the waiters' lock prevents a lost wake-up between their check of
        // the condition and their sleep.
        std::lock_guard<std::mutex> lock(m_stateLock);
        m_stopRequested = true;
    }
    m_wake.notify_all();
    m_connected = false;
    // Closing ends the pending read, so the thread sees the stop at once.
    transport().close();
    m_thread->join();
    m_thread.reset();
}

void CoprocessorLink::commsThreadEntry(void *self)
{
    static_cast<CoprocessorLink *>(self)->scanAndRead();
}

// Sorts commands into three routes: answers to request, unsolicited status and DMX packets, and
// configuration progress. A command left out here is reported as unhandled until someone sets a
// handler for it.
void CoprocessorLink::registerHandlers()
{
    const PacketHandler reply = [this](const PacketPtr &packet, uint16_t) { matchReply(packet); };
    const PacketHandler unsolicited = [this](const PacketPtr &packet, uint16_t command) {
        onUnsolicitedPacket(packet, command);
    };
    for (uint16_t command : {Command::Reply, Command::ErrorReply, Command::I2cReply, Command::TemperaturesReply,
                             Command::BoardRevisionReply, Command::ResetReasonReply, Command::DipSwitchesReply,
                             Command::LedsReply, Command::EepromWriteReply, Command::SwdDataReply})
        setPacketHandler(command, reply);
    for (uint16_t command : {Command::Status, Command::DmxFirstPiece, Command::DmxContinuation})
        setPacketHandler(command, unsolicited);
    setDmxCallback(
        [this](const uint8_t *payload, int length, uint16_t command) { assembleDmxFrame(payload, length, command); });
    setPacketHandler(Command::FpgaConfigProgress,
                     [this](const PacketPtr &packet, uint16_t) { onConfigProgress(packet); });
}

// Returns at once when the link is already up and false when the time runs out. A stop also wakes
// the waiter, but the condition is then tested again and the wait goes on.
bool CoprocessorLink::waitForConnection(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_stateLock);
    return m_wake.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return isConnected(); });
}

// Serves as the pause between scans that a stop can cut short.
bool CoprocessorLink::waitForStop(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_stateLock);
    return m_wake.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_stopRequested.load(); });
}

// Body of the comms thread: while disconnected it scans and opens, while connected it reads. A
// read error only drops the connection, so the next pass scans again without a pause.
void CoprocessorLink::scanAndRead()
{
    CoprocessorTransport &usb = transport();
    m_connected = false;
    usb.openRegistry();
    auto buffer = std::make_shared<Trevok_USB_Packet>();
    while (!m_stopRequested) {
        if (!m_connected) {
            debugPrintf("Scanning for trevoks\n");
            if (usb.scan() <= 0) {
                debugPrintf("No Trevoks found\n");
            } else if (usb.open(CoprocessorTransport::ConfigurationValue)) {
                {
                    std::lock_guard<std::mutex> lock(m_stateLock);
                    m_connected = true;
                }
                // Whoever waits for the link goes on at once, not at its next poll.
                m_wake.notify_all();
                continue;
            } else {
                debugPrintf("failed to open Trevok\n");
            }
            waitForStop(RescanIntervalMs);
            continue;
        }
        const int count = usb.bulkRead(CoprocessorTransport::InEndpoint, buffer->data.data(), int(buffer->data.size()),
                                       ReadTimeoutMs);
        // A count of 0 is neither data nor an error; the loop just goes round and looks at the
        // stop flag again.
        if (count > 0) {
            buffer->length = count;
            process_packet(buffer);
            // Whoever kept the packet (a waiting request, a handler) keeps it; read into a new one.
            buffer = std::make_shared<Trevok_USB_Packet>();
        } else if (count < 0 && !m_stopRequested) {
            debugPrintf("read error %d, disconnecting\n", count);
            m_connected = false;
            usb.close();
        }
    }
    // stopCommsThread clears the flag before it closes the transport, so a flag still set here
    // means that the device was opened after that, or that no stop closed it.
    if (m_connected.exchange(false))
        usb.close();
    usb.closeRegistry();
    m_exited = true;
}

// Commands outside the table are ignored. An empty handler removes the present one.
void CoprocessorLink::setPacketHandler(int command, PacketHandler handler)
{
    if (command < 0 || command > P::HighestCommand)
        return;
    std::lock_guard<std::mutex> lock(m_handlerLock);
    m_handlers[size_t(command)] = std::move(handler);
}

void CoprocessorLink::setStatusCallback(StatusCallback callback)
{
    std::lock_guard<std::mutex> lock(m_handlerLock);
    m_statusCallback = std::move(callback);
}

void CoprocessorLink::setDmxCallback(DmxCallback callback)
{
    std::lock_guard<std::mutex> lock(m_handlerLock);
    m_dmxCallback = std::move(callback);
}

bool CoprocessorLink::process_packet(const PacketPtr &packet)
{
    // The length is checked first because the header fields are read next. The upper bound also
    // rejects a count beyond the largest packet.
    if (!packet || packet->length < P::HeaderBytes || packet->length > P::MaxPacketBytes) {
        std::puts("process_packet: data invalid");
        std::fflush(stdout);
        return false;
    }
    const uint8_t *bytes = packet->data.data();
    const uint32_t magic =
        uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    // The length in the header must equal the number of bytes received, so a cut-off packet or two
    // packets in one read are refused.
    const int headerLength = bytes[P::LengthOffset] | bytes[P::LengthOffset + 1] << 8;
    const uint16_t command = packet->command();
    if (magic != P::PacketMagic || headerLength != packet->length || command > P::HighestCommand) {
        std::puts("Failed to parse header");
        std::fflush(stdout);
        return false;
    }
    PacketHandler handler;
    {
        // The handler is copied and called without the lock, so it may set handlers itself. A
        // handler replaced meanwhile can still run once more.
        std::lock_guard<std::mutex> lock(m_handlerLock);
        handler = m_handlers[command];
    }
    if (!handler) {
        std::printf("Received unhandled trevok comms packet. cmd %04X\n", unsigned(command));
        std::fflush(stdout);
        return false;
    }
    handler(packet, command);
    return true;
}

// Runs on the comms thread as the handler of the reply commands. It gives the packet to the first
// pending request with the same sequence id, so requests in flight at the same time need different
// ids.
void CoprocessorLink::matchReply(const PacketPtr &packet)
{
    if (packet->sequenceId() == P::NotAReply) {
        debugPrintf("Got pkt with seqId: NOT_A_REPLY, dropping\n");
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_requestLock);
        auto found = std::find_if(m_pending.begin(), m_pending.end(), [&](const std::shared_ptr<Request> &request) {
            return request->sequenceId == packet->sequenceId();
        });
        // The caller has given up or never existed, so a late reply is dropped.
        if (found == m_pending.end())
            return;
        (*found)->reply = packet;
        (*found)->replied = true;
    }
    // The waiters share one condition variable, so all are woken and each checks its own request.
    m_replied.notify_all();
}

// Accepts just packets marked as no reply, the opposite of matchReply. The callbacks are copied
// first and run on the comms thread without the handler lock.
void CoprocessorLink::onUnsolicitedPacket(const PacketPtr &packet, uint16_t command)
{
    if (packet->sequenceId() != P::NotAReply) {
        debugPrintf("Received a normal packet in the interrupt USB callback\n");
        return;
    }
    StatusCallback status;
    DmxCallback dmx;
    {
        std::lock_guard<std::mutex> lock(m_handlerLock);
        status = m_statusCallback;
        dmx = m_dmxCallback;
    }
    if (command == Command::Status) {
        if (status)
            status(packet->payload(), packet->payloadLength());
    } else if (dmx) {
        dmx(packet->payload(), packet->payloadLength(), command);
    }
}

// Puts a DMX frame together from one or two pieces. The piece header holds the frame length, the
// piece's byte count and the frame id, with the 16-bit values low byte first.
void CoprocessorLink::assembleDmxFrame(const uint8_t *payload, int length, uint16_t command)
{
    if (length < P::DmxPieceHeaderBytes)
        return;
    const int frameLength = payload[0] | payload[1] << 8;
    const int count = payload[2] | payload[3] << 8;
    const uint8_t frameId = payload[4];
    // A piece must carry the bytes it counts, end within the frame and not start before it.
    if (count == 0 || count > length - P::DmxPieceHeaderBytes || frameLength > P::DmxFrameBytes || count > frameLength)
        return;
    const uint8_t *data = payload + P::DmxPieceHeaderBytes;
    std::lock_guard<std::mutex> lock(m_dmxLock);
    if (command == Command::DmxFirstPiece) {
        // The id is kept even when this piece completes the frame, so that a continuation can
        // still be recognised.
        m_dmxFrameId = frameId;
        std::memcpy(m_dmxFrame.data(), data, size_t(count));
        // A first piece that holds its whole frame length completes the frame; a frame beyond one
        // packet (more than 498 bytes) has the same mark, so its continuation may still extend it.
        if (frameLength == count) {
            m_dmxFrameLength = uint16_t(frameLength);
            m_dmxFrameReady = true;
        }
    } else if (command == Command::DmxContinuation && m_dmxFrameId != P::NotAReply && frameId == m_dmxFrameId) {
        // A continuation fills the end of the frame: 12 bytes of a 510-byte frame go to offset
        // 498.
        std::memcpy(m_dmxFrame.data() + (frameLength - count), data, size_t(count));
        m_dmxFrameLength = uint16_t(frameLength);
        // Closes the frame, so a repeated continuation no longer matches.
        m_dmxFrameId = P::NotAReply;
        m_dmxFrameReady = true;
    }
}

// Passes each completed frame on at most once, without its first byte, the DMX start code. The
// consumer runs under m_dmxLock: it must not call this method again, should be quick because the
// comms thread may be waiting, and must copy what it wants to keep.
void CoprocessorLink::takeDmxInputFrame(const DmxConsumer &consumer)
{
    std::lock_guard<std::mutex> lock(m_dmxLock);
    if (!m_dmxFrameReady)
        return;
    if (consumer)
        consumer(m_dmxFrame.data() + 1, m_dmxFrameLength - 1);
    m_dmxFrameReady = false;
}

int CoprocessorLink::writePacket(const uint8_t *bytes, int length, int timeoutMs)
{
    // The time-out bounds the wait behind another write as well as the transfer. The endpoint is
    // owned through a flag rather than a held mutex, so the transfer runs with no lock taken.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    {
        std::unique_lock<std::mutex> lock(m_writeLock);
        if (!m_writeFree.wait_until(lock, deadline, [this] { return !m_writing; }))
            return CoprocessorTransport::TimedOut;
        m_writing = true;
    }
    const auto leftMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // When waiting for the endpoint has used up the time, the transfer still gets 1 ms rather than
    // 0 or a negative value.
    const int written = transport().bulkWrite(CoprocessorTransport::OutEndpoint, bytes, length,
                                              int(std::max<int64_t>(leftMs.count(), 1)));
    {
        std::lock_guard<std::mutex> lock(m_writeLock);
        m_writing = false;
    }
    m_writeFree.notify_one();
    return written;
}

// Sends a packet and blocks until its reply arrives; an empty pointer means a failed write or a
// time-out. It must not be called from a packet handler, because the comms thread would then wait
// for a reply that only it can read.
CoprocessorLink::PacketPtr CoprocessorLink::request(const Trevok_USB_Packet &packet, uint32_t timeoutMs)
{
    auto pending = std::make_shared<Request>();
    pending->sequenceId = packet.sequenceId();
    {
        std::lock_guard<std::mutex> lock(m_requestLock);
        // Listed before the write, since the reply can arrive before writePacket returns.
        m_pending.push_back(pending);
    }
    const auto forget = [&] {
        std::lock_guard<std::mutex> lock(m_requestLock);
        m_pending.erase(std::remove(m_pending.begin(), m_pending.end(), pending), m_pending.end());
    };
    // The write has its own lock: reply matching must never wait for a write that stalls.
    const int timeout = int(std::min<uint32_t>(timeoutMs, uint32_t(INT32_MAX)));
    const int written = writePacket(packet.data.data(), packet.length, timeout);
    // A partial write counts as a failure as well as a negative result.
    if (written < packet.length) {
        forget();
        debugPrintf("send request failed with %d\n", written);
        return {};
    }
    // The reply gets a fresh time-out after the write, so the whole call can last about twice
    // timeoutMs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool replied = false;
    PacketPtr reply;
    {
        std::unique_lock<std::mutex> lock(m_requestLock);
        m_replied.wait_until(lock, deadline, [&] { return pending->replied; });
        // The result is taken and the entry removed under one lock, so a reply that comes just
        // after the deadline is either seen here or finds no request.
        replied = pending->replied;
        reply = pending->reply;
        m_pending.erase(std::remove(m_pending.begin(), m_pending.end(), pending), m_pending.end());
    }
    if (!replied) {
        debugPrintf("timed out\n");
        return {};
    }
    return reply;
}

// The shared link is created at the first call, and its destructor stops a thread that is still
// running at exit.
CoprocessorLink &coprocessorLink()
{
    static CoprocessorLink link;
    return link;
}

} // namespace Hardware
