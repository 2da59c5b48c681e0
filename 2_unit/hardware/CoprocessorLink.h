#pragma once
// The USB link to the coprocessor microcontroller (the "Trevok"): the comms thread that finds the
// device (1785:0108), opens it and reads its packets, the dispatch of each received packet to the
// handler of its command, the matching of replies to the requests waiting for them, the status and
// DMX packets the coprocessor sends on its own, and the requests of the application with the FPGA
// configuration download.
//
// Threads: requests may be made from any thread; the comms thread ("Trevok comms thread",
// priority 3) runs every handler, the download's progress handler included. Start and stop come
// from one controlling thread, never from the comms thread. Failures are a false, negative or
// empty result and one line on standard error; nothing throws.
//
// Locks (never two at once, and no USB transfer under any of them):
// - m_writeLock with m_writeFree guards m_writing, the ownership of endpoint 0x01 (requests and
//   download chunks); a writer waits for it no longer than its own write's time-out and writes
//   with the lock released;
// - m_requestLock guards the pending list; m_replied is notified on every matched reply;
// - m_handlerLock guards the handler table and the two callbacks (copied out before a call);
// - m_dmxLock guards the DMX frame state;
// - m_stateLock with m_wake guards the comms thread's waits and the download's finish;
// - m_versionLock guards the versions the firmware check kept.

#include "hardware/TrevokUsbPacket.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class Thread;

namespace Hardware {

class CoprocessorTransport;

// The coprocessor's answer to the version request (12 payload bytes).
struct version_reply
{
    uint16_t commsVersion = 0;
    uint8_t major = 0;
    uint8_t minor = 0;
    uint8_t build = 0; // bits 0-6 the build number, bit 7 a beta build
    uint8_t boardRevision = 0;
    uint32_t value = 0; // stored, not interpreted
};

// The temperature and fan record (15 bytes) as the coprocessor sends it; its caller reads it.
using CoprocessorTemperatures = std::array<uint8_t, 15>;

struct CoprocessorResetReason
{
    uint16_t reason = 0;
    uint8_t detail = 0;
};

class CoprocessorLink
{
public:
    using PacketPtr = std::shared_ptr<const Trevok_USB_Packet>;
    using PacketHandler = std::function<void(const PacketPtr &packet, uint16_t command)>;
    using StatusCallback = std::function<void(const uint8_t *payload, int length)>;
    using DmxCallback = std::function<void(const uint8_t *payload, int length, uint16_t command)>;
    // Slots of a DMX frame (after the start code) and their count, 0 to 512.
    using DmxConsumer = std::function<void(const uint8_t *dmxSlots, int count)>;

    static constexpr uint32_t RequestTimeoutMs = 1000; // what every caller passes
    static constexpr int ReadTimeoutMs = 10000;
    static constexpr int RescanIntervalMs = 1000;
    static constexpr int ChunkWriteTimeoutMs = 100;
    static constexpr int DownloadWindowChunks = 10;
    static constexpr int MaxEepromWriteBytes = 128;
    static constexpr uint16_t SettingsAddress = 0;
    static constexpr uint16_t UserEepromAddress = 8192;

    // transport null: the installed unit seam's, looked up at each use.
    explicit CoprocessorLink(CoprocessorTransport *transport = nullptr);
    ~CoprocessorLink();
    CoprocessorLink(const CoprocessorLink &) = delete;
    CoprocessorLink &operator=(const CoprocessorLink &) = delete;

    // Restarts a running comms thread; registers the link's own handlers first.
    void startCommsThread();
    void stopCommsThread();
    void shutdown() { stopCommsThread(); }
    bool isConnected() const { return m_running.load() && m_connected.load(); }
    // Waits up to timeoutMs for the comms thread to connect; whether it is connected.
    bool waitForConnection(int timeoutMs);

    // Writes the packet and waits for the reply carrying its sequence id; the timeout bounds the
    // write and the wait. Empty on a failed write or a time-out.
    PacketPtr request(const Trevok_USB_Packet &packet, uint32_t timeoutMs);

    // Commands 0 to 35; others are ignored. An empty handler removes one.
    void setPacketHandler(int command, PacketHandler handler);
    void setStatusCallback(StatusCallback callback);
    void setDmxCallback(DmxCallback callback);
    // Hands the last completed DMX frame to the consumer (under the DMX lock) once.
    void takeDmxInputFrame(const DmxConsumer &consumer);

    // Validates one received packet and calls its command's handler on the calling thread.
    bool process_packet(const PacketPtr &packet);

    // Requests (all fail at once, sending nothing, while not connected).
    bool requestVersion(version_reply &reply, uint32_t timeoutMs);
    bool requestTemperatures(CoprocessorTemperatures &record, uint32_t timeoutMs);
    bool requestBoardRevision(uint8_t &revision, uint32_t timeoutMs);
    bool requestResetReason(CoprocessorResetReason &record, uint32_t timeoutMs);
    bool requestDipSwitches(uint8_t &switches, uint32_t timeoutMs);
    bool setLeds(uint8_t onMask, uint8_t offMask, uint8_t group, uint32_t timeoutMs);
    bool writeEeprom(uint16_t address, const uint8_t *data, int length, uint16_t option, uint32_t timeoutMs);
    bool readEeprom(uint16_t address, uint8_t *buffer, int length, uint32_t timeoutMs);
    bool tickleWatchdog(uint16_t timeoutValueMs, uint32_t timeoutMs);
    bool resetBoard(uint32_t timeoutMs);
    // Bytes read, the negated status the coprocessor reported, or -1 on any other failure.
    int i2cTransfer(uint8_t bus, uint8_t address, int writeLength, const uint8_t *writeData, int readLength,
                    uint8_t *readBuffer, uint32_t timeoutMs);
    int i2cWrite(uint8_t bus, uint8_t address, int length, const uint8_t *data, uint32_t timeoutMs);
    // data holds at least four bytes, and receives (bitCount + 7) / 8 bytes read back.
    bool swdSpi(uint8_t bitCount, uint8_t *data, uint32_t timeoutMs);
    bool swdTurnaround(uint8_t first, uint8_t second, uint32_t timeoutMs);
    bool swdResetChip(uint8_t argument, uint32_t timeoutMs);

    // The EEPROM's manufacturing settings and user area, each with a 1000 ms timeout.
    bool readSettingsHeader(uint8_t *buffer); // 32 bytes
    bool readSettings(uint8_t *buffer); // 100 bytes
    bool readSettings2(uint8_t *buffer); // 124 bytes
    bool writeSettings(const uint8_t *data, uint16_t option); // 100 bytes
    bool writeSettings2(const uint8_t *data, uint16_t option); // 124 bytes
    bool writeUserEeprom(const uint8_t *data, int length);
    bool readUserEeprom(uint8_t *buffer, int length);

    // The start-up firmware check of both microcontrollers (FirmwareCheck.h) with the unit's
    // timing; true when both ended good. On the bring-up's thread, never the comms thread.
    bool checkFirmware(bool &coprocessorGood, bool &hdmiGood);
    // The comms protocol version of this program; the coprocessor must report the same.
    static constexpr int commsVersion() { return 3; }
    // What the check read last (for the crash client information): the coprocessor's major, minor
    // and build byte and its whole version reply; the HDMI microcontroller's major, minor and build
    // number and the board revision at the time. All 0 before the check ran.
    std::array<uint8_t, 3> firmwareVersion() const;
    std::array<uint8_t, 3> hdmiFirmwareVersion() const;
    version_reply lastVersionReply() const;
    uint8_t hdmiBoardRevision() const;
    void keepVersionReply(const version_reply &reply);
    void keepHdmiFirmwareVersion(uint8_t major, uint8_t minor, uint8_t build, uint8_t boardRevision);

    // Downloads an FPGA configuration image, paced by the coprocessor's progress packets; the
    // image must stay valid until the call returns. True when the coprocessor reported success
    // within timeoutMs. One download at a time.
    bool sendFpgaConfiguration(const uint8_t *image, uint32_t size, uint32_t timeoutMs);

private:
    struct Request;

    CoprocessorTransport &transport() const;
    int writePacket(const uint8_t *bytes, int length, int timeoutMs);
    bool waitForStop(int timeoutMs);
    static void commsThreadEntry(void *self);
    void scanAndRead();
    void registerHandlers();
    void matchReply(const PacketPtr &packet);
    void onUnsolicitedPacket(const PacketPtr &packet, uint16_t command);
    void assembleDmxFrame(const uint8_t *payload, int length, uint16_t command);
    void onConfigProgress(const PacketPtr &packet);
    // Ends the download on the caller's side; returns once no handler reads the image any more.
    void endDownload();
    void finishDownload(int status);
    // The reply's payload when it came and holds at least minimumBytes; else null (logged).
    // The caller keeps the reply alive while it reads the payload: a temporary is refused.
    const uint8_t *replyPayload(const PacketPtr &reply, int minimumBytes, bool acceptErrorReply,
                                const char *noReplyMessage, const char *name);
    const uint8_t *replyPayload(PacketPtr &&reply, int minimumBytes, bool acceptErrorReply, const char *noReplyMessage,
                                const char *name) = delete;
    PacketPtr sendRequest(uint16_t command, const uint8_t *payload, int payloadLength, uint32_t timeoutMs);

    CoprocessorTransport *m_transport;

    std::atomic<bool> m_running{false};
    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_exited{false};
    std::atomic<bool> m_connected{false};
    std::unique_ptr<Thread> m_thread;

    std::mutex m_writeLock;
    std::condition_variable m_writeFree;
    bool m_writing = false;

    std::mutex m_requestLock;
    std::condition_variable m_replied;
    std::vector<std::shared_ptr<Request>> m_pending;

    std::mutex m_handlerLock;
    std::array<PacketHandler, CoprocessorProtocol::HighestCommand + 1> m_handlers;
    StatusCallback m_statusCallback;
    DmxCallback m_dmxCallback;

    std::mutex m_dmxLock;
    std::array<uint8_t, CoprocessorProtocol::DmxFrameBytes> m_dmxFrame{};
    uint8_t m_dmxFrameId = CoprocessorProtocol::NotAReply;
    uint16_t m_dmxFrameLength = 0;
    bool m_dmxFrameReady = false;

    std::mutex m_stateLock;
    std::condition_variable m_wake;

    mutable std::mutex m_versionLock;
    version_reply m_versionReply;
    std::array<uint8_t, 3> m_hdmiVersion{};
    uint8_t m_hdmiBoardRevision = 0;

    // The download, shared by the caller's thread and the progress handler.
    std::atomic<bool> m_downloading{false};
    std::atomic<bool> m_downloadFinished{false};
    std::atomic<int> m_downloadStatus{0};
    // Guards the caller's image against the progress handler (see endDownload).
    std::mutex m_imageUse;
    std::atomic<const uint8_t *> m_image{nullptr};
    std::atomic<uint32_t> m_imageSize{0};
    std::atomic<uint32_t> m_chunkCount{0};
    std::atomic<uint32_t> m_lastChunkSent{0};
    std::atomic<uint32_t> m_windowEnd{0};
};

// The process-wide link, on the installed unit seams.
CoprocessorLink &coprocessorLink();

} // namespace Hardware
