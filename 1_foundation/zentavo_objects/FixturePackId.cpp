/*
 * Packs, compares, prints and serializes the identity of a fixture pack. The version stays packed
 * in one number whose top byte is the major version, so a plain unsigned comparison orders
 * releases; it is unpacked just for display.
 */
#include "zentavo_objects/FixturePackId.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

#include <QtEndian>

#include <tuple>

quint32 FixturePackId::packVersion(const SoftwareVersion &version)
{
    // Widening before the shift matters: a major version of 128 or more would not fit a signed int
    // once shifted by 24. Version 3.6.2 with suffix 4 becomes 0x03060204.
    return quint32(version.major) << 24 | quint32(version.minor) << 16 | quint32(version.patch) << 8 | version.suffix;
}

SoftwareVersion FixturePackId::unpackVersion(quint32 version)
{
    return SoftwareVersion(quint8(version >> 24), quint8(version >> 16), quint8(version >> 8), quint8(version));
}

bool FixturePackId::isSameRelease(const FixturePackId &other) const
{
    return sourceUuid == other.sourceUuid && firmwareVersion == other.firmwareVersion;
}

SoftwareVersion FixturePackId::softwareVersion() const
{
    return unpackVersion(firmwareVersion);
}

QChar FixturePackId::issueLetter() const
{
    // The default issue 0xFF therefore shows as "#".
    return issue < 26 ? QChar('A' + issue) : QChar('#');
}

QString FixturePackId::toString() const
{
    return sourceUuid.toString().toLower() + QLatin1Char('_') +
        formatSoftwareVersion(softwareVersion(), QStringLiteral("M.m<.p><.B>")) + QStringLiteral("_Issue_") +
        issueLetter();
}

QByteArray FixturePackId::toByteArray() const
{
    QByteArray bytes = sourceUuid.toRfc4122();
    char version[4];
    // The fixed byte order makes the result the same on every machine and matches the read in
    // fromByteArray.
    qToBigEndian(firmwareVersion, version);
    bytes.append(version, 4);
    bytes.append(char(issue));
    return bytes;
}

FixturePackId FixturePackId::fromByteArray(const QByteArray &bytes)
{
    if (bytes.size() < ByteSize)
        return FixturePackId();
    // Bytes 0 to 15 are the UUID, 16 to 19 the version and 20 the issue. The cast restores issues
    // above 127 where char is signed.
    return FixturePackId(QUuid::fromRfc4122(bytes.left(16)), qFromBigEndian<quint32>(bytes.constData() + 16),
                         quint8(bytes.at(20)));
}

bool operator==(const FixturePackId &a, const FixturePackId &b)
{
    return a.firmwareVersion == b.firmwareVersion && a.issue == b.issue && a.sourceUuid == b.sourceUuid;
}

bool operator<(const FixturePackId &a, const FixturePackId &b)
{
    // The issue counts only between equal versions: 0x02010000 with issue 1 sorts before
    // 0x02010100 with issue 0. The UUID breaks the remaining ties, which keeps this order
    // consistent with operator==.
    if (std::tie(a.firmwareVersion, a.issue) != std::tie(b.firmwareVersion, b.issue))
        return std::tie(a.firmwareVersion, a.issue) < std::tie(b.firmwareVersion, b.issue);
    return a.sourceUuid < b.sourceUuid;
}

InStream &operator>>(InStream &in, FixturePackId &id)
{
    return in >> id.sourceUuid >> id.firmwareVersion >> id.issue;
}

OutStream &operator<<(OutStream &out, const FixturePackId &id)
{
    return out << id.sourceUuid << id.firmwareVersion << id.issue;
}
