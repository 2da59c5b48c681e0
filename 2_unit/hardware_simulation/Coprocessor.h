#pragma once
// The simulated coprocessor microcontroller on USB, behind the coprocessor transport: it takes
// every packet the host writes to endpoint 0x01, answers requests on endpoint 0x82 with the
// sequence id of the request, and sends unsolicited status and DMX packets (sequence id 255) on
// demand or on a timer. It holds the board's identity (version, comms version 3, board revision,
// reset reason), the EEPROM with the manufacturing record, the DIP switches, the sensor and fan
// block, the LED and watchdog state, its I2C buses, and it takes FPGA configuration downloads,
// pacing them with progress packets as the real one does.
//
// Settings of the simulation (the real coprocessor's choices that the link does not depend on):
// - Reply codes: the I2C transfer is answered with 7, temperatures 11, board revision 13, reset
//   reason 15, DIP switches 17, LEDs 19, EEPROM write 22; the version, EEPROM read, watchdog
//   tickle, board reset, SWD turnaround and SWD chip reset with 1; an SWD bit transfer with 2.
// - EEPROM: 16 KiB; a read is answered with a status byte (0, or 1 for a range beyond the
//   EEPROM, then no data) and the data; a write longer than 128 bytes or beyond the EEPROM gets
//   status 1 and changes nothing.
// - I2C: a device that is not attached does not acknowledge: status 1, nothing read. Only bus 1
//   of the unit's I/O card carries devices (attached by the unit).
// - Download: a start whose chunk count does not fit its size ends at once with final status 4,
//   a chunk of the wrong length with 5; the first progress packet (chunk 0, status 0) answers the
//   start; each chunk taken in order is acknowledged (its number, status 1); a chunk beyond the
//   next one asks for a resend after the last one taken (status 11); an earlier chunk is ignored;
//   the last chunk ends the download with the final status (2 unless a test sets another), after
//   which the FPGA counts as configured.
// - LEDs: the state byte of each group is (state | on mask) & ~off mask.
// - The serial-wire debug requests are not modelled (errors).
// - Malformed requests (wrong magic or a header length that differs from the bytes written) are
//   dropped without an answer.
//
// Fault points: "usb.scan" (the device is not seen), "usb.open", "usb.read" and "usb.write" (the
// transfer returns the injected value negated; 1 gives TransferFailed); "usb.write.stall" (the
// value is a stall in milliseconds: the write waits that long, and a stall that reaches the write's
// time-out writes nothing and returns TimedOut); "coprocessor.silent.<n>"
// (requests of command n are taken but never answered); "coprocessor.malformed.<n>" (the answer to
// command n is sent malformed: 1 a wrong magic, 2 a header length that differs from the bytes, 3
// only 8 bytes, 4 a command above 35); "coprocessor.progress" (download progress packets are lost).
//
// Threads: any thread may call; reads block on a condition variable; the timer thread sends the
// periodic packets. A test that unplugs the device makes pending and later reads fail.

#include "hardware/CoprocessorTransport.h"
#include "hardware_simulation/Faults.h"
#include "hardware_simulation/I2cDevice.h"

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Simulation {

struct CoprocessorProfile
{
    static constexpr size_t EepromBytes = 16384;

    uint16_t commsVersion = 3;
    uint8_t firmwareMajor = 2;
    uint8_t firmwareMinor = 7;
    uint8_t firmwareBuild = 12; // bits 0-6 the build number, bit 7 a beta build
    uint8_t boardRevision = 3;
    uint32_t versionValue = 0; // bytes 8-11 of the version reply
    std::array<uint8_t, 3> resetReason{{0, 0, 0}}; // reason, held, third byte
    uint8_t dipSwitches = 0;
    // Four temperatures (little-endian i16), the temperature state, three fan speeds (u16).
    std::array<int16_t, 4> temperatures{{640, 608, 720, 1120}};
    uint8_t temperatureState = 0;
    std::array<uint16_t, 3> fanSpeeds{{3000, 3100, 2900}};
    std::vector<uint8_t> eeprom = std::vector<uint8_t>(EepromBytes, 0xFF);
};

class Coprocessor : public Hardware::CoprocessorTransport
{
public:
    Coprocessor(const CoprocessorProfile &profile, Faults &faults);
    ~Coprocessor() override;
    Coprocessor(const Coprocessor &) = delete;
    Coprocessor &operator=(const Coprocessor &) = delete;

    void openRegistry() override;
    void closeRegistry() override;
    int scan() override;
    bool open(uint8_t configurationValue) override;
    void close() override;
    int bulkRead(uint8_t endpoint, void *buffer, int length, int timeoutMs) override;
    int bulkWrite(uint8_t endpoint, const void *buffer, int length, int timeoutMs) override;

    // The device on the bus: unplugging makes reads and writes fail and scans find nothing.
    void plug();
    void unplug();
    bool isOpen() const;
    // Reads waiting for a packet right now (tests wait for one before they unplug or close).
    int pendingReads() const;

    // Unsolicited packets: a status packet with the payload, a DMX frame (start code and up to
    // 512 slots, sent as a first piece and, beyond 498 bytes, a continuation), any bytes as one
    // transfer.
    void sendStatus(const std::vector<uint8_t> &payload);
    void sendDmxFrame(const std::vector<uint8_t> &frame);
    void sendRaw(const std::vector<uint8_t> &bytes);
    // The same on a timer, every intervalMs (0 stops it).
    void sendStatusEvery(int intervalMs, const std::vector<uint8_t> &payload);
    void sendDmxFrameEvery(int intervalMs, const std::vector<uint8_t> &frame);

    // A null device detaches the address.
    void attachI2c(uint8_t bus, uint8_t address, std::shared_ptr<I2cDevice> device);
    std::shared_ptr<I2cDevice> i2cDevice(uint8_t bus, uint8_t address) const;

    // What the requests did.
    // The latest packets the host wrote (at most KeptPackets, oldest first): the watchdog alone
    // writes dozens a second, and a program on the simulated unit runs for hours.
    static constexpr size_t KeptPackets = 1024;
    std::vector<std::vector<uint8_t>> writtenPackets() const;
    uint8_t ledState(uint8_t group) const;
    uint16_t watchdogTimeoutMs() const;
    int watchdogTickles() const;
    std::vector<uint8_t> eeprom(size_t address, size_t length) const;
    void setEeprom(size_t address, const std::vector<uint8_t> &data);
    std::vector<uint8_t> configuration() const; // the image of the last finished download
    bool isFpgaConfigured() const;
    void setFpgaConfigured(bool configured);
    // The final status of the next downloads (2 and 9 mean success to the host).
    void setConfigFinalStatus(uint8_t status);
    void setProfile(const CoprocessorProfile &profile);
    CoprocessorProfile profile() const;
    // The running firmware's version (the build byte's bit 7 marks a beta build).
    void setFirmwareVersion(uint8_t major, uint8_t minor, uint8_t build);
    // Called at the start of each scan, before the device's state is looked at (the unit lets a
    // chip that came out of reset appear on the bus).
    void onScan(std::function<void()> callback);

    // Called after a download has configured the FPGA, and after a board reset was answered.
    void onFpgaConfigured(std::function<void()> callback);
    void onBoardReset(std::function<void()> callback);

private:
    void handle(const std::vector<uint8_t> &packet);
    void reply(uint16_t command, uint8_t sequence, const std::vector<uint8_t> &payload);
    void queue(std::vector<uint8_t> packet);
    void configStart(const std::vector<uint8_t> &payload);
    void configData(const std::vector<uint8_t> &payload);
    void progress(uint16_t chunk, uint8_t status);
    void finishDownload(uint8_t status);
    std::vector<uint8_t> i2c(const std::vector<uint8_t> &payload);
    void timerLoop();
    void startTimer();

    Faults &m_faults;

    mutable std::mutex m_lock;
    std::condition_variable m_readable;
    CoprocessorProfile m_profile;
    bool m_plugged = true;
    bool m_open = false;
    uint64_t m_openGeneration = 0; // a read ends when the device it started on is closed
    int m_pendingReads = 0;
    std::deque<std::vector<uint8_t>> m_toHost;
    std::deque<std::vector<uint8_t>> m_written;
    std::map<uint8_t, uint8_t> m_leds;
    uint16_t m_watchdogMs = 0;
    int m_tickles = 0;
    std::map<std::pair<uint8_t, uint8_t>, std::shared_ptr<I2cDevice>> m_i2c;

    struct Download
    {
        bool running = false;
        uint32_t size = 0;
        uint32_t chunks = 0;
        uint32_t next = 1;
        std::vector<uint8_t> image;
    } m_download;
    std::vector<uint8_t> m_configuration;
    bool m_configured = false;
    uint8_t m_finalStatus = 2;
    std::function<void()> m_onConfigured;
    std::function<void()> m_onReset;
    std::function<void()> m_onScan;
    std::function<void()> m_after; // what the packet being handled calls once the lock is released
    uint16_t m_request = 0; // the command of the packet being handled

    struct Periodic
    {
        int intervalMs = 0;
        std::vector<uint8_t> payload;
        uint64_t dueMs = 0;
    };
    Periodic m_status;
    Periodic m_dmx;
    uint8_t m_dmxFrameId = 0;
    bool m_stopping = false;
    std::condition_variable m_timerWake;
    std::thread m_timer;
};

} // namespace Simulation
