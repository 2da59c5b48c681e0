#pragma once
// A fixture library of a few packs held in memory for the tests and benchmarks of the fixture type
// browser: the library's own tree (AllFixPacksModel) and library view over packs whose types are
// entered straight into the library's stores, with a loaded template per type (name, class,
// maximum frame rate), so that no pack file is read. While it lives, an empty project database is
// current and findFixtureTemplate answers from the library. The library is not registered as the
// process's. Main thread.

#include "command_helpers/ProjectTemplates.h"
#include "fixture_library/AllFixPacksModel.h"
#include "fixture_library/DiskFixtureLibrary.h"
#include "fixture_library/internals/FixturePackHeader.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include <QTemporaryDir>
#include <QUuid>

#include <map>
#include <memory>
#include <vector>

namespace fixture_types_test {

struct TypeRow
{
    FixTemplateKey key;
    QString name;
    FixtureClass fixtureClass = FixtureClass::Fixture;
    double maxFrameRate = 0.0;
};

struct PackRows
{
    QString name;
    std::map<quint16, QString> manufacturers;
    std::vector<TypeRow> types;
};

class MemoryLibrary
{
public:
    explicit MemoryLibrary(const std::vector<PackRows> &packs) : m_library(m_folder.path(), m_folder.path(), 2, [] {})
    {
        quint8 packNumber = 0;
        for (const PackRows &rows : packs) {
            FixturePack pack;
            QByteArray uuid = QUuid(QStringLiteral("{0d6c1a52-3f1e-4c1b-9a57-5e0b7f1c2d00}")).toRfc4122();
            uuid[15] = char(++packNumber);
            pack.id = FixturePack::Id(QUuid::fromRfc4122(uuid), SoftwareVersion(3, packNumber, 0), 0);
            pack.name = rows.name;
            for (const auto &maker : rows.manufacturers)
                pack.manufacturers.insert(ManufacturerNames::value_type(maker.first, maker.second));
            for (const TypeRow &type : rows.types) {
                FixturePack::FixtureEntry entry;
                entry.key = type.key;
                entry.fixtureClass = qint32(type.fixtureClass);
                entry.name = type.name;
                pack.fixtures[type.key] = entry;
            }
            m_library.addPackInformation(pack.id, FixturePackHeader(pack, FixturePack::PlainBundle));
            for (const TypeRow &type : rows.types) {
                m_library.addManufacturerSource(pack, type.key);
                if (m_library.findFixtureTemplate(type.key))
                    continue;
                FixTemplateCache::Entry cached;
                cached.winningPackId = pack.id;
                cached.fixtureTemplate = std::make_unique<FixtureTemplate>();
                cached.fixtureTemplate->key = type.key;
                cached.fixtureTemplate->name = type.name;
                cached.fixtureTemplate->fixtureClass = type.fixtureClass;
                cached.fixtureTemplate->maxFrameRate = type.maxFrameRate;
                cached.loaded = true;
                m_library.insertFixtureCacheEntry(type.key, cached);
            }
        }
        reset();
        setLibraryTemplateLookup([this](const FixTemplateKey &key) { return m_library.findFixtureTemplate(key); });
    }
    ~MemoryLibrary() { setLibraryTemplateLookup(nullptr); }
    MemoryLibrary(const MemoryLibrary &) = delete;
    MemoryLibrary &operator=(const MemoryLibrary &) = delete;

    FixtureLibrary &library() { return m_library; }
    // The library view, the source of the add-fixture proxy.
    QSortFilterProxyModel &view() { return *m_library.fixtureLibraryModel(); }
    AllFixPacksModel &tree() { return static_cast<AllFixPacksModel &>(*view().sourceModel()); }
    // Resets the tree, as the library does at the end of every change.
    void reset() { tree().resetModel(); }

private:
    object_test::ProjectTestDatabase m_project;
    QTemporaryDir m_folder;
    DiskFixtureLibrary m_library;
};

} // namespace fixture_types_test
