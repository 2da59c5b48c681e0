// The requests of the application to the coprocessor, and the FPGA configuration download that the
// coprocessor paces with its progress packets.

#include "hardware/CoprocessorLink.h"

#include "hardware/CoprocessorTransport.h"
#include "vortan_core/Log.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace Hardware {

namespace P = CoprocessorProtocol;
namespace Command = CoprocessorProtocol::Command;

namespace {

// Writes byte by byte, low byte first, so the result depends on neither the host's byte order nor
// the alignment of the target: 1000 (0x03E8) is stored as E8 03.
void putLittleEndian16(uint8_t *at, uint16_t value)
{
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
}

// Low half first, each half low byte first: 0x01020304 becomes 04 03 02 01.
void putLittleEndian32(uint8_t *at, uint32_t value)
{
    putLittleEndian16(at, uint16_t(value));
    putLittleEndian16(at + 2, uint16_t(value >> 16));
}

// The bytes are widened to int before the shift, so the high byte is not lost: 10 27 reads as
// 0x2710, or 10000.
uint16_t littleEndian16At(const uint8_t *at)
{
    return uint16_t(at[0] | at[1] << 8);
}

} // namespace

// Blocks until the matching reply arrives or the time-out passes. An empty result covers a lost
// connection, a packet that could not be built, a failed write and a time-out alike; replyPayload
// then logs it. The requests test the connection themselves first, so they fail without a log line
// when it is already down; the test here catches a drop in between.
CoprocessorLink::PacketPtr CoprocessorLink::sendRequest(uint16_t command, const uint8_t *payload, int payloadLength,
                                                        uint32_t timeoutMs)
{
    if (!isConnected())
        return {};
    Trevok_USB_Packet packet;
    if (!buildCoprocessorPacket(packet, command, payload, payloadLength))
        return {};
    return request(packet, timeoutMs);
}

// Checks in order that a reply came, that it is not a refused error reply, and that it is long
// enough; longer replies pass. The result points into the reply's own packet. Requests that need
// only an answer pass a minimum of 0 and test the pointer, so payload() must not be null even for
// an empty payload.
const uint8_t *CoprocessorLink::replyPayload(const PacketPtr &reply, int minimumBytes, bool acceptErrorReply,
                                             const char *noReplyMessage, const char *name)
{
    if (!reply) {
        debugPrintf("%s", noReplyMessage);
        return nullptr;
    }
    // An error reply answers the request but carries none of its data.
    if (reply->command() == Command::ErrorReply && !acceptErrorReply) {
        debugPrintf("Received error reply to %s request\n", name);
        return nullptr;
    }
    if (reply->payloadLength() < minimumBytes) {
        debugPrintf("Received %d bytes in reply to %s request, expecting %d\n", reply->payloadLength(), name,
                    minimumBytes);
        return nullptr;
    }
    return reply->payload();
}

// Bytes 5 and 7 of the answer are skipped. The caller's record is written only after every check
// has passed, so a failure leaves it unchanged.
bool CoprocessorLink::requestVersion(version_reply &reply, uint32_t timeoutMs)
{
    if (!isConnected())
        return false;
    const PacketPtr answer = sendRequest(Command::Version, nullptr, 0, timeoutMs);
    const uint8_t *bytes = replyPayload(answer, 12, false, "Failed to receive version reply\n", "version");
    if (!bytes)
        return false;
    reply.commsVersion = littleEndian16At(bytes);
    reply.major = bytes[2];
    reply.minor = bytes[3];
    reply.build = bytes[4];
    reply.boardRevision = bytes[6];
    // Both halves are widened to 32 bits before the shift, which keeps a high half of 0x8000 or
    // more out of the sign bit of an int. Halves 0x5678 and 0x1234 give 0x12345678.
    reply.value = uint32_t(littleEndian16At(bytes + 8)) | uint32_t(littleEndian16At(bytes + 10)) << 16;
    return true;
}

// The minimum length follows the size of the array, so a change of the record type changes both
// the check and the copy.
bool CoprocessorLink::requestTemperatures(CoprocessorTemperatures &record, uint32_t timeoutMs)
{
    if (!isConnected())
        return false;
    const PacketPtr reply = sendRequest(Command::Temperatures, nullptr, 0, timeoutMs);
    const uint8_t *bytes =
        replyPayload(reply, int(record.size()), false, "Failed to receive temp and fan speed reply\n", "temperature");
    if (!bytes)
        return false;
    std::copy(bytes, bytes + record.size(), record.begin());
    return true;
}

bool CoprocessorLink::requestBoardRevision(uint8_t &revision, uint32_t timeoutMs)
{
    if (!isConnected())
        return false;
    const PacketPtr reply = sendRequest(Command::BoardRevision, nullptr, 0, timeoutMs);
    const uint8_t *bytes = replyPayload(reply, 1, false, "Failed to receive board rev reply\n", "board revision");
    if (!bytes)
        return false;
    revision = bytes[0];
    return true;
}

// The reason takes the first two bytes, low byte first, and the detail the third.
bool CoprocessorLink::requestResetReason(CoprocessorResetReason &record, uint32_t timeoutMs)
{
    if (!isConnected())
        return false;
    const PacketPtr reply = sendRequest(Command::ResetReason, nullptr, 0, timeoutMs);
    const uint8_t *bytes = replyPayload(reply, 3, false, "Failed to receive reset reason reply\n", "reset reason");
    if (!bytes)
        return false;
    record.reason = littleEndian16At(bytes);
    record.detail = bytes[2];
    return true;
}

bool CoprocessorLink::requestDipSwitches(uint8_t &switches, uint32_t timeoutMs)
{
    if (!isConnected())
        return false;
    const PacketPtr reply = sendRequest(Command::DipSwitches, nullptr, 0, timeoutMs);
    const uint8_t *bytes = replyPayload(reply, 1, false, "Failed to receive dip switch reply\n", "dip switch");
    if (!bytes)
        return false;
    switches = bytes[0];
    return true;
}

// Any reply other than an error reply counts as success; its payload is not looked at.
bool CoprocessorLink::setLeds(uint8_t onMask, uint8_t offMask, uint8_t group, uint32_t timeoutMs)
{
    if (!isConnected())
        return false;
    const uint8_t payload[] = {onMask, offMask, group};
    const PacketPtr reply = sendRequest(Command::SetLeds, payload, sizeof(payload), timeoutMs);
    return replyPayload(reply, 0, false, "Failed to receive LED set reply\n", "LED set") != nullptr;
}

// The payload is the address (2 bytes), the length (1), the option (2) and then the data. A length
// of 0 is allowed and sends the five header bytes alone. Success needs a status byte of 0 in the
// reply, not just a reply.
bool CoprocessorLink::writeEeprom(uint16_t address, const uint8_t *data, int length, uint16_t option,
                                  uint32_t timeoutMs)
{
    if (!isConnected() || length < 0 || length > MaxEepromWriteBytes || (length > 0 && !data))
        return false;
    uint8_t payload[5 + MaxEepromWriteBytes];
    putLittleEndian16(payload, address);
    payload[2] = uint8_t(length);
    putLittleEndian16(payload + 3, option);
    if (length > 0)
        std::memcpy(payload + 5, data, size_t(length));
    const PacketPtr reply = sendRequest(Command::EepromWrite, payload, 5 + length, timeoutMs);
    const uint8_t *bytes = replyPayload(reply, 1, false, "Failed to receive EEPROM write reply\n", "EEPROM write");
    return bytes && bytes[0] == 0;
}

// The reply holds a status byte and then the data, so a 32-byte read needs at least 33 payload
// bytes. The buffer is written only after the length and the status have been checked.
bool CoprocessorLink::readEeprom(uint16_t address, uint8_t *buffer, int length, uint32_t timeoutMs)
{
    if (!isConnected() || length < 0 || length > P::MaxPayloadBytes - 1 || (length > 0 && !buffer))
        return false;
    uint8_t payload[3];
    putLittleEndian16(payload, address);
    payload[2] = uint8_t(length);
    const PacketPtr reply = sendRequest(Command::EepromRead, payload, sizeof(payload), timeoutMs);
    const uint8_t *bytes =
        replyPayload(reply, 1 + length, false, "Failed to receive EEPROM read reply\n", "EEPROM read");
    if (!bytes)
        return false;
    // A failed read (status not 0) must never pass for the manufacturing record.
    if (bytes[0] != 0) {
        debugPrintf("EEPROM read failed with status %d\n", bytes[0]);
        return false;
    }
    if (length > 0)
        std::memcpy(buffer, bytes + 1, size_t(length));
    return true;
}

// timeoutValueMs travels to the coprocessor, while timeoutMs only bounds this request.
bool CoprocessorLink::tickleWatchdog(uint16_t timeoutValueMs, uint32_t timeoutMs)
{
    if (!isConnected())
        return false;
    uint8_t payload[2];
    putLittleEndian16(payload, timeoutValueMs);
    const PacketPtr reply = sendRequest(Command::WatchdogTickle, payload, sizeof(payload), timeoutMs);
    return replyPayload(reply, 0, false, "Failed to receive watchdog tickle reply\n", "watchdog tickle") != nullptr;
}

// True means that the request was answered, not that the board has finished restarting.
bool CoprocessorLink::resetBoard(uint32_t timeoutMs)
{
    if (!isConnected())
        return false;
    const PacketPtr reply = sendRequest(Command::ResetBoard, nullptr, 0, timeoutMs);
    return replyPayload(reply, 0, false, "Failed to receive kinetis reset reply\n", "kinetis reset") != nullptr;
}

// A successful transfer that reads nothing returns 0, so callers must test for a negative result,
// not for zero. A reported status of 1 also comes back as -1, the value of a local failure.
int CoprocessorLink::i2cTransfer(uint8_t bus, uint8_t address, int writeLength, const uint8_t *writeData,
                                 int readLength, uint8_t *readBuffer, uint32_t timeoutMs)
{
    if (!isConnected() || writeLength < 0 || readLength < 0 || readLength > 255 || (writeLength > 0 && !writeData))
        return -1;
    constexpr int headerBytes = 4;
    // Both lengths travel in one byte each, hence the limit of 255; with the 4 header bytes that
    // makes 259 at most, well within a packet.
    if (writeLength > 255 || headerBytes + writeLength > P::MaxPayloadBytes)
        return -1;
    uint8_t payload[P::MaxPayloadBytes];
    payload[0] = bus;
    payload[1] = address;
    payload[2] = uint8_t(writeLength);
    payload[3] = uint8_t(readLength);
    if (writeLength > 0)
        std::memcpy(payload + headerBytes, writeData, size_t(writeLength));
    const PacketPtr reply = sendRequest(Command::I2cTransfer, payload, headerBytes + writeLength, timeoutMs);
    // The status byte is the least an I2C reply holds (a total length of 10).
    const uint8_t *bytes = replyPayload(reply, 1, false, "  Failed to receive I2C reply\n", "I2C");
    if (!bytes)
        return -1;
    if (bytes[0] != 0)
        return -int(bytes[0]);
    // The total length less 9 header bytes and the status byte: a reply of 14 bytes carries 4
    // bytes read. The minimum of 1 payload byte checked above keeps this from going negative.
    const int received = reply->length - 10;
    if (received != readLength)
        debugPrintf("  I2C tfer received %d bytes, expecting %d\n", received, readLength);
    // The copy is held to what the caller asked for, so a longer reply cannot overrun its buffer.
    // A mismatch is only logged, and the received count is returned, so a caller that needs the
    // exact length must compare it.
    const int count = std::min(received, readLength);
    if (readBuffer && count > 0)
        std::memcpy(readBuffer, bytes + 1, size_t(count));
    return received;
}

// With no read part, a result that is not negative means the coprocessor reported status 0.
int CoprocessorLink::i2cWrite(uint8_t bus, uint8_t address, int length, const uint8_t *data, uint32_t timeoutMs)
{
    return i2cTransfer(bus, address, length, data, 0, nullptr, timeoutMs);
}

// Four data bytes are sent whatever the bit count, and the bits read back overwrite the same
// buffer. It must therefore hold both the four bytes and the rounded-up reply: 33 bits bring back
// 5 bytes.
bool CoprocessorLink::swdSpi(uint8_t bitCount, uint8_t *data, uint32_t timeoutMs)
{
    if (!isConnected() || !data)
        return false;
    const uint8_t payload[] = {bitCount, data[0], data[1], data[2], data[3]};
    const PacketPtr reply = sendRequest(Command::SwdBitTransfer, payload, sizeof(payload), timeoutMs);
    // Error replies are let through here because they are told apart by their command just below,
    // with a message of their own.
    if (!replyPayload(reply, 0, true, "Failed to receive SWD SPI reply\n", "SWD SPI"))
        return false;
    if (reply->command() == Command::ErrorReply) {
        debugPrintf("Received SWD SPI error reply\n");
        return false;
    }
    // Unlike the other requests, which take any code but the error reply, this one insists on its
    // own reply code before it copies data.
    if (reply->command() != Command::SwdDataReply) {
        debugPrintf("Received unexpected reply to a SWD SPI request\n");
        return false;
    }
    // Rounds up to whole bytes: 8 bits take 1 byte, 9 bits take 2. One more byte precedes the data
    // in the reply, so 9 bits need a payload of at least 3.
    const int bytes = (bitCount + 7) / 8;
    if (reply->payloadLength() < 1 + bytes) {
        debugPrintf("Received %d bytes in reply to SWD SPI request, expecting %d\n", reply->payloadLength(), 1 + bytes);
        return false;
    }
    std::memcpy(data, reply->payload() + 1, size_t(bytes));
    return true;
}

// The reply's first byte is a status, and only 0 is success.
bool CoprocessorLink::swdTurnaround(uint8_t first, uint8_t second, uint32_t timeoutMs)
{
    if (!isConnected())
        return false;
    const uint8_t payload[] = {first, second};
    const PacketPtr reply = sendRequest(Command::SwdTurnaround, payload, sizeof(payload), timeoutMs);
    const uint8_t *bytes = replyPayload(reply, 1, false, "Failed to receive SWD turn reply\n", "SWD turn");
    return bytes && bytes[0] == 0;
}

bool CoprocessorLink::swdResetChip(uint8_t argument, uint32_t timeoutMs)
{
    if (!isConnected())
        return false;
    const uint8_t payload[] = {argument};
    const PacketPtr reply = sendRequest(Command::SwdResetChip, payload, sizeof(payload), timeoutMs);
    const uint8_t *bytes = replyPayload(reply, 1, false, "Failed to receive SWD reset chip reply\n", "SWD reset chip");
    return bytes && bytes[0] == 0;
}

// This and the two reads below start at the same address, so they return longer and longer
// beginnings of one area, not separate records.
bool CoprocessorLink::readSettingsHeader(uint8_t *buffer)
{
    return readEeprom(SettingsAddress, buffer, 32, RequestTimeoutMs);
}

bool CoprocessorLink::readSettings(uint8_t *buffer)
{
    return readEeprom(SettingsAddress, buffer, 100, RequestTimeoutMs);
}

bool CoprocessorLink::readSettings2(uint8_t *buffer)
{
    return readEeprom(SettingsAddress, buffer, 124, RequestTimeoutMs);
}

// Both settings writes start at the same address, so the 124-byte one also replaces the 100 bytes
// written here. Both fit in a single EEPROM write of at most 128 bytes.
bool CoprocessorLink::writeSettings(const uint8_t *data, uint16_t option)
{
    return writeEeprom(SettingsAddress, data, 100, option, RequestTimeoutMs);
}

bool CoprocessorLink::writeSettings2(const uint8_t *data, uint16_t option)
{
    return writeEeprom(SettingsAddress, data, 124, option, RequestTimeoutMs);
}

// Null data is refused even for a length of 0, which writeEeprom itself would accept; a negative
// length is left to writeEeprom to refuse.
bool CoprocessorLink::writeUserEeprom(const uint8_t *data, int length)
{
    if (!data || length > MaxEepromWriteBytes)
        return false;
    return writeEeprom(UserEepromAddress, data, length, 0, RequestTimeoutMs);
}

bool CoprocessorLink::readUserEeprom(uint8_t *buffer, int length)
{
    return readEeprom(UserEepromAddress, buffer, length, RequestTimeoutMs);
}

// This thread only announces the image and waits. The chunks are sent by onConfigProgress on the
// comms thread as progress packets arrive, and finishDownload hands the final status back.
bool CoprocessorLink::sendFpgaConfiguration(const uint8_t *image, uint32_t size, uint32_t timeoutMs)
{
    // The limit keeps the chunk count and every chunk number within the 16 bits they have in the
    // packets.
    if (size > P::FpgaConfigMaxBytes) {
        debugPrintf("config too big\n");
        return false;
    }
    // Rounds up so that a partial last chunk counts: 1200 bytes give 1699 / 500 = 3 chunks.
    const uint32_t chunks = (size + P::FpgaConfigChunkBytes - 1) / P::FpgaConfigChunkBytes;
    {
        std::lock_guard<std::mutex> lock(m_imageUse);
        m_imageSize = size;
        m_image = image;
    }
    m_chunkCount = chunks;
    m_lastChunkSent = 0;
    m_windowEnd = 0;
    m_downloadFinished = false;
    // Set after the counters and the cleared result, because the progress handler acts as soon as
    // it sees this flag. It also has to precede the start packet, whose answer may be handled on
    // the comms thread before the write returns here.
    m_downloading = true;

    Trevok_USB_Packet start;
    uint8_t announce[6];
    // For 1200 bytes in 3 chunks the announcement is B0 04 00 00 03 00.
    putLittleEndian32(announce, size);
    putLittleEndian16(announce + 4, uint16_t(chunks));
    if (!buildCoprocessorPacket(start, Command::FpgaConfigStart, announce, sizeof(announce))) {
        debugPrintf("Failed to construct fpga_config_start\n");
        endDownload();
        return false;
    }
    debugPrintf("Sending config_start\n");
    const int written = writePacket(start.data.data(), start.length, ChunkWriteTimeoutMs);
    if (written < start.length) {
        debugPrintf("Failed to send fpga_config_start %d\n", written);
        endDownload();
        return false;
    }

    // The coprocessor's result counts when it is seen at one of the whole-second checks that
    // still leave more than a second of the timeout: the last such check is the deadline.
    bool finished = timeoutMs != 0 && m_downloadFinished;
    // A time-out of 5000 waits 4000 ms and one of 5001 waits 5000 ms. At 1000 or less there is no
    // wait, only the single look above.
    if (!finished && timeoutMs > 1000) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds((timeoutMs - 1) / 1000 * 1000);
        std::unique_lock<std::mutex> lock(m_stateLock);
        // The predicate catches a result that came before the wait began as well as spurious
        // wake-ups.
        finished = m_wake.wait_until(lock, deadline, [this] { return m_downloadFinished.load(); });
    }
    // Called after m_stateLock is released. The progress handler takes m_imageUse and then
    // m_stateLock, so taking them here in the opposite order could deadlock.
    endDownload();
    if (!finished) {
        debugPrintf("timeout sending FPGA config\n");
        return false;
    }
    const int status = m_downloadStatus;
    debugPrintf("Finished sending config, result %d\n", status);
    return status == P::ConfigStatus::Done || status == P::ConfigStatus::DoneToo;
}

// Called by onConfigProgress with m_imageUse held. The status is stored before the finished flag,
// since sendFpgaConfiguration may read the flag without the lock and then rely on the status.
// Clearing m_downloading makes later progress packets drop out.
void CoprocessorLink::finishDownload(int status)
{
    {
        std::lock_guard<std::mutex> lock(m_stateLock);
        m_downloadStatus = status;
        m_downloadFinished = true;
        m_downloading = false;
    }
    // Notified after the lock is released, so the woken caller need not wait for it again.
    m_wake.notify_all();
}

// Needed on every way out once the image has been published. A handler that passed its first look
// at the flag but not yet the lock finds it cleared on the second look and leaves.
void CoprocessorLink::endDownload()
{
    // Waits for a progress handler still copying chunks out of the caller's image: once this
    // returns, the caller may free it.
    std::lock_guard<std::mutex> lock(m_imageUse);
    m_downloading = false;
    m_image = nullptr;
    m_imageSize = 0;
}

// The payload is a chunk number (2 bytes) and a status. Chunks are numbered from 1, so an
// acknowledgement of 0 opens the window for chunks 1 to 10. The sending happens inside this
// handler, so the comms thread handles no other packet until the window is written.
void CoprocessorLink::onConfigProgress(const PacketPtr &packet)
{
    if (!m_downloading || packet->payloadLength() < 3)
        return;
    // Held while the image is read, so that a download that ends (time-out, failure) cannot free
    // it under the copy; the flag is read again under the lock.
    std::lock_guard<std::mutex> imageLock(m_imageUse);
    if (!m_downloading || !m_image)
        return;
    const uint16_t acknowledged = littleEndian16At(packet->payload());
    const uint8_t status = packet->payload()[2];
    if (status == P::ConfigStatus::Resend) {
        // Moves the sender back so that the loop repeats everything after this chunk: with 30 sent
        // and a resend after 20, chunks 21 to 30 go out again. Plain acknowledgements leave the
        // position alone.
        m_lastChunkSent = acknowledged;
    } else if (status != P::ConfigStatus::Acknowledged && status != P::ConfigStatus::AcknowledgedToo) {
        // Any other status ends the download, good or bad; sendFpgaConfiguration decides which it
        // was.
        finishDownload(status);
        return;
    }
    // The coprocessor keeps at most a window of chunks beyond its last acknowledgement in flight.
    const uint32_t chunks = m_chunkCount;
    m_windowEnd = std::min<uint32_t>(uint32_t(acknowledged) + DownloadWindowChunks, chunks);
    const uint8_t *image = m_image;
    const uint32_t size = m_imageSize;
    // Matches neither success status, so the waiting caller returns false.
    constexpr int hostFailure = 12;
    // Sends only what the window newly admits: acknowledged 15 with 20 already sent gives chunks
    // 21 to 25. A repeated acknowledgement sends nothing.
    for (uint32_t chunk = m_lastChunkSent + 1; chunk <= m_windowEnd; ++chunk) {
        const uint32_t offset = (chunk - 1) * P::FpgaConfigChunkBytes;
        const uint32_t remainder = size % P::FpgaConfigChunkBytes;
        // Only the last chunk can be short: of 1200 bytes chunk 3 carries 200, while 1000 bytes
        // divide evenly and chunk 2 is full.
        const int bytes = chunk == chunks && remainder != 0 ? int(remainder) : P::FpgaConfigChunkBytes;
        Trevok_USB_Packet data;
        uint8_t payload[2 + P::FpgaConfigChunkBytes];
        putLittleEndian16(payload, uint16_t(chunk));
        // A full chunk makes 2 + 500 payload bytes, 511 with the header, just inside the 512-byte
        // packet.
        std::memcpy(payload + 2, image + offset, size_t(bytes));
        if (!buildCoprocessorPacket(data, Command::FpgaConfigData, payload, 2 + bytes)) {
            debugPrintf("Failed to construct fpga_config_data\n");
            finishDownload(hostFailure);
            return;
        }
        const int written = writePacket(data.data.data(), data.length, ChunkWriteTimeoutMs);
        // A short write ends the whole download; the chunk is not tried again.
        if (written < data.length) {
            debugPrintf("Failed to send fpga_config_data chunk %u, with %d\n", chunk, written);
            finishDownload(hostFailure);
            return;
        }
        // Advanced only after a complete write, so it never counts a chunk that failed to go out.
        m_lastChunkSent = chunk;
    }
}

} // namespace Hardware
