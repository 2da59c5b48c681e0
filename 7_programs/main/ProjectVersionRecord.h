#pragma once
// The project version record stored in every project database's file header, and what is read
// from it. Plain functions of values; any thread.

#include "vortan_core/SoftwareVersion.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

// Written with every create and kept in the database's file header; read back on every open.
// Its form is a QDataStream (default version, big-endian): qint32 format flag, QByteArray of the
// four version bytes, then the build revision as QString only when the flag is not 0.
struct ProjectVersionRecord
{
    qint32 formatFlag = 1;
    SoftwareVersion version;
    QString buildRevision;

    // The running software's record.
    static ProjectVersionRecord current();
    QByteArray toUserData() const;
    // An empty or cut record gives the defaults of the fields not read; false then.
    static bool fromUserData(const QByteArray &data, ProjectVersionRecord &record);
};

// A version other than 0.0.0 (the suffix does not count).
bool hasKnownVersion(const SoftwareVersion &version);
// The version named by the refusal of a newer stream: the stored software version when the header
// holds a known one, else the stream version of the file.
QString newerStreamVersionText(const QByteArray &userData, uint16_t fileStreamVersion);
