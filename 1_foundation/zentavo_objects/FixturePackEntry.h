#pragma once
// A pack's record of one panel type (FixturePack::FixtureEntry, registry code 2000) and the
// firmware parts it names (FixturePack::FirmwarePart). The manifest holds every field but the
// three spare values; the archive form (the template store, session data) holds every field but
// the firmware parts.
//
// Plain values; any thread.

#include "vortan_core/SoftwareVersion.h"
#include "zentavo_objects/FixTemplateKey.h"

#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <map>
#include <vector>

class InStream;
class OutStream;

// One part of a panel type's firmware: the section it fills and its file per receiver card type.
// Card type -1 stands for every card type and sorts first; of two options for one card type the
// first stays.
struct FixturePackFirmwarePart
{
    static constexpr qint32 AnyCardType = -1;

    quint32 sectionType = 0;
    std::map<qint32, QString> options;

    bool operator==(const FixturePackFirmwarePart &other) const
    {
        return sectionType == other.sectionType && options == other.options;
    }
};

struct FixturePackFixtureEntry
{
    static constexpr uint32_t staticTypeId() { return 2000; }
    uint32_t typeId() const { return staticTypeId(); }
    static constexpr const char *className = "FixturePack::FixtureEntry";

    FixTemplateKey key;
    qint32 spare1 = -1;
    qint32 spare2 = -1;
    qint32 spare3 = -1;
    qint32 fixtureClass = -1; // a FixtureClass, 4 for a class text the manifest reader did not know
    QString name;
    std::vector<FixturePackFirmwarePart> parts;
    SoftwareVersion toolVersion;
    quint16 revision = 0xFFFF;
    QString releaseNote;
};

// The archive form: the key in a value block of code 149, the spare values and the class as 8
// bits each (read back zero-extended: -1 returns as 255), the name, the tool version as 32 bits
// (major most significant), the revision and the release note. The parts are not stored.
InStream &operator>>(InStream &in, FixturePackFixtureEntry &entry);
OutStream &operator<<(OutStream &out, const FixturePackFixtureEntry &entry);
