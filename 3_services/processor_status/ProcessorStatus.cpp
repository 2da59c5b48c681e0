/*
 * Turns a processor status record into a compact byte stream and back, and renders its values as
 * text. The write and read methods walk the same field sequence by hand: common fields first, then
 * the one part that the family byte selects. That sequence differs from the member order in
 * memory, and padding is not sent, so any change to one method needs the same change in the other.
 * The small helpers come in pairs that fix the wire form of a text, MAC, version, flag, card or
 * counter block. The sensor and fan lookups also branch on family and return nothing for an index
 * they do not cover.
 */
#include "processor_status/ProcessorStatus.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "os/threads/Clock.h"

#include <algorithm>
#include <cstring>

namespace ProcessorStatusStream {

// Text: a uint8 length, then the bytes without terminator; the writer sends up to the first NUL
// and at most the field's size.
void writeText(OutStream &out, const char *field, size_t maxLength)
{
    // The bound matters because a completely filled field has no NUL: a build revision of 23
    // characters would otherwise be scanned into the members behind it.
    const size_t length = strnlen(field, maxLength);
    // One byte is enough for the length, since the sizes passed in are 23, 25 and 30.
    out << quint8(length);
    out.writeRaw(field, uint32_t(length));
}

// The field is zeroed first; a longer text than the field keeps its first maxLength bytes and the
// rest is read past, so that the fields after it stay in step.
void readText(InStream &in, char *field, size_t maxLength)
{
    quint8 length = 0;
    in >> length;
    // Clearing the whole field removes the tail of a longer earlier text, which would otherwise
    // still count in the bytewise operator==.
    std::memset(field, 0, maxLength);
    // A length of 40 for the 30-byte serial number keeps 30 bytes and leaves 10 to be read past
    // below.
    const size_t kept = std::min<size_t>(length, maxLength);
    in.readRaw(field, uint32_t(kept));
    // A uint8 length is at most 255, so the surplus fits this buffer whatever the sender
    // announces.
    char skipped[256];
    if (length > kept)
        in.readRaw(skipped, uint32_t(length - kept));
}

// A MAC on the wire: a uint64 with b0 in bits 47-40 down to b5 in bits 7-0.
void writeMac(OutStream &out, const ProcessorStatus::Mac &mac)
{
    // Each step moves the earlier bytes up by eight bits, so the six bytes end in the low 48 bits
    // and the top 16 stay zero: 02:00:00:00:00:01 becomes 0x020000000001.
    quint64 value = 0;
    for (uint8_t byte : mac)
        value = (value << 8) | byte;
    out << value;
}

void readMac(InStream &in, ProcessorStatus::Mac &mac)
{
    quint64 value = 0;
    in >> value;
    // The lowest byte is taken off first, so the array fills from its end. Bits 63-48 of the
    // received value are ignored.
    for (int i = 5; i >= 0; --i) {
        mac[size_t(i)] = uint8_t(value & 0xFF);
        value >>= 8;
    }
}

// Both halves travel in one 32-bit number: major 1 and minor 2 give 1 + 2 * 65536 = 131073. An
// unknown version, 0xFFFF in both halves, goes out as 0xFFFFFFFF and comes back unknown.
void writeFpga(OutStream &out, const ProcessorStatus::FpgaVersion &version)
{
    out << quint32(version.toWire());
}

void readFpga(InStream &in, ProcessorStatus::FpgaVersion &version)
{
    quint32 value = 0;
    in >> value;
    version = ProcessorStatus::FpgaVersion::fromWire(value);
}

// A 32-bit field that travels as one byte.
void readByteInto(InStream &in, uint32_t &field)
{
    // The writer sends the low byte of such a field, so values from 0 to 255 survive the round
    // trip, among them the default 100 of the boot source and reason.
    quint8 value = 0;
    in >> value;
    field = value;
}

// Any non-zero byte goes out as true and the reader stores exactly 1, so a flag holding 2 comes
// back as 1 and the two records then compare unequal.
void writeFlag(OutStream &out, uint8_t flag)
{
    out << bool(flag != 0);
}

void readFlag(InStream &in, uint8_t &flag)
{
    bool value = false;
    in >> value;
    flag = value ? 1 : 0;
}

// An absent card is written in full too, so a slot takes the same sequence of fields whether or
// not it is present.
void writeCard(OutStream &out, const ProcessorStatus::IoCardSlot &card)
{
    writeFlag(out, card.present);
    out << quint16(card.revision);
    writeText(out, card.serial, ProcessorStatus::CardSerialSize);
}

void readCard(InStream &in, ProcessorStatus::IoCardSlot &card)
{
    readFlag(in, card.present);
    in >> card.revision;
    readText(in, card.serial, ProcessorStatus::CardSerialSize);
}

// The port count is not sent: writer and reader must pass the same number for a family, and it
// must not exceed the six entries of the array.
void writeCounters(OutStream &out, const uint32_t (&counters)[6], int ports)
{
    for (int i = 0; i < ports; ++i)
        out << quint32(counters[i]);
}

// Entries from the given port count on are not touched and keep what the record held before.
void readCounters(InStream &in, uint32_t (&counters)[6], int ports)
{
    for (int i = 0; i < ports; ++i)
        in >> counters[i];
}

// The counters go out kind by kind, not port by port: all ports of a, then all of b, c and d. Six
// ports make 24 numbers, four ports make 16.
void writeDropped(OutStream &out, const ProcessorStatus::DroppedPackets &dropped, int ports)
{
    writeCounters(out, dropped.a, ports);
    writeCounters(out, dropped.b, ports);
    writeCounters(out, dropped.c, ports);
    writeCounters(out, dropped.d, ports);
}

void readDropped(InStream &in, ProcessorStatus::DroppedPackets &dropped, int ports)
{
    readCounters(in, dropped.a, ports);
    readCounters(in, dropped.b, ports);
    readCounters(in, dropped.c, ports);
    readCounters(in, dropped.d, ports);
}

// The order in which the Nerin part sends its first six temperatures.
constexpr int NerinMainSensors[] = {5, 6, 2, 7, 8, 9};

} // namespace ProcessorStatusStream

void ProcessorStatus::write(OutStream &out, uint64_t senderClockMs) const
{
    using namespace ProcessorStatusStream;
    out << quint8(bootLoaderMajor) << quint8(bootLoaderMinor) << firmwareVersion.toByteArray();
    writeText(out, buildRevision, BuildRevisionSize);
    // The caller's clock value is sent here, not the record's own senderClock, which holds the
    // clock of the last record read. Boot source and reason shrink to one byte each.
    out << quint8(bootSource) << quint8(bootReason) << quint64(senderClockMs) << quint32(dipSwitches);
    writeText(out, serialNumber, SerialNumberSize);
    // The constant false holds the place of a reserved bool that the reader consumes and drops;
    // without it, family and everything after it would shift by one byte.
    out << quint32(managementIp) << quint32(managementSubnetMask) << quint32(managementGateway)
        << quint32(userStorageCapacity) << quint32(userStorageAvailable) << quint32(systemStorageCapacity)
        << quint32(systemStorageAvailable) << false << quint8(family) << quint8(productType) << quint8(portCount)
        << quint8(overtempState);

    // The family byte has already been sent, so the reader knows which part follows. NoFamily or
    // an unlisted value sends nothing more.
    switch (family) {
    case Casko: {
        const CaskoPart &p = casko;
        out << quint8(p.trevokPicVersion[0]) << quint8(p.trevokPicVersion[1]) << quint8(p.frontPanelVersion[0])
            << quint8(p.frontPanelVersion[1]);
        writeFpga(out, p.mainFpgaVersion);
        writeFpga(out, p.dspFpgaVersion);
        writeFpga(out, p.dviCardFpgaVersion);
        writeFpga(out, p.ethExpCardFpgaVersion);
        writeMac(out, p.mainFpgaMac);
        writeMac(out, p.managementMac);
        writeMac(out, p.dspMac2);
        // The temperatures travel before the fans although the struct keeps them near the end of
        // the part; the stream order counts here.
        for (uint16_t t : p.temperatures)
            out << quint16(t);
        writeFlag(out, p.fanOk[0]);
        writeFlag(out, p.fanOk[1]);
        out << quint16(p.fanSpeed[0]) << quint16(p.fanSpeed[1]);
        // The expansion card is left out of this list because the four Ethernet card MACs go
        // between ethCard and it.
        for (const IoCardSlot *card : {&p.dviCard, &p.sdiCard, &p.dmxCard, &p.ethCard})
            writeCard(out, *card);
        for (const Mac &mac : p.ethCardMacs)
            writeMac(out, mac);
        writeCard(out, p.ethExpCard);
        for (const Mac &mac : p.ethExpCardMacs)
            writeMac(out, mac);
        writeDropped(out, p.droppedPackets, 6);
        break;
    }
    case Selvin: {
        const SelvinPart &p = selvin;
        writeMac(out, p.managementMac);
        writeFpga(out, p.fpgaVersion);
        out << quint16(p.dspTemperature);
        writeFlag(out, p.fanOk[0]);
        writeFlag(out, p.fanOk[1]);
        out << quint16(p.fanSpeed[0]) << quint16(p.fanSpeed[1]);
        for (const Mac &mac : p.ethernetIoMacs)
            writeMac(out, mac);
        // Four ports are sent for this family, so entries 4 and 5 of each counter array do not
        // travel.
        writeDropped(out, p.droppedPackets, 4);
        break;
    }
    case Nerin: {
        const NerinPart &p = nerin;
        for (uint8_t v : p.mainMcuVersion)
            out << quint8(v);
        for (uint8_t v : p.hdmiMcuVersion)
            out << quint8(v);
        writeFpga(out, p.mainFpgaVersion);
        // cpuModel is a 32-bit member but travels as one byte, which read() widens again.
        out << quint8(p.mainBoardRevision) << quint8(p.cpuVendor) << quint8(p.cpuModel);
        writeMac(out, p.managementMac);
        writeMac(out, p.fpgaMacA);
        writeMac(out, p.fpgaMacB);
        // Sensors 0, 1, 3 and 4 are not sent. Sensors 10 to 15 follow later, after the card MACs,
        // so the temperatures are split into two runs.
        for (int sensor : NerinMainSensors)
            out << quint16(p.temperatures[sensor]);
        for (uint8_t ok : p.fanOk)
            writeFlag(out, ok);
        for (uint16_t speed : p.fanSpeed)
            out << quint16(speed);
        writeFlag(out, p.ioCardPresent);
        out << quint8(p.ioCardType) << quint16(p.ioCardRevision) << quint8(p.ioCardBomRevision);
        for (uint8_t v : p.phyFirmwareVersion)
            out << quint8(v);
        for (const Mac &mac : p.ioCardMacs)
            writeMac(out, mac);
        for (int sensor = 10; sensor < 16; ++sensor)
            out << quint16(p.temperatures[sensor]);
        out << quint32(p.bufferFlipDelay);
        for (uint32_t t : p.maxFrameTime)
            out << quint32(t);
        break;
    }
    default:
        break;
    }
}

// Overwrites the record in place. Parts of other families, unsent sensors and counters, and the
// padding keep their earlier content, so a default-constructed target is needed for a result that
// depends on the stream alone. An exception from the stream leaves the fields read so far changed.
void ProcessorStatus::read(InStream &in)
{
    using namespace ProcessorStatusStream;
    QByteArray version;
    in >> bootLoaderMajor >> bootLoaderMinor >> version;
    firmwareVersion = SoftwareVersion::fromByteArray(version);
    readText(in, buildRevision, BuildRevisionSize);
    readByteInto(in, bootSource);
    readByteInto(in, bootReason);
    // uint64_t and quint64 can be different types (unsigned long and unsigned long long on 64-bit
    // Linux), so the value passes through a quint64 local before it is assigned.
    quint64 clock = 0;
    in >> clock >> dipSwitches;
    senderClock = clock;
    readText(in, serialNumber, SerialNumberSize);
    bool reserved = false;
    in >> managementIp >> managementSubnetMask >> managementGateway >> userStorageCapacity >> userStorageAvailable >>
        systemStorageCapacity >> systemStorageAvailable >> reserved >> family >> productType >> portCount;
    readByteInto(in, overtempState);
    // The reserved bool from the stream is discarded and the member set to zero, so it cannot make
    // two records differ.
    reserved1 = 0;

    // The family was just taken from the stream, not from what the record held before, so the
    // sender decides which part is filled.
    switch (family) {
    case Casko: {
        CaskoPart &p = casko;
        in >> p.trevokPicVersion[0] >> p.trevokPicVersion[1] >> p.frontPanelVersion[0] >> p.frontPanelVersion[1];
        readFpga(in, p.mainFpgaVersion);
        readFpga(in, p.dspFpgaVersion);
        readFpga(in, p.dviCardFpgaVersion);
        readFpga(in, p.ethExpCardFpgaVersion);
        readMac(in, p.mainFpgaMac);
        readMac(in, p.managementMac);
        readMac(in, p.dspMac2);
        for (uint16_t &t : p.temperatures)
            in >> t;
        readFlag(in, p.fanOk[0]);
        readFlag(in, p.fanOk[1]);
        in >> p.fanSpeed[0] >> p.fanSpeed[1];
        for (IoCardSlot *card : {&p.dviCard, &p.sdiCard, &p.dmxCard, &p.ethCard})
            readCard(in, *card);
        for (Mac &mac : p.ethCardMacs)
            readMac(in, mac);
        readCard(in, p.ethExpCard);
        for (Mac &mac : p.ethExpCardMacs)
            readMac(in, mac);
        readDropped(in, p.droppedPackets, 6);
        break;
    }
    case Selvin: {
        SelvinPart &p = selvin;
        readMac(in, p.managementMac);
        readFpga(in, p.fpgaVersion);
        in >> p.dspTemperature;
        readFlag(in, p.fanOk[0]);
        readFlag(in, p.fanOk[1]);
        in >> p.fanSpeed[0] >> p.fanSpeed[1];
        for (Mac &mac : p.ethernetIoMacs)
            readMac(in, mac);
        readDropped(in, p.droppedPackets, 4);
        break;
    }
    case Nerin: {
        NerinPart &p = nerin;
        for (uint8_t &v : p.mainMcuVersion)
            in >> v;
        for (uint8_t &v : p.hdmiMcuVersion)
            in >> v;
        readFpga(in, p.mainFpgaVersion);
        in >> p.mainBoardRevision >> p.cpuVendor;
        readByteInto(in, p.cpuModel);
        readMac(in, p.managementMac);
        readMac(in, p.fpgaMacA);
        readMac(in, p.fpgaMacB);
        // Uses the same index table as write(), so each value returns to the sensor it came from.
        for (int sensor : NerinMainSensors)
            in >> p.temperatures[sensor];
        for (uint8_t &ok : p.fanOk)
            readFlag(in, ok);
        for (uint16_t &speed : p.fanSpeed)
            in >> speed;
        readFlag(in, p.ioCardPresent);
        in >> p.ioCardType >> p.ioCardRevision >> p.ioCardBomRevision;
        for (uint8_t &v : p.phyFirmwareVersion)
            in >> v;
        for (Mac &mac : p.ioCardMacs)
            readMac(in, mac);
        // The second run of temperatures; it has to stay between the card MACs and the buffer flip
        // delay, as in write().
        for (int sensor = 10; sensor < 16; ++sensor)
            in >> p.temperatures[sensor];
        in >> p.bufferFlipDelay;
        for (uint32_t &t : p.maxFrameTime)
            in >> t;
        break;
    }
    default:
        // No family part: the record ends after the common part.
        break;
    }
}

std::optional<float> ProcessorStatus::temperature(int index) const
{
    // The stored values are raw counts of an eighth of a degree: 360 gives 45.0.
    constexpr float DegreesPerUnit = 0.125f;
    switch (family) {
    case Casko:
        if (index >= 0 && index <= 4)
            return casko.temperatures[index] * DegreesPerUnit;
        break;
    case Selvin:
        if (index == 0)
            return selvin.dspTemperature * DegreesPerUnit;
        break;
    case Nerin:
        // Sensors 10 to 15 are reported only while ioCardType is 0. With the default type NoIoCard
        // they yield nothing, even if the array holds values for them.
        if (index == 2 || (index >= 5 && index <= 9) || (index >= 10 && index <= 15 && nerin.ioCardType == 0))
            return nerin.temperatures[index] * DegreesPerUnit;
        break;
    default:
        break;
    }
    return std::nullopt;
}

namespace ProcessorStatusStream {

// The fan entry of the record's family: two fans for Casko and Selvin, three for Nerin.
template<class T, size_t Two, size_t Three>
std::optional<T> fanEntry(uint8_t family, int index, const T (&casko)[Two], const T (&selvin)[Two],
                          const T (&nerin)[Three])
{
    // The later checks compare only the upper bound, so a negative index has to be turned away
    // first.
    if (index < 0)
        return std::nullopt;
    // The bounds come from the array types. Index 2 therefore gives nothing for Casko and Selvin
    // but the third fan for Nerin, and a record of no family reaches the final nullopt.
    if (family == ProcessorStatus::Casko && index < int(Two))
        return casko[index];
    if (family == ProcessorStatus::Selvin && index < int(Two))
        return selvin[index];
    if (family == ProcessorStatus::Nerin && index < int(Three))
        return nerin[index];
    return std::nullopt;
}

} // namespace ProcessorStatusStream

std::optional<uint8_t> ProcessorStatus::fanOk(int index) const
{
    return ProcessorStatusStream::fanEntry(family, index, casko.fanOk, selvin.fanOk, nerin.fanOk);
}

std::optional<uint16_t> ProcessorStatus::fanSpeed(int index) const
{
    return ProcessorStatusStream::fanEntry(family, index, casko.fanSpeed, selvin.fanSpeed, nerin.fanSpeed);
}

QString ProcessorStatus::buildRevisionText() const
{
    // The explicit length is needed because a revision of 23 characters fills the field without a
    // NUL.
    return QString::fromLatin1(buildRevision, int(strnlen(buildRevision, BuildRevisionSize)));
}

QString ProcessorStatus::serialNumberText() const
{
    return QString::fromLatin1(serialNumber, int(strnlen(serialNumber, SerialNumberSize)));
}

void ProcessorStatus::setSerialNumber(const QString &text)
{
    // The cut is made on the Latin-1 bytes, one per character, so at most 30 remain. A text of
    // exactly 30 fills the field and leaves no NUL, which serialNumberText() allows for.
    const QByteArray latin1 = text.toLatin1().left(int(SerialNumberSize));
    // Clearing first pads a shorter text with NULs and removes the rest of a longer old one, which
    // the bytewise comparison would otherwise see.
    std::memset(serialNumber, 0, SerialNumberSize);
    std::memcpy(serialNumber, latin1.constData(), size_t(latin1.size()));
}

// Parts of unused families and senderClock count as well, so two otherwise equal records read at
// different sender times are unequal.
bool ProcessorStatus::operator==(const ProcessorStatus &other) const
{
    // Every byte belongs to a member (no hidden padding), so the bytes are the value.
    return std::memcmp(this, &other, sizeof(ProcessorStatus)) == 0;
}

QByteArray formatMacAddress(const ProcessorStatus::Mac &mac)
{
    // The text takes 17 characters and a NUL, so it fits with room to spare.
    char text[32];
    std::snprintf(text, sizeof(text), "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
    return QByteArray(text);
}

// Expects the address as a number in host order: 0xFFFFFF00 gives 255.255.255.0.
QString formatIpAddress(uint32_t address)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg((address >> 24) & 0xFF)
        .arg((address >> 16) & 0xFF)
        .arg((address >> 8) & 0xFF)
        .arg(address & 0xFF);
}

// Reads two consecutive elements, so the pointer must refer to at least two numbers.
QString formatVersionPair(const uint16_t *pair)
{
    return QStringLiteral("%1.%2").arg(pair[0]).arg(pair[1]);
}

// Fractions of a second are cut off, not rounded. 90061000 ms are 90061 s, one day and 3661 s, and
// give "1d 01h 01m 01s".
QString formatUptime(uint64_t uptimeMs)
{
    const uint64_t seconds = uptimeMs / 1000;
    const uint64_t days = seconds / 86400;
    const auto two = [](uint64_t value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    // Hours are taken modulo 24 because whole days are split off separately.
    const QString time =
        QStringLiteral("%1h %2m %3s").arg(two(seconds / 3600 % 24), two(seconds / 60 % 60), two(seconds % 60));
    if (days > 0)
        return QStringLiteral("%1d ").arg(days) + time;
    return time;
}

QString formatUptime()
{
    return formatUptime(uptimeMs());
}

// The known codes have gaps: 4, 6 and the record's default 255 all end in "Unknown".
QString cpuVendorName(uint8_t vendor)
{
    switch (vendor) {
    case 0:
        return QStringLiteral("Intel");
    case 1:
        return QStringLiteral("Cyrix");
    case 2:
        return QStringLiteral("AMD");
    case 3:
        return QStringLiteral("UMC");
    case 5:
        return QStringLiteral("Centaur");
    case 7:
        return QStringLiteral("Transmeta");
    case 8:
        return QStringLiteral("NSC");
    case 9:
        return QStringLiteral("HYGON");
    case 10:
        return QStringLiteral("Zhaoxin");
    default:
        return QStringLiteral("Unknown");
    }
}

// The record's default model 3 falls through to "Unknown".
QString cpuCodeName(uint32_t model)
{
    switch (model) {
    case 0:
        return QStringLiteral("eKabini");
    case 1:
        return QStringLiteral("Steppe-Eagle");
    case 2:
        return QStringLiteral("Ryzen");
    default:
        return QStringLiteral("Unknown");
    }
}

QByteArray buildRevision()
{
#ifdef CORVANE_BUILD_REVISION
    // QByteArrayLiteral needs a string literal, so the macro must be defined with its quotes
    // included.
    return QByteArrayLiteral(CORVANE_BUILD_REVISION);
#else
    return QByteArrayLiteral("unknown");
#endif
}
