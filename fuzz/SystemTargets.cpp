// Targets of the readers of the system layer: DHCP replies and ARP packets from the network,
// archives from a USB stick, and the version and duration texts.

#include "FuzzTarget.h"

#include "os/net/ArpPacket.h"
#include "os/net/DhcpMessage.h"
#include "os/util/Duration.h"
#include "vortan_core/FileArchive.h"
#include "vortan_core/SoftwareVersion.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace fuzz {
namespace {

// ---- dhcp-message: a received reply of any length, read as the client reads it.

void runDhcpMessage(const uint8_t *data, size_t size)
{
    DhcpMessage message;
    // Bytes past the fixed message size are dropped, so the copy cannot run over the message.
    const size_t received = std::min(size, DhcpMessage::Size);
    std::memcpy(message.data(), data, received);
    // The results of these four reads are not used; they must only cope with a message of which
    // any part may be missing.
    message.xid();
    message.yiaddr();
    message.hasMagicCookie();
    message.chaddrIs(MacAddress{});
    // The lengths are unsigned, so a reply that ends before the options has to give 0 here; the
    // bare subtraction would wrap to a huge length. A reply 5 bytes past the offset gives 5.
    const size_t optionsLength = received > DhcpMessage::OptionsOffset ? received - DhcpMessage::OptionsOffset : 0;
    const uint8_t *end = message.data() + DhcpMessage::OptionsOffset + optionsLength;
    // The counter is an int because a uint8_t would wrap before 256 and the loop would not end.
    // The codes 0 and 255, which DHCP uses for padding and the end mark, are asked for as well.
    for (int code = 0; code < 256; ++code) {
        uint8_t length = 0;
        const uint8_t *option = message.findOption(uint8_t(code), optionsLength, &length);
        // A value may end exactly at the end of the received options, hence the strict comparison.
        // An option that was not found has no range to check.
        if (option && (option < message.data() + DhcpMessage::OptionsOffset || option + length > end))
            fail("an option outside the received options");
        uint32_t address = 0;
        message.addressOption(uint8_t(code), optionsLength, &address);
    }
}

std::vector<NamedInput> dhcpSeeds()
{
    const MacAddress mac{{0x02, 0x00, 0x5E, 0x10, 0x20, 0x30}};
    DhcpMessage offer = DhcpMessage::clientMessage(DhcpMessageType::Offer, 0x11223344, mac);
    // The message starts out as a client's, so its op byte is set to 2, the reply code, to make it
    // look like a server's.
    offer.data()[DhcpMessage::OpOffset] = 2;
    offer.writeAddress(DhcpMessage::YiaddrOffset, 0xC0A80A05);
    addDhcpAddressOption(offer, DhcpOptionCode::SubnetMask, 0xFFFFFF00);
    addDhcpAddressOption(offer, DhcpOptionCode::Router, 0xC0A80A01);
    addDhcpAddressOption(offer, DhcpOptionCode::ServerIdentifier, 0xC0A80A01);
    // The lease time is a big-endian number of seconds: 0x0E10 is 3600, one hour.
    const uint8_t lease[] = {0, 0, 0x0E, 0x10};
    addDhcpOption(offer, DhcpOptionCode::LeaseTime, sizeof lease, lease);
    const DhcpMessage discover = DhcpMessage::clientMessage(DhcpMessageType::Discover, 1, mac);
    const auto bytes = [](const DhcpMessage &message) {
        return QByteArray(reinterpret_cast<const char *>(message.data()), int(DhcpMessage::Size));
    };
    return {{QStringLiteral("offer"), bytes(offer)}, {QStringLiteral("discover"), bytes(discover)}};
}

// ---- arp-packet

void runArpPacket(const uint8_t *data, size_t size)
{
    ArpPacket packet;
    // Refusing the bytes is a good outcome; only a packet that was accepted has to survive being
    // written and read again.
    if (!ArpPacket::parse(data, size, &packet))
        return;
    const std::array<uint8_t, ArpPacket::Size> bytes = packet.serialize();
    ArpPacket back;
    // Fields are compared and not raw bytes, so the check does not depend on anything in the input
    // that the packet does not keep.
    if (!ArpPacket::parse(bytes.data(), bytes.size(), &back) || back.operation != packet.operation ||
        back.senderMac != packet.senderMac || back.senderAddress != packet.senderAddress ||
        back.targetMac != packet.targetMac || back.targetAddress != packet.targetAddress)
        fail("a packet does not read back once written");
}

std::vector<NamedInput> arpSeeds()
{
    ArpPacket request;
    request.senderMac = MacAddress{{0x02, 0x00, 0x5E, 0x10, 0x20, 0x30}};
    request.senderAddress = 0xA9FE0102;
    request.targetAddress = 0xA9FE0103;
    // The reply is a copy of the request and changes only the operation and the target's hardware
    // address.
    ArpPacket reply = request;
    reply.operation = ArpPacket::Reply;
    reply.targetMac = MacAddress{{0x02, 1, 2, 3, 4, 5}};
    const auto bytes = [](const ArpPacket &packet) {
        const auto serialized = packet.serialize();
        return QByteArray(reinterpret_cast<const char *>(serialized.data()), int(serialized.size()));
    };
    return {{QStringLiteral("request"), bytes(request)}, {QStringLiteral("reply"), bytes(reply)}};
}

// ---- file-archive: byte 0 the format, the rest the archive, extracted into a fresh folder;
// nothing may land outside it.

void checkInside(const QString &sandbox, const QString &target)
{
    // The slash keeps a neighbour such as "target2" from passing as a path inside "target".
    const QString prefix = target + QLatin1Char('/');
    // The walk starts at the parent of the target, so a file that climbed one level up is found.
    // Hidden and system entries are listed too, which brings in names with a leading dot and
    // broken links.
    QDirIterator all(sandbox, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                     QDirIterator::Subdirectories);
    while (all.hasNext()) {
        const QString path = all.next();
        if (path != target && !path.startsWith(prefix))
            fail("an archive wrote outside its target folder");
        const QFileInfo info(path);
        // A link inside the folder can still lead out of it, so where it points is held to the
        // same rule as the path itself.
        if (info.isSymLink()) {
            const QString pointed = QFileInfo(info.symLinkTarget()).absoluteFilePath();
            if (pointed != target && !pointed.startsWith(prefix))
                fail("an archive left a link that points outside its target folder");
        }
    }
}

void runFileArchive(const uint8_t *data, size_t size)
{
    if (size < 1)
        return;
    const QString sandbox = scratchFolder() + QStringLiteral("/archive");
    const QString target = sandbox + QStringLiteral("/target");
    // The previous input's files go first, otherwise they would be blamed on this archive.
    QDir(sandbox).removeRecursively();
    if (!QDir().mkpath(target))
        fail("cannot make the target folder");
    QByteArray bytes = bytesOf(data + 1, size - 1);
    // The buffer reads from bytes without owning it, so bytes is declared before the buffer and
    // outlives both it and the archive.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    FileArchive archive;
    FileArchive::ExtractionLimits limits;
    // At most 1000 entries and 16 MiB keep a small archive from unpacking into a huge one. The
    // reserves are 0 so that the outcome does not depend on how full the machine's disk is.
    limits.maxEntries = 1000;
    limits.maxBytes = 16u << 20;
    limits.reservedFreeBytes = 0;
    limits.reservedFreeInodes = 0;
    archive.setExtractionLimits(limits);
    // The format is the remainder by 4, so a first byte of 5 means format 1. Whether the
    // extraction succeeds is not checked, because a broken archive may fail at any entry.
    if (archive.open(FileArchive::Read, &buffer, data[0] % 4))
        archive.extractAll(target);
    archive.close();
    // The check runs after failures too: an archive refused halfway may already have written
    // files.
    checkInside(sandbox, target);
}

std::vector<NamedInput> archiveSeeds()
{
    std::vector<NamedInput> seeds;
    const char *names[] = {"tar-gzip", "tar", "zip", "7-zip"};
    // The format number also indexes the names and becomes the seed's first byte, so the
    // enumerators must run from 0 in the order of the names.
    for (int format = FileArchive::TarGzip; format <= FileArchive::SevenZip; ++format) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        FileArchive archive;
        // Closing is part of the chain because it finishes the archive; bytes is complete only
        // after that. The first step that fails stops the rest.
        if (!archive.open(FileArchive::Write, &buffer, format) ||
            !archive.addData("panel profile\n", QStringLiteral("profiles/a.txt")) ||
            !archive.addEmptyFile(QStringLiteral("empty")) ||
            !archive.addData(QByteArray(300, 'z'), QStringLiteral("z")) || !archive.close())
            fail("cannot write a seed archive");
        seeds.push_back({QLatin1String(names[format]), QByteArray(1, char(format)) + bytes});
    }
    return seeds;
}

// Archives followed by more than their padding: a second copy, more zeros than a tar record.
std::vector<NamedInput> archiveRegressions()
{
    std::vector<NamedInput> inputs;
    for (const NamedInput &seed : archiveSeeds()) {
        // The format byte is taken off, so that the second copy begins as a bare archive directly
        // after the first.
        const QByteArray archive = seed.bytes.mid(1);
        inputs.push_back({seed.name + QStringLiteral("-twice"), seed.bytes + archive});
        // 1 << 14 is 16384 zeros, more than the usual tar record of 20 blocks of 512 bytes, 10240
        // in all.
        inputs.push_back({seed.name + QStringLiteral("-zeros"), seed.bytes + QByteArray(1 << 14, '\0')});
    }
    return inputs;
}

// ---- version-text: a version text, a newline, then a pattern to write it with.

void runVersionText(const uint8_t *data, size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const int newline = input.indexOf(QLatin1Char('\n'));
    // Without a newline the whole input is the version text, and the pattern step at the end is
    // skipped.
    const QString text = newline < 0 ? input : input.left(newline);
    const SoftwareVersion version = SoftwareVersion::fromString(text);
    // Whatever version the text gave, even from nonsense, both of its written forms must read back
    // as the same version.
    for (bool full : {false, true}) {
        if (SoftwareVersion::fromString(version.toString(full)) != version)
            fail("a version does not read back from its own text");
    }
    if (SoftwareVersion::fromByteArray(version.toByteArray()) != version)
        fail("a version does not read back from its bytes");
    // Up to four raw bytes are also read as a stored version. A shorter input gives a shorter
    // array, which tests the length handling.
    SoftwareVersion::fromByteArray(bytesOf(data, std::min<size_t>(size, 4)));
    // The pattern may be empty: "1.2" and a newline with nothing after it still calls the
    // formatter.
    if (newline >= 0)
        formatSoftwareVersion(version, input.mid(newline + 1));
}

std::vector<NamedInput> versionSeeds()
{
    return {
        {QStringLiteral("release"), SoftwareVersion(1, 2, 3).toString(true).toUtf8()},
        {QStringLiteral("rc"), SoftwareVersion(4, 5, 0, 0x40 | 4).toString(false).toUtf8() + "\nM.m<.p><.B>"},
        {QStringLiteral("beta-pattern"), SoftwareVersion(2, 0, 1, 0x80 | 2).toString(true).toUtf8() + "\n%M<.T n>"},
    };
}

// ---- duration-text: a duration text; its first eight bytes also as a number of milliseconds.

void runDurationText(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const int32_t parsed = parseDuration(text);
    // The result counts hundredths of a second, so 24 hours are 8640000.
    if (parsed > MaxParsedDuration)
        fail("a parsed duration beyond 24 hours");
    // The short text drops a fraction of a second after hours or minutes with no whole seconds
    // ("1h 1m" for 1h 1m 0.5s), and keeps everything else.
    if (parsed >= 0 && std::abs(parseDuration(formatDurationShort(parsed)) - parsed) >= HundredthsPerSecond)
        fail("a duration does not read back from its own text");
    // The split is called for negative results as well, unlike the check above.
    splitDuration(parsed);
    if (size >= 8) {
        int64_t ms = 0;
        // The bytes are copied because data need not be aligned for a 64-bit read. The same bytes
        // also choose the options below, and the signed casts let the counts go negative: 0xFF
        // gives -1.
        std::memcpy(&ms, data, sizeof ms);
        formatDuration(ms, int(int8_t(data[0])), data[1] & 1);
        formatClock(ms, int(int8_t(data[2])), data[3] & 1, data[4] & 1);
    }
}

std::vector<NamedInput> durationSeeds()
{
    // The first seed is 366150 hundredths, 1h 1m 1.5s. The last is 93784005 milliseconds, 1 day, 2
    // hours, 3 minutes and 4.005 seconds, so each unit has a part in it.
    return {
        {QStringLiteral("short"), formatDurationShort(360000 + 6000 + 150).toUtf8()},
        {QStringLiteral("upper"), QByteArray("2H5M0")},
        {QStringLiteral("seconds"), QByteArray("1.505s")},
        {QStringLiteral("long"), formatDuration(93784005, 3, true).toUtf8()},
    };
}

} // namespace

std::vector<Target> systemTargets()
{
    // The last field is null for a target without regression inputs.
    return {
        {"dhcp-message", runDhcpMessage, dhcpSeeds, nullptr},
        {"arp-packet", runArpPacket, arpSeeds, nullptr},
        {"file-archive", runFileArchive, archiveSeeds, archiveRegressions},
        {"version-text", runVersionText, versionSeeds, nullptr},
        {"duration-text", runDurationText, durationSeeds, nullptr},
    };
}

} // namespace fuzz
