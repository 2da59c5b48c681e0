#pragma once
// The processor status record: the hardware identity and state of the unit (firmware and component
// versions, product type and serial number, addresses, boot source and reason, storage sizes,
// temperatures, fans, port counters, the Ethernet I/O card and the engine's frame timing). One
// common part and one part per hardware family (Casko, Selvin, Nerin); `family` says which one is
// in use, the others keep their defaults.
//
// The record lives inside the crash client information segment (SharedClientInfo, from byte 1136)
// that the crash monitor and reporter read, so its layout is a binary format: every field sits at
// a fixed offset (checked below), integers in host order, texts 8-bit and NUL-padded, every gap an
// explicit zeroed member. The default record is all zero apart from the defaults the readers rely
// on (family 3, unknown FPGA versions, no I/O card, unknown CPU, boot source and reason 100).
//
// A plain value. The fills, the refresh and the XML form run on the main thread; the record has
// no lock.

#include "vortan_core/SoftwareVersion.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <type_traits>

class InStream;
class OutStream;
class QIODevice;
class QXmlStreamWriter;

struct ProcessorStatus
{
    static constexpr size_t Size = 776;
    static constexpr size_t BuildRevisionSize = 23;
    static constexpr size_t SerialNumberSize = 30;
    static constexpr size_t CardSerialSize = 25; // characters; the field holds a NUL after them
    static constexpr uint16_t UnknownVersionHalf = 0xFFFF;
    static constexpr uint8_t NoIoCard = 15;

    enum Family : uint8_t { Casko = 0, Selvin = 1, Nerin = 2, NoFamily = 3 };

    using Mac = std::array<uint8_t, 6>;

    // Two 16-bit halves; 0xFFFF in either means unknown. On the wire major + minor * 65536.
    struct FpgaVersion
    {
        uint16_t major = UnknownVersionHalf;
        uint16_t minor = UnknownVersionHalf;

        bool known() const { return major != UnknownVersionHalf && minor != UnknownVersionHalf; }
        uint32_t toWire() const { return uint32_t(major) + (uint32_t(minor) << 16); }
        static FpgaVersion fromWire(uint32_t value) { return {uint16_t(value & 0xFFFF), uint16_t(value >> 16)}; }
    };

    struct IoCardSlot
    {
        uint8_t present = 0;
        uint8_t padding = 0;
        uint16_t revision = 0;
        char serial[CardSerialSize + 1] = {};
    };

    // Four counters for each of up to six ports; entry i belongs to port i + 1.
    struct DroppedPackets
    {
        uint32_t a[6] = {};
        uint32_t b[6] = {};
        uint32_t c[6] = {};
        uint32_t d[6] = {};
    };

    struct CaskoPart
    {
        uint8_t trevokPicVersion[2] = {};
        uint8_t frontPanelVersion[2] = {};
        FpgaVersion mainFpgaVersion;
        FpgaVersion dspFpgaVersion;
        FpgaVersion dviCardFpgaVersion;
        FpgaVersion ethExpCardFpgaVersion;
        Mac mainFpgaMac = {};
        Mac managementMac = {};
        Mac dspMac2 = {};
        uint8_t fanOk[2] = {};
        uint16_t fanSpeed[2] = {};
        IoCardSlot dviCard;
        IoCardSlot sdiCard;
        IoCardSlot dmxCard;
        IoCardSlot ethCard;
        Mac ethCardMacs[4] = {};
        IoCardSlot ethExpCard;
        Mac ethExpCardMacs[2] = {};
        uint8_t padding[2] = {};
        DroppedPackets droppedPackets;
        uint16_t temperatures[5] = {}; // 0 front, 1 rear, 2 FPGA, 3 unused, 4 DSP
        uint8_t tailPadding[2] = {};
    };

    struct SelvinPart
    {
        Mac managementMac = {};
        uint8_t padding[2] = {};
        FpgaVersion fpgaVersion;
        uint8_t fanOk[2] = {};
        uint16_t fanSpeed[2] = {};
        Mac ethernetIoMacs[4] = {};
        uint8_t padding2[2] = {};
        DroppedPackets droppedPackets;
        uint16_t dspTemperature = 0;
        uint8_t tailPadding[2] = {};
    };

    struct NerinPart
    {
        uint8_t mainMcuVersion[3] = {};
        uint8_t hdmiMcuVersion[3] = {};
        uint8_t padding[2] = {};
        FpgaVersion mainFpgaVersion;
        uint8_t mainBoardRevision = 0;
        uint8_t cpuVendor = 255;
        uint8_t padding2[2] = {};
        uint32_t cpuModel = 3;
        Mac managementMac = {};
        Mac fpgaMacA = {};
        Mac fpgaMacB = {};
        uint8_t fanOk[3] = {};
        uint8_t padding3 = 0;
        uint16_t fanSpeed[3] = {};
        uint8_t ioCardPresent = 0;
        uint8_t ioCardType = NoIoCard;
        uint16_t ioCardRevision = 0;
        uint8_t ioCardBomRevision = 0;
        uint8_t phyFirmwareVersion[4] = {};
        Mac ioCardMacs[8] = {};
        uint8_t padding4[3] = {};
        uint32_t bufferFlipDelay = 0; // ns
        uint32_t maxFrameTime[4] = {}; // ns
        // Sensors by index: 2 FPGA, 5 ambient, 6 main board, 7 power supply, 8 CPU, 9 GPU, 10 and 11
        // copper PHY A and B, 12 to 15 SFP cages A to D; 0, 1, 3 and 4 unused.
        uint16_t temperatures[16] = {};
        uint8_t tailPadding[4] = {};
    };

    // What the application knows of its own firmware for the identity fill.
    struct FirmwareIdentity
    {
        SoftwareVersion version;
        QByteArray buildRevision;
    };

    // What the video engine reports for the refresh (0 without an engine).
    struct EngineTiming
    {
        uint32_t maxFrameTimeNs[4] = {};
        uint32_t bufferFlipDelayNs = 0;
    };

    // Fills. Each platform fill runs the identity fills first; the PC fill only the firmware one.
    // They read the hardware services at the time of the call.
    void fillFirmwareIdentity(const FirmwareIdentity &firmware);
    void fillHardwareIdentity();
    void fillCasko(const FirmwareIdentity &firmware);
    void fillSelvin(const FirmwareIdentity &firmware);
    void fillNerin(const FirmwareIdentity &firmware);
    void fillPc(const FirmwareIdentity &firmware);
    // Re-reads the changing values of the record's family from the hardware: the available
    // storage, the temperatures and the fans, and on the Nerin family the engine's timing. A record
    // of no family is left as it is.
    void refresh(const EngineTiming &timing);
    void refresh() { refresh(EngineTiming()); }

    // Degrees Celsius of a sensor, when the family has it.
    std::optional<float> temperature(int index) const;
    // Fan state byte and rpm by fan index from 0, when the family has the fan.
    std::optional<uint8_t> fanOk(int index) const;
    std::optional<uint16_t> fanSpeed(int index) const;

    // The stream form of the processor status response. The writer stamps senderClockMs, the
    // sender's monotonic clock; the reader stores it in senderClock. A truncated stream throws
    // (the stream's convention); a text longer than its field keeps the field's size and the rest
    // is skipped.
    void write(OutStream &out, uint64_t senderClockMs) const;
    void read(InStream &in);

    // The texts up to their NUL, never beyond their field.
    QString buildRevisionText() const;
    QString serialNumberText() const;
    void setSerialNumber(const QString &text);

    // The element "ProcessorStatus" and everything in it, into a started writer that the caller
    // owns; the element is closed again.
    void writeXml(QXmlStreamWriter &xml) const;
    // A whole auto-formatted document; false when the device takes it not.
    bool toXml(QIODevice *device) const;

    bool operator==(const ProcessorStatus &other) const;
    bool operator!=(const ProcessorStatus &other) const { return !(*this == other); }

    // Common part.
    SoftwareVersion firmwareVersion;
    char buildRevision[BuildRevisionSize] = {}; // no NUL when it holds 23 characters
    uint8_t padding0 = 0;
    uint32_t bootSource = 100;
    uint32_t bootReason = 100;
    uint8_t bootLoaderMajor = 0;
    uint8_t bootLoaderMinor = 0;
    uint8_t padding1[2] = {};
    uint64_t senderClock = 0;
    uint8_t reserved0[8] = {};
    uint32_t dipSwitches = 0;
    char serialNumber[SerialNumberSize] = {};
    uint8_t padding2[2] = {};
    uint32_t managementIp = 0;
    uint32_t managementSubnetMask = 0;
    uint32_t managementGateway = 0;
    uint32_t overtempState = 0;
    uint32_t userStorageCapacity = 0; // KiB; 0xFFFFFFFF when unreadable, as the three below
    uint32_t userStorageAvailable = 0;
    uint32_t systemStorageCapacity = 0;
    uint32_t systemStorageAvailable = 0;
    uint8_t reserved1 = 0;
    uint8_t family = NoFamily;
    uint8_t productType = 0;
    uint8_t portCount = 0;

    CaskoPart casko;
    SelvinPart selvin;
    NerinPart nerin;
};

// The layout the crash programs read.
static_assert(sizeof(ProcessorStatus) == ProcessorStatus::Size);
static_assert(std::is_trivially_copyable_v<ProcessorStatus> && std::is_standard_layout_v<ProcessorStatus>);
static_assert(std::has_unique_object_representations_v<ProcessorStatus>, "every gap is a named, zeroed member");
static_assert(sizeof(ProcessorStatus::IoCardSlot) == 30);
static_assert(offsetof(ProcessorStatus, buildRevision) == 4);
static_assert(offsetof(ProcessorStatus, bootSource) == 28);
static_assert(offsetof(ProcessorStatus, bootReason) == 32);
static_assert(offsetof(ProcessorStatus, bootLoaderMajor) == 36);
static_assert(offsetof(ProcessorStatus, bootLoaderMinor) == 37);
static_assert(offsetof(ProcessorStatus, senderClock) == 40);
static_assert(offsetof(ProcessorStatus, reserved0) == 48);
static_assert(offsetof(ProcessorStatus, dipSwitches) == 56);
static_assert(offsetof(ProcessorStatus, serialNumber) == 60);
static_assert(offsetof(ProcessorStatus, managementIp) == 92);
static_assert(offsetof(ProcessorStatus, managementSubnetMask) == 96);
static_assert(offsetof(ProcessorStatus, managementGateway) == 100);
static_assert(offsetof(ProcessorStatus, overtempState) == 104);
static_assert(offsetof(ProcessorStatus, userStorageCapacity) == 108);
static_assert(offsetof(ProcessorStatus, userStorageAvailable) == 112);
static_assert(offsetof(ProcessorStatus, systemStorageCapacity) == 116);
static_assert(offsetof(ProcessorStatus, systemStorageAvailable) == 120);
static_assert(offsetof(ProcessorStatus, reserved1) == 124);
static_assert(offsetof(ProcessorStatus, family) == 125);
static_assert(offsetof(ProcessorStatus, productType) == 126);
static_assert(offsetof(ProcessorStatus, portCount) == 127);
static_assert(offsetof(ProcessorStatus, casko) == 128);
static_assert(offsetof(ProcessorStatus, selvin) == 468);
static_assert(offsetof(ProcessorStatus, nerin) == 612);
// Family parts, from the start of the record.
static_assert(128 + offsetof(ProcessorStatus::CaskoPart, frontPanelVersion) == 130);
static_assert(128 + offsetof(ProcessorStatus::CaskoPart, mainFpgaVersion) == 132);
static_assert(128 + offsetof(ProcessorStatus::CaskoPart, dspFpgaVersion) == 136);
static_assert(128 + offsetof(ProcessorStatus::CaskoPart, dviCardFpgaVersion) == 140);
static_assert(128 + offsetof(ProcessorStatus::CaskoPart, ethExpCardFpgaVersion) == 144);
static_assert(128 + offsetof(ProcessorStatus::CaskoPart, mainFpgaMac) == 148);
static_assert(128 + offsetof(ProcessorStatus::CaskoPart, managementMac) == 154);
static_assert(128 + offsetof(ProcessorStatus::CaskoPart, dspMac2) == 160);
static_assert(128 + offsetof(ProcessorStatus::CaskoPart, fanOk) == 166);
static_assert(128 + offsetof(ProcessorStatus::CaskoPart, fanSpeed) == 168);
static_assert(128 + offsetof(ProcessorStatus::CaskoPart, dviCard) == 172);
static_assert(128 + offsetof(ProcessorStatus::CaskoPart, sdiCard) == 202);
static_assert(128 + offsetof(ProcessorStatus::CaskoPart, dmxCard) == 232);
static_assert(128 + offsetof(ProcessorStatus::CaskoPart, ethCard) == 262);
static_assert(128 + offsetof(ProcessorStatus::CaskoPart, ethCardMacs) == 292);
static_assert(128 + offsetof(ProcessorStatus::CaskoPart, ethExpCard) == 316);
static_assert(128 + offsetof(ProcessorStatus::CaskoPart, ethExpCardMacs) == 346);
static_assert(128 + offsetof(ProcessorStatus::CaskoPart, droppedPackets) == 360);
static_assert(128 + offsetof(ProcessorStatus::CaskoPart, temperatures) == 456);
static_assert(468 + offsetof(ProcessorStatus::SelvinPart, fpgaVersion) == 476);
static_assert(468 + offsetof(ProcessorStatus::SelvinPart, fanOk) == 480);
static_assert(468 + offsetof(ProcessorStatus::SelvinPart, fanSpeed) == 482);
static_assert(468 + offsetof(ProcessorStatus::SelvinPart, ethernetIoMacs) == 486);
static_assert(468 + offsetof(ProcessorStatus::SelvinPart, droppedPackets) == 512);
static_assert(468 + offsetof(ProcessorStatus::SelvinPart, dspTemperature) == 608);
static_assert(612 + offsetof(ProcessorStatus::NerinPart, hdmiMcuVersion) == 615);
static_assert(612 + offsetof(ProcessorStatus::NerinPart, mainFpgaVersion) == 620);
static_assert(612 + offsetof(ProcessorStatus::NerinPart, mainBoardRevision) == 624);
static_assert(612 + offsetof(ProcessorStatus::NerinPart, cpuVendor) == 625);
static_assert(612 + offsetof(ProcessorStatus::NerinPart, cpuModel) == 628);
static_assert(612 + offsetof(ProcessorStatus::NerinPart, managementMac) == 632);
static_assert(612 + offsetof(ProcessorStatus::NerinPart, fpgaMacA) == 638);
static_assert(612 + offsetof(ProcessorStatus::NerinPart, fpgaMacB) == 644);
static_assert(612 + offsetof(ProcessorStatus::NerinPart, fanOk) == 650);
static_assert(612 + offsetof(ProcessorStatus::NerinPart, fanSpeed) == 654);
static_assert(612 + offsetof(ProcessorStatus::NerinPart, ioCardPresent) == 660);
static_assert(612 + offsetof(ProcessorStatus::NerinPart, ioCardType) == 661);
static_assert(612 + offsetof(ProcessorStatus::NerinPart, ioCardRevision) == 662);
static_assert(612 + offsetof(ProcessorStatus::NerinPart, ioCardBomRevision) == 664);
static_assert(612 + offsetof(ProcessorStatus::NerinPart, phyFirmwareVersion) == 665);
static_assert(612 + offsetof(ProcessorStatus::NerinPart, ioCardMacs) == 669);
static_assert(612 + offsetof(ProcessorStatus::NerinPart, bufferFlipDelay) == 720);
static_assert(612 + offsetof(ProcessorStatus::NerinPart, maxFrameTime) == 724);
static_assert(612 + offsetof(ProcessorStatus::NerinPart, temperatures) == 740);

// Texts of the record's values.
// "%02x:%02x:%02x:%02x:%02x:%02x", lower-case.
QByteArray formatMacAddress(const ProcessorStatus::Mac &mac);
// Two 16-bit numbers (major, then minor) as "%1.%2".
QString formatVersionPair(const uint16_t *pair);
// Dotted decimal, bits 31-24 first.
QString formatIpAddress(uint32_t address);
// "%1d %2h %3m %4s" from one whole day on, else "%1h %2m %3s"; hours, minutes and seconds with
// two digits. formatUptime() reads the unit's uptime now (uptimeMs, os/threads/Clock.h).
QString formatUptime(uint64_t uptimeMs);
QString formatUptime();
QString cpuVendorName(uint8_t vendor);
QString cpuCodeName(uint32_t model);
// The source revision of this build (7 hexadecimal digits), "unknown" without one.
QByteArray buildRevision();
