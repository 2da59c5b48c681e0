#pragma once
// A panel profile stored on the unit (Calvio::CachedProfile, type 268): the metadata of one
// profile bundle file (".kvp") in the profile folder and that file's path. The objects live in the
// run-time array "calvio_profiles" (id 17) and are rebuilt from the folder; they hold no curves,
// which are read from the file each time a profile is applied (fixture_library/CalvioProfiles.h).
//
// Stream form (no field depends on the stream version): name, id, the panel type in a value block
// of code 149, the software and the firmware version as 32 bits each (major most significant),
// the firmware revision, the note, the operating modes in a map block (count, then id and name
// per entry in ascending id), the timestamp. The path is not stored.
//
// Owned by the database and used under its rules.

#include "archive/ArchiveTypes.h"
#include "archive/ObjectBase.h"
#include "archive/ObjectHandle.h"
#include "vortan_core/PanelFirmwareVersion.h"
#include "vortan_core/SoftwareVersion.h"
#include "zentavo_objects/FixTemplateKey.h"

#include <QDateTime>
#include <QString>
#include <QUuid>
#include <QtGlobal>

#include <map>
#include <memory>

namespace Calvio {

// The array of the stored profiles in the current database.
constexpr Archive::ArrayId CachedProfilesArrayId = 17;
constexpr uint32_t CachedProfilesArrayCapacity = 512;

// What a profile says of itself ("metadata.xml" of its bundle).
struct CommonMetadata
{
    QString name;
    QUuid id;
    FixTemplateKey identity; // the panel type the profile is for
    SoftwareVersion softwareVersion;
    SoftwareVersion firmwareVersion;
    quint16 firmwareRevision = 0xFFFF;
    QString note;
    std::map<quint8, QString> operatingModes;
    QDateTime timestamp;

    PanelFirmwareVersion firmware() const { return {firmwareVersion, firmwareRevision}; }

    bool operator==(const CommonMetadata &other) const;
    bool operator!=(const CommonMetadata &other) const { return !(*this == other); }
};

class CachedProfile : public Archive::ObjectBase
{
public:
    static constexpr uint32_t staticTypeId() { return 268; }

    CachedProfile() = default;
    CachedProfile(const CachedProfile &) = default;
    CachedProfile &operator=(const CachedProfile &) = default;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    uint32_t typeId() const override { return staticTypeId(); }
    std::unique_ptr<Archive::ObjectBase> clone() const override;

    // Reading bundle files belongs to the fixture library, which defines these two
    // (fixture_library/CalvioProfiles.cpp): a new profile loaded from the bundle file at the path
    // (empty on failure), and the metadata and path of the file taken over (unchanged on failure).
    static Archive::ObjectPtr create(const QString &path);
    bool loadFromFile(const QString &path);

    CommonMetadata metadata;
    QString path; // the bundle file it was loaded from
};

} // namespace Calvio
