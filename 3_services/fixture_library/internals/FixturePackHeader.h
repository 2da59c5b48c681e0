#pragma once
// What the library keeps of one loaded pack once the pack itself is gone: its identity, names,
// creation data and the keys of its fixture list.

#include "fixture_library/FixturePack.h"

#include "vortan_core/SoftwareVersion.h"

#include <QString>

#include <set>

struct FixturePackHeader
{
    FixturePackHeader() = default;
    // Field by field from the pack and the bundle format the pack manager reported for it.
    FixturePackHeader(const FixturePack &pack, FixturePack::BundleFormat format);

    FixturePack::Id id;
    QString name;
    qint32 releaseType = -1; // FixturePack::BuildType, -1 for another text
    quint8 bundleFormat = FixturePack::CompressedBundle;
    QString bundleFileName; // no folder
    bool builtIn = false;
    SoftwareVersion firmwareVersion{0, 0, 0, 0};
    QString creationOrganisation;
    QString author;
    QString creationDate; // Qt::ISODate
    QString creationNote;
    std::set<FixTemplateKey> fixtures;
};
