/*
 * Plays the USB microcontroller in memory. A bulkWrite() parses the host's packet and queues the
 * answer within the same call; bulkRead() waits for the queue and hands out one packet per call.
 * Status and DMX packets enter the same queue from the caller's thread or from a timer thread. One
 * mutex guards the device state, and the private helpers that answer requests expect it to be held
 * already. Callbacks into the rest of the simulation run after it is released, because they may
 * call back into this class.
 */
#include "hardware_simulation/Coprocessor.h"

#include "hardware/CoprocessorProtocol.h"
#include "hardware_simulation/LittleEndian.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace Simulation {

namespace P = CoprocessorProtocol;
namespace Command = CoprocessorProtocol::Command;

namespace {

// The header is 4 + 2 + 2 + 1 = 9 bytes: magic, length, command, sequence. The length field counts
// the header as well, so a three-byte payload gives 12.
std::vector<uint8_t> packet(uint16_t command, uint8_t sequence, const std::vector<uint8_t> &payload)
{
    std::vector<uint8_t> bytes;
    appendLittleEndian32(bytes, P::PacketMagic);
    appendLittleEndian16(bytes, uint16_t(P::HeaderBytes + payload.size()));
    appendLittleEndian16(bytes, command);
    bytes.push_back(sequence);
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

// The steady clock keeps the periodic due times unaffected when the wall clock is set.
uint64_t nowMs()
{
    return uint64_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

} // namespace

Coprocessor::Coprocessor(const CoprocessorProfile &profile, Faults &faults) : m_faults(faults), m_profile(profile)
{
    // A shorter image is filled up with 0xFF, the erased state, and a longer one is cut, so the
    // range checks against eeprom.size() always work with 16384 bytes.
    m_profile.eeprom.resize(CoprocessorProfile::EepromBytes, 0xFF);
}

Coprocessor::~Coprocessor()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_stopping = true;
        m_open = false;
        ++m_openGeneration;
    }
    // Both kinds of waiter are woken after the flags have changed. The lock must be free before
    // the join, since timerLoop() needs it to see m_stopping and return.
    m_timerWake.notify_all();
    m_readable.notify_all();
    if (m_timer.joinable())
        m_timer.join();
}

void Coprocessor::openRegistry() { }

void Coprocessor::closeRegistry()
{
    close();
}

int Coprocessor::scan()
{
    std::function<void()> beforeScan;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        beforeScan = m_onScan;
    }
    // Runs without the lock and before the plug state is read, so a callback that calls plug()
    // makes the device visible to this same scan.
    if (beforeScan)
        beforeScan();
    if (m_faults.take("usb.scan"))
        return 0;
    std::lock_guard<std::mutex> lock(m_lock);
    return m_plugged ? 1 : 0;
}

bool Coprocessor::open(uint8_t configurationValue)
{
    (void)configurationValue;
    if (m_faults.take("usb.open"))
        return false;
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_plugged)
        return false;
    m_open = true;
    return true;
}

void Coprocessor::close()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_open = false;
        // A blocked read compares this count with the one it started on. If the device is closed
        // and reopened before that read wakes, m_open is true again, but the changed count still
        // ends the read.
        ++m_openGeneration;
    }
    m_readable.notify_all();
}

bool Coprocessor::isOpen() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_open;
}

int Coprocessor::pendingReads() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_pendingReads;
}

void Coprocessor::plug()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_plugged = true;
}

void Coprocessor::unplug()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_plugged = false;
        // Packets the host has not read are lost with the device. m_open stays as it was, so until
        // close() further transfers report TransferFailed and not NoDevice.
        m_toHost.clear();
        ++m_openGeneration;
    }
    m_readable.notify_all();
}

int Coprocessor::bulkRead(uint8_t endpoint, void *buffer, int length, int timeoutMs)
{
    if (const int error = m_faults.take("usb.read"))
        return -error;
    std::unique_lock<std::mutex> lock(m_lock);
    if (!m_open)
        return NoDevice;
    if (!m_plugged)
        return TransferFailed;
    if (endpoint != InEndpoint)
        return -EINVAL;
    const uint64_t generation = m_openGeneration;
    // An absolute deadline keeps early wake-ups from extending the wait. A negative time-out
    // counts as 0, which only polls the queue.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    ++m_pendingReads;
    m_readable.wait_until(lock, deadline,
                          [&] { return !m_toHost.empty() || m_openGeneration != generation || !m_plugged; });
    --m_pendingReads;
    // Checked before the queue, so a read that was interrupted by close() or unplug() fails even
    // if a packet arrived in the meantime.
    if (m_openGeneration != generation || !m_plugged)
        return TransferFailed;
    if (m_toHost.empty())
        return TimedOut;
    // The packet leaves the queue before its length is checked. A 20-byte packet read into a
    // 16-byte buffer is therefore gone, and the next read gets the packet after it.
    std::vector<uint8_t> next = std::move(m_toHost.front());
    m_toHost.pop_front();
    // A packet longer than the read is the babble of USB.
    if (int(next.size()) > length)
        return -EOVERFLOW;
    std::memcpy(buffer, next.data(), next.size());
    return int(next.size());
}

int Coprocessor::bulkWrite(uint8_t endpoint, const void *buffer, int length, int timeoutMs)
{
    if (const int error = m_faults.take("usb.write"))
        return -error;
    // A device that does not take the packet (NAKs the OUT token) holds the transfer until it
    // does or the transfer's time-out passes; then nothing was written.
    if (const int stallMs = m_faults.take("usb.write.stall")) {
        // Sleeps without the lock, so reads go on during the stall. With a time-out of 200 ms, a
        // stall of 50 delays the write by 50 ms and then carries it out, while one of 300 returns
        // TimedOut after 200 ms.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(stallMs, std::max(timeoutMs, 0))));
        if (stallMs >= timeoutMs)
            return TimedOut;
    }
    std::function<void()> after;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_open)
            return NoDevice;
        if (!m_plugged)
            return TransferFailed;
        if (endpoint != OutEndpoint || length < 0)
            return -EINVAL;
        const auto *bytes = static_cast<const uint8_t *>(buffer);
        std::vector<uint8_t> written(bytes, bytes + length);
        m_written.push_back(written);
        while (m_written.size() > KeptPackets)
            m_written.pop_front();
        // Answers are queued before the write returns. A request may also leave a callback in
        // m_after.
        handle(written);
        // Taken out under the lock and called after it is released, so the callback can use
        // methods that lock. By then the answer is queued and readers are notified. Clearing
        // m_after keeps the callback from running again on the next packet.
        after = std::move(m_after);
        m_after = nullptr;
    }
    m_readable.notify_all();
    if (after)
        after();
    return length;
}

// The caller holds m_lock and notifies m_readable once it has released it.
void Coprocessor::queue(std::vector<uint8_t> bytes)
{
    m_toHost.push_back(std::move(bytes));
}

void Coprocessor::reply(uint16_t command, uint8_t sequence, const std::vector<uint8_t> &payload)
{
    std::vector<uint8_t> bytes = packet(command, sequence, payload);
    // The fault is named after the request and not the reply code, because several requests share
    // one reply code.
    switch (m_faults.take("coprocessor.malformed." + std::to_string(m_request))) {
    case 0:
        break;
    case 1:
        bytes[0] ^= 0xFF;
        break;
    case 2:
        // Only the low byte changes, wrapping from 255 to 0 without a carry; either way the length
        // no longer matches the packet.
        bytes[P::LengthOffset] = uint8_t(bytes[P::LengthOffset] + 1);
        break;
    case 3:
        bytes.resize(8);
        break;
    default:
        bytes[P::CommandOffset] = 36;
        break;
    }
    queue(std::move(bytes));
}

void Coprocessor::handle(const std::vector<uint8_t> &bytes)
{
    // The size test comes first, so the header fields are read only from a packet that is long
    // enough to hold them.
    if (bytes.size() < size_t(P::HeaderBytes) || readLittleEndian32(bytes, P::MagicOffset) != P::PacketMagic ||
        readLittleEndian16(bytes, P::LengthOffset) != bytes.size())
        return;
    const uint16_t command = readLittleEndian16(bytes, P::CommandOffset);
    const uint8_t sequence = bytes[P::SequenceOffset];
    m_request = command;
    const std::vector<uint8_t> payload(bytes.begin() + P::HeaderBytes, bytes.end());
    // By now the packet is in the written history, but the request has no effect: a silenced
    // EEPROM write changes nothing and a silenced start begins no download.
    if (m_faults.take("coprocessor.silent." + std::to_string(command)))
        return;
    switch (command) {
    case Command::Version: {
        std::vector<uint8_t> version;
        appendLittleEndian16(version, m_profile.commsVersion);
        version.push_back(m_profile.firmwareMajor);
        version.push_back(m_profile.firmwareMinor);
        version.push_back(m_profile.firmwareBuild);
        // The two zero bytes keep the layout fixed: the board revision is byte 6 and the 32-bit
        // value starts at byte 8, for 12 bytes in all.
        version.push_back(0);
        version.push_back(m_profile.boardRevision);
        version.push_back(0);
        appendLittleEndian32(version, m_profile.versionValue);
        reply(Command::Reply, sequence, version);
        break;
    }
    case Command::Temperatures: {
        std::vector<uint8_t> block;
        for (int16_t temperature : m_profile.temperatures)
            appendLittleEndian16(block, uint16_t(temperature));
        // The single state byte follows four 16-bit temperatures, so the fan speeds start at the
        // odd offset 9 and the block is 15 bytes long.
        block.push_back(m_profile.temperatureState);
        for (uint16_t speed : m_profile.fanSpeeds)
            appendLittleEndian16(block, speed);
        reply(Command::TemperaturesReply, sequence, block);
        break;
    }
    case Command::BoardRevision:
        reply(Command::BoardRevisionReply, sequence, {m_profile.boardRevision});
        break;
    case Command::ResetReason:
        reply(Command::ResetReasonReply, sequence,
              {m_profile.resetReason[0], m_profile.resetReason[1], m_profile.resetReason[2]});
        break;
    case Command::DipSwitches:
        reply(Command::DipSwitchesReply, sequence, {m_profile.dipSwitches});
        break;
    case Command::SetLeds: {
        // The payload is the on mask, the off mask and the group. A shorter one changes nothing
        // but is still answered.
        if (payload.size() >= 3) {
            uint8_t &state = m_leds[payload[2]];
            // The off mask is applied last and wins where both masks name a bit. State 0x05 with
            // on 0x02 and off 0x01 becomes 0x07 and then 0x06.
            state = uint8_t((state | payload[0]) & ~payload[1]);
        }
        reply(Command::LedsReply, sequence, {});
        break;
    }
    case Command::EepromRead: {
        const size_t address = readLittleEndian16(payload, 0);
        const size_t length = payload.size() >= 3 ? payload[2] : 0;
        // A range may end exactly at the end of the EEPROM: address 16380 with length 4 is read,
        // with length 5 it gets status 1.
        if (payload.size() < 3 || address + length > m_profile.eeprom.size()) {
            reply(Command::Reply, sequence, {1});
            break;
        }
        std::vector<uint8_t> data{0};
        data.insert(data.end(), m_profile.eeprom.begin() + address, m_profile.eeprom.begin() + address + length);
        reply(Command::Reply, sequence, data);
        break;
    }
    case Command::EepromWrite: {
        const size_t address = readLittleEndian16(payload, 0);
        const size_t length = payload.size() >= 3 ? payload[2] : 0;
        // The data starts at byte 5, after the address, the length and two bytes that are not
        // looked at. The checks all come before the copy, so a refused write leaves the EEPROM
        // untouched.
        if (payload.size() < 5 || length > 128 || payload.size() < 5 + length ||
            address + length > m_profile.eeprom.size()) {
            reply(Command::EepromWriteReply, sequence, {1});
            break;
        }
        std::copy(payload.begin() + 5, payload.begin() + 5 + length, m_profile.eeprom.begin() + address);
        reply(Command::EepromWriteReply, sequence, {0});
        break;
    }
    case Command::WatchdogTickle:
        m_watchdogMs = readLittleEndian16(payload, 0);
        ++m_tickles;
        reply(Command::Reply, sequence, {});
        break;
    case Command::ResetBoard:
        reply(Command::Reply, sequence, {});
        // A copy is stored, so the callback stays registered for later resets. bulkWrite() calls
        // it once the reply is in the queue.
        m_after = m_onReset;
        break;
    case Command::I2cTransfer:
        reply(Command::I2cReply, sequence, i2c(payload));
        break;
    case Command::SwdBitTransfer:
        reply(Command::ErrorReply, sequence, {});
        break;
    case Command::SwdTurnaround:
    case Command::SwdResetChip:
        reply(Command::Reply, sequence, {1});
        break;
    case Command::FpgaConfigStart:
        configStart(payload);
        break;
    case Command::FpgaConfigData:
        configData(payload);
        break;
    default:
        break;
    }
}

// The payload is bus, address, write length, read length and then the bytes to write. The answer
// is a status byte, followed on success by exactly the requested number of bytes.
std::vector<uint8_t> Coprocessor::i2c(const std::vector<uint8_t> &payload)
{
    if (payload.size() < 4)
        return {1};
    const uint8_t bus = payload[0];
    const uint8_t address = payload[1];
    const size_t writeLength = payload[2];
    const size_t readLength = payload[3];
    auto device = m_i2c.find({bus, address});
    // A detached address can remain in the map with a null device, which is treated like one that
    // was never attached.
    if (device == m_i2c.end() || !device->second || payload.size() < 4 + writeLength)
        return {1};
    std::vector<uint8_t> written(payload.begin() + 4, payload.begin() + 4 + writeLength);
    std::vector<uint8_t> read;
    // The device is called with m_lock held, so its transfer() must not call back into this class:
    // the mutex is not recursive and the call would deadlock.
    if (!device->second->transfer(written, readLength, read))
        return {1};
    // Pads a short result with zeros or cuts a long one, so a two-byte read always gives a
    // three-byte answer.
    read.resize(readLength);
    std::vector<uint8_t> answer{0};
    answer.insert(answer.end(), read.begin(), read.end());
    return answer;
}

void Coprocessor::progress(uint16_t chunk, uint8_t status)
{
    // Only the packet is lost; the download state moves on as if it had been sent.
    if (m_faults.take("coprocessor.progress"))
        return;
    std::vector<uint8_t> payload;
    appendLittleEndian16(payload, chunk);
    payload.push_back(status);
    queue(packet(Command::FpgaConfigProgress, P::NotAReply, payload));
}

// Ends the running download, whether it succeeded or failed, and reports the number of the last
// chunk taken, which is 0 when the start itself was refused.
void Coprocessor::finishDownload(uint8_t status)
{
    progress(uint16_t(m_download.next - 1), status);
    const bool complete = m_download.next > m_download.chunks;
    // Both conditions matter. A refused start that names 0 chunks would count as complete, as next
    // is 1, but its status is no success. On failure the image of the earlier download is kept.
    if (complete && (status == P::ConfigStatus::Done || status == P::ConfigStatus::DoneToo)) {
        m_configuration = std::move(m_download.image);
        // Tested before the flag is set, so the callback runs only when the FPGA goes from
        // unconfigured to configured, not when it is loaded again.
        if (!m_configured)
            m_after = m_onConfigured;
        m_configured = true;
    }
    m_download = Download();
}

void Coprocessor::configStart(const std::vector<uint8_t> &payload)
{
    // A new start drops whatever download was running, along with its partial image.
    m_download = Download();
    m_download.running = true;
    m_download.size = readLittleEndian32(payload, 0);
    m_download.chunks = readLittleEndian16(payload, 4);
    m_download.image.reserve(m_download.size);
    // Rounds up: a size of exactly two chunks gives 2, one byte more gives 3. The host's own count
    // has to agree.
    const uint32_t chunks = (m_download.size + P::FpgaConfigChunkBytes - 1) / P::FpgaConfigChunkBytes;
    if (payload.size() < 6 || m_download.size == 0 || m_download.size > P::FpgaConfigMaxBytes ||
        chunks != m_download.chunks) {
        finishDownload(4);
        return;
    }
    progress(0, P::ConfigStatus::Acknowledged);
}

void Coprocessor::configData(const std::vector<uint8_t> &payload)
{
    // Data outside a download is dropped without a packet, including chunks that still arrive
    // after a failure has ended it.
    if (!m_download.running || payload.size() < 2)
        return;
    const uint32_t chunk = readLittleEndian16(payload, 0);
    // Chunks must be taken in order. With next at 5, chunk 3 is ignored as a repeat, and chunk 7
    // is not stored but answered with a resend request that names 4 as the last one taken.
    if (chunk < m_download.next)
        return;
    if (chunk > m_download.next) {
        progress(uint16_t(m_download.next - 1), P::ConfigStatus::Resend);
        return;
    }
    const uint32_t remainder = m_download.size % P::FpgaConfigChunkBytes;
    // Only the last chunk may be short. When the size is a whole number of chunks the remainder is
    // 0 and the last one must be full too.
    const size_t expected = chunk == m_download.chunks && remainder != 0 ? remainder : size_t(P::FpgaConfigChunkBytes);
    if (payload.size() - 2 != expected) {
        finishDownload(5);
        return;
    }
    m_download.image.insert(m_download.image.end(), payload.begin() + 2, payload.end());
    // Must come before finishDownload(), which tells a complete image by next having passed the
    // chunk count: after chunk 3 of 3 it is 4.
    ++m_download.next;
    if (chunk == m_download.chunks)
        finishDownload(m_finalStatus);
    else
        progress(uint16_t(chunk), P::ConfigStatus::AcknowledgedToo);
}

void Coprocessor::sendStatus(const std::vector<uint8_t> &payload)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        queue(packet(Command::Status, P::NotAReply, payload));
    }
    m_readable.notify_all();
}

void Coprocessor::sendDmxFrame(const std::vector<uint8_t> &frame)
{
    constexpr size_t firstPieceBytes = P::MaxPayloadBytes - P::DmxPieceHeaderBytes;
    // Bytes beyond the largest DMX frame are cut off without notice.
    const size_t length = std::min<size_t>(frame.size(), P::DmxFrameBytes);
    {
        // Held over both pieces, so no other packet can get between them in the queue.
        std::lock_guard<std::mutex> lock(m_lock);
        const uint8_t id = m_dmxFrameId;
        // The id wraps before it reaches the value of NotAReply, 255, so it runs from 0 to 254.
        // Both pieces of a frame carry the same id.
        m_dmxFrameId = uint8_t((m_dmxFrameId + 1) % P::NotAReply);
        const size_t first = std::min(length, firstPieceBytes);
        std::vector<uint8_t> piece;
        // The first piece gives its own byte count in both fields; the length of the whole frame
        // appears only in the continuation. A full frame of 513 bytes goes out as 498 and 498,
        // then 513 and 15.
        appendLittleEndian16(piece, uint16_t(first));
        appendLittleEndian16(piece, uint16_t(first));
        piece.push_back(id);
        piece.insert(piece.end(), frame.begin(), frame.begin() + first);
        queue(packet(Command::DmxFirstPiece, P::NotAReply, piece));
        if (length > first) {
            piece.clear();
            appendLittleEndian16(piece, uint16_t(length));
            appendLittleEndian16(piece, uint16_t(length - first));
            piece.push_back(id);
            piece.insert(piece.end(), frame.begin() + first, frame.begin() + length);
            queue(packet(Command::DmxContinuation, P::NotAReply, piece));
        }
    }
    m_readable.notify_all();
}

void Coprocessor::sendRaw(const std::vector<uint8_t> &bytes)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        queue(bytes);
    }
    m_readable.notify_all();
}

// Called with m_lock held, which keeps two callers from both creating the thread. The new thread
// waits for that lock, so it first sees the schedule already set.
void Coprocessor::startTimer()
{
    if (!m_timer.joinable())
        m_timer = std::thread([this] { timerLoop(); });
}

void Coprocessor::sendStatusEvery(int intervalMs, const std::vector<uint8_t> &payload)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Replaces the earlier schedule and payload. The first packet comes one interval from now, not
    // at once, and a negative interval counts as 0, which stops the packets.
    m_status = Periodic{std::max(intervalMs, 0), payload, nowMs() + uint64_t(std::max(intervalMs, 0))};
    startTimer();
    // Wakes the timer from a wait that was computed for the old schedule; otherwise a shorter
    // interval would take effect only after it.
    m_timerWake.notify_all();
}

void Coprocessor::sendDmxFrameEvery(int intervalMs, const std::vector<uint8_t> &frame)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_dmx = Periodic{std::max(intervalMs, 0), frame, nowMs() + uint64_t(std::max(intervalMs, 0))};
    startTimer();
    m_timerWake.notify_all();
}

void Coprocessor::timerLoop()
{
    std::unique_lock<std::mutex> lock(m_lock);
    while (!m_stopping) {
        uint64_t next = UINT64_MAX;
        for (const Periodic *periodic : {&m_status, &m_dmx}) {
            if (periodic->intervalMs > 0)
                next = std::min(next, periodic->dueMs);
        }
        // Nothing is scheduled, so the thread sleeps until a schedule is set or the destructor
        // wakes it.
        if (next == UINT64_MAX) {
            m_timerWake.wait(lock);
            continue;
        }
        const uint64_t now = nowMs();
        if (now < next) {
            // The loop starts over after the wait whatever ended it, so a changed schedule or a
            // stop is looked at before anything is sent.
            m_timerWake.wait_for(lock, std::chrono::milliseconds(next - now));
            continue;
        }
        std::vector<uint8_t> status;
        std::vector<uint8_t> dmx;
        const bool statusDue = m_status.intervalMs > 0 && m_status.dueMs <= now;
        const bool dmxDue = m_dmx.intervalMs > 0 && m_dmx.dueMs <= now;
        if (statusDue) {
            status = m_status.payload;
            // Counted from now and not from the missed due time, so delays cause no burst. A 100
            // ms packet due at 1000 but served at 1250 is sent once and is next due at 1350.
            m_status.dueMs = now + uint64_t(m_status.intervalMs);
        }
        if (dmxDue) {
            dmx = m_dmx.payload;
            m_dmx.dueMs = now + uint64_t(m_dmx.intervalMs);
        }
        // sendStatus() and sendDmxFrame() take the lock themselves, which is why the payloads were
        // copied and the lock is released around them.
        lock.unlock();
        if (statusDue)
            sendStatus(status);
        if (dmxDue)
            sendDmxFrame(dmx);
        lock.lock();
    }
}

void Coprocessor::attachI2c(uint8_t bus, uint8_t address, std::shared_ptr<I2cDevice> device)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Replaces a device that is already attached at that address.
    m_i2c[{bus, address}] = std::move(device);
}

std::shared_ptr<I2cDevice> Coprocessor::i2cDevice(uint8_t bus, uint8_t address) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto found = m_i2c.find({bus, address});
    return found == m_i2c.end() ? nullptr : found->second;
}

std::vector<std::vector<uint8_t>> Coprocessor::writtenPackets() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return std::vector<std::vector<uint8_t>>(m_written.begin(), m_written.end());
}

uint8_t Coprocessor::ledState(uint8_t group) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto found = m_leds.find(group);
    return found == m_leds.end() ? 0 : found->second;
}

uint16_t Coprocessor::watchdogTimeoutMs() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_watchdogMs;
}

int Coprocessor::watchdogTickles() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_tickles;
}

std::vector<uint8_t> Coprocessor::eeprom(size_t address, size_t length) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (address >= m_profile.eeprom.size())
        return {};
    // The subtraction cannot wrap, as the address was checked above. Asking for 10 bytes at 16380
    // returns the last 4.
    length = std::min(length, m_profile.eeprom.size() - address);
    return std::vector<uint8_t>(m_profile.eeprom.begin() + address, m_profile.eeprom.begin() + address + length);
}

void Coprocessor::setEeprom(size_t address, const std::vector<uint8_t> &data)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Bytes that would fall beyond the end are dropped; the EEPROM never grows.
    for (size_t i = 0; i < data.size() && address + i < m_profile.eeprom.size(); i++)
        m_profile.eeprom[address + i] = data[i];
}

std::vector<uint8_t> Coprocessor::configuration() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_configuration;
}

bool Coprocessor::isFpgaConfigured() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_configured;
}

void Coprocessor::setFpgaConfigured(bool configured)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Sets only the flag: no callback runs and the stored image stays. After false, the next
    // successful download calls the configured callback again.
    m_configured = configured;
}

void Coprocessor::setConfigFinalStatus(uint8_t status)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Read when the last chunk arrives, so it also applies to a download that is already running.
    // A value that is no success ends the download without configuring the FPGA.
    m_finalStatus = status;
}

void Coprocessor::setProfile(const CoprocessorProfile &profile)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // This replaces the EEPROM contents too, including what the host has written. LEDs, watchdog,
    // I2C devices and the FPGA state are kept.
    m_profile = profile;
    m_profile.eeprom.resize(CoprocessorProfile::EepromBytes, 0xFF);
}

CoprocessorProfile Coprocessor::profile() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_profile;
}

void Coprocessor::setFirmwareVersion(uint8_t major, uint8_t minor, uint8_t build)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_profile.firmwareMajor = major;
    m_profile.firmwareMinor = minor;
    m_profile.firmwareBuild = build;
}

void Coprocessor::onScan(std::function<void()> callback)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Replaces the earlier callback; an empty function removes it.
    m_onScan = std::move(callback);
}

void Coprocessor::onFpgaConfigured(std::function<void()> callback)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // The callback runs on the thread that wrote the last chunk, inside its bulkWrite(), so that
    // write does not return before the callback does.
    m_onConfigured = std::move(callback);
}

void Coprocessor::onBoardReset(std::function<void()> callback)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_onReset = std::move(callback);
}

} // namespace Simulation
