#pragma once
// The identity of a fixture pack (FixturePack::Id, registry code 151): the UUID of its source,
// its firmware version packed into 32 bits (major in the most significant byte, then minor, patch
// and suffix) and the issue of that version (0 is issue "A").
//
// Packs order by firmware version as an unsigned number, then by issue, then by UUID in QUuid's
// order; so for one major.minor.patch a release precedes RC, RC BETA, BETA DEBUG. The library
// names pack files after toString and sends the 21-byte form to management clients; the bundle
// header holds it too.
//
// A plain value; any thread.

#include "vortan_core/SoftwareVersion.h"

#include <QByteArray>
#include <QChar>
#include <QMetaType>
#include <QString>
#include <QUuid>
#include <QtGlobal>

#include <cstdint>

class InStream;
class OutStream;

struct FixturePackId
{
    static constexpr uint32_t staticTypeId() { return 151; }
    uint32_t typeId() const { return staticTypeId(); }
    static constexpr const char *className = "FixturePack::Id";

    // The length of the byte form: 16 UUID bytes (RFC 4122 order), the firmware version
    // big-endian, the issue.
    static constexpr int ByteSize = 21;

    QUuid sourceUuid;
    quint32 firmwareVersion = 0xFFFFFFFF;
    quint8 issue = 0xFF;

    FixturePackId() = default;
    FixturePackId(const QUuid &uuid, quint32 version, quint8 issueNumber)
        : sourceUuid(uuid), firmwareVersion(version), issue(issueNumber)
    { }
    FixturePackId(const QUuid &uuid, const SoftwareVersion &version, quint8 issueNumber)
        : sourceUuid(uuid), firmwareVersion(packVersion(version)), issue(issueNumber)
    { }

    // UUID and firmware version equal; the issue is not looked at.
    bool isSameRelease(const FixturePackId &other) const;
    SoftwareVersion softwareVersion() const;
    // "A" for issue 0 up to "Z" for 25; "#" from 26 on.
    QChar issueLetter() const;
    // The UUID in braces and lower case, "_", the version as "M.m<.p><.B>", "_Issue_", the issue
    // letter: {…}_2.1_Issue_B, {…}_3.6.2.BETA4_Issue_A.
    QString toString() const;

    QByteArray toByteArray() const;
    // The first 21 bytes of a longer array; the default identity for a shorter one.
    static FixturePackId fromByteArray(const QByteArray &bytes);

    static quint32 packVersion(const SoftwareVersion &version);
    static SoftwareVersion unpackVersion(quint32 version);
};

bool operator==(const FixturePackId &a, const FixturePackId &b);
bool operator<(const FixturePackId &a, const FixturePackId &b);
inline bool operator!=(const FixturePackId &a, const FixturePackId &b)
{
    return !(a == b);
}
inline bool operator>(const FixturePackId &a, const FixturePackId &b)
{
    return b < a;
}
inline bool operator<=(const FixturePackId &a, const FixturePackId &b)
{
    return !(b < a);
}
inline bool operator>=(const FixturePackId &a, const FixturePackId &b)
{
    return !(a < b);
}

// The archive form: the UUID, the 32-bit firmware version, the 8-bit issue. Holders wrap it in a
// value block of code 151.
InStream &operator>>(InStream &in, FixturePackId &id);
OutStream &operator<<(OutStream &out, const FixturePackId &id);

Q_DECLARE_METATYPE(FixturePackId)
