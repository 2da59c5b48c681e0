#pragma once
// Calvio profile bundle files for the delegate's tests.

#include "fixture_library/CalvioProfileBundle.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QUuid>

#include <gtest/gtest.h>

// A bundle file "<name>.kvp" in the folder with a profile of that name, fixture type and the curves.
inline QString writeProfileBundle(const QDir &folder, const QString &name, const QByteArray &curves,
                                  const FixTemplateKey &key = FixTemplateKey(10, 1, 0x032C))
{
    Calvio::ProfileBundle bundle;
    bundle.metadata.name = name;
    bundle.metadata.id = QUuid::createUuid();
    bundle.metadata.identity = key;
    bundle.metadata.softwareVersion = SoftwareVersion(2, 1, 0, 0x43);
    bundle.metadata.firmwareVersion = SoftwareVersion(1, 4, 2);
    bundle.metadata.timestamp = QDateTime(QDate(2024, 2, 3), QTime(4, 5, 6), Qt::UTC);
    bundle.curves = curves;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    EXPECT_TRUE(bundle.save(buffer));
    const QString path = folder.filePath(name + QStringLiteral(".kvp"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    return path;
}
