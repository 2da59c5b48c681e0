/*
 * Packs the version record into the byte form kept with a project, reads it back, and picks the
 * version text to show for a stream that is too new.
 */
#include "main/ProjectVersionRecord.h"

#include <QDataStream>
#include <QIODevice>

QByteArray ProjectVersionRecord::toUserData() const
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out << formatFlag << version.toByteArray() << buildRevision;
    return data;
}

bool ProjectVersionRecord::fromUserData(const QByteArray &data, ProjectVersionRecord &record)
{
    // Reset first, so a cut record leaves defaults instead of the caller's old values.
    record = ProjectVersionRecord();
    record.formatFlag = 0;
    QDataStream in(data);
    qint32 flag = 0;
    QByteArray versionBytes;
    in >> flag >> versionBytes;
    if (in.status() != QDataStream::Ok)
        return false;
    record.formatFlag = flag;
    record.version = SoftwareVersion::fromByteArray(versionBytes);
    if (flag != 0)
        in >> record.buildRevision;
    return in.status() == QDataStream::Ok;
}

bool hasKnownVersion(const SoftwareVersion &version)
{
    return version.major != 0 || version.minor != 0 || version.patch != 0;
}

QString newerStreamVersionText(const QByteArray &userData, uint16_t fileStreamVersion)
{
    ProjectVersionRecord record;
    // A record cut within the build revision fails too, so the stream number is shown although the
    // version was read.
    if (!userData.isEmpty() && ProjectVersionRecord::fromUserData(userData, record) && hasKnownVersion(record.version))
        return record.version.toString(false);
    return QString::number(fileStreamVersion);
}
