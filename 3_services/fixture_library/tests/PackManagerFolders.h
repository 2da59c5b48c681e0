#pragma once
// Temporary library folders for the pack manager's tests: a working folder, a built-in folder and
// bundle files of test packs (PackBuilder.h) with ids of their own. The manager made here counts
// its flushes instead of syncing the machine's disks.

#include "fixture_library/FixturePackManager.h"
#include "fixture_library/tests/PackBuilder.h"

#include "vortan_core/ProgressReporter.h"

#include <QTemporaryDir>

#include <atomic>
#include <memory>

#include <gtest/gtest.h>

namespace pack_test {

// A pack record with its own id and name (the uuid's last byte and the version's minor number
// tell packs apart).
inline FixturePack packWithId(quint8 uuidByte, quint8 minor, quint8 issue, const QString &name)
{
    FixturePack pack = packRecord();
    QByteArray uuid = PackUuid.toRfc4122();
    uuid[15] = char(uuidByte);
    pack.id = FixturePack::Id(QUuid::fromRfc4122(uuid), SoftwareVersion(3, minor, 0), issue);
    pack.name = name;
    return pack;
}

class PackManagerFolders
{
public:
    PackManagerFolders()
    {
        if (!m_folder.isValid())
            ADD_FAILURE() << "no temporary folder: " << m_folder.errorString().toStdString();
        QDir().mkpath(builtinFolder());
    }

    // Without a temporary folder every path is one that cannot exist, never one relative to the
    // current directory (the tests run in their source folder).
    QString path(const QString &name) const
    {
        return m_folder.isValid() ? m_folder.filePath(name) : QStringLiteral("/nonexistent-pack-test-folder/") + name;
    }
    QString workingFolder() const { return path(QStringLiteral("fixture_packs")); }
    QString builtinFolder() const { return path(QStringLiteral("builtin_fixture_packs")); }

    // Writes the pack's bundle (header and tar.gz archive of its directory) at the path.
    bool writeBundle(const QString &bundlePath, const FixturePack &pack, quint16 formatVersion = 1) const
    {
        const QString source = path(QStringLiteral("sources/") + pack.id.toString() + pack.name);
        if (!writePackDirectory(source, pack))
            return false;
        const QByteArray archive = archiveOf(source, FileArchive::TarGzip);
        return !archive.isEmpty() && writeBytes(bundlePath, bundleHeader(formatVersion, pack.id) + archive);
    }
    QString bundle(const FixturePack &pack, const QString &fileName) const
    {
        const QString bundlePath = path(QStringLiteral("incoming/") + fileName);
        EXPECT_TRUE(writeBundle(bundlePath, pack));
        return bundlePath;
    }

    std::unique_ptr<FixturePackManager> manager()
    {
        return std::make_unique<FixturePackManager>(workingFolder(), builtinFolder(), [this] { ++flushes; });
    }

    // The working folder's entries, sorted.
    QStringList workingEntries() const
    {
        return QDir(workingFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    std::atomic<int> flushes{0};

private:
    QTemporaryDir m_folder;
};

// The packs a manager hands to its load callback.
struct LoadedPacks
{
    struct Loaded
    {
        FixturePack::Id id;
        QString name;
        bool builtIn;
        FixturePack::BundleFormat format;
    };
    FixturePackManager::LoadCallback callback()
    {
        return [this](const FixturePack::Id &id, FixturePack &&pack, FixturePack::BundleFormat format) {
            packs.push_back({id, pack.name, pack.builtIn, format});
        };
    }
    std::vector<Loaded> packs;
};

} // namespace pack_test
