#pragma once
// Temporary library folders for the fixture library's tests: packs of panel types of one
// manufacturer (0x1A2), each template named after its pack so a look-up shows which pack won,
// installed through a pack manager or placed as built-in bundles, and libraries built over the
// folders (flushes counted, no disk sync).

#include "fixture_library/DiskFixtureLibrary.h"
#include "fixture_library/tests/PackManagerFolders.h"

#include <QStringList>

#include <map>
#include <memory>
#include <vector>

namespace pack_test {

constexpr quint16 TestMaker = 0x1A2;

inline FixTemplateKey makerKey(quint8 productId, quint8 familyId = 3)
{
    return FixTemplateKey(productId, familyId, TestMaker);
}

// The template name a pack gives a key: "<pack> <product>".
inline QString templateName(const QString &packName, const FixTemplateKey &key)
{
    return packName + QLatin1Char(' ') + QString::number(key.productId);
}

// A pack of the given keys; version 3.<minor>.0, the issue and the uuid's last byte as given.
inline FixturePack libraryPack(quint8 uuidByte, quint8 minor, quint8 issue, const QString &name,
                               const std::vector<FixTemplateKey> &keys)
{
    FixturePack pack = packWithId(uuidByte, minor, issue, name);
    pack.fixtures.clear();
    pack.files.clear();
    for (const FixTemplateKey &key : keys) {
        FixturePack::FixtureEntry entry;
        entry.key = key;
        entry.fixtureClass = 0;
        entry.name = templateName(name, key);
        entry.toolVersion = SoftwareVersion(2, 0, 0);
        entry.revision = 7;
        pack.fixtures[key] = entry;
        pack.files.insert(definitionFile(key));
    }
    pack.manufacturers.clear();
    pack.manufacturers.insert(ManufacturerNames::value_type(TestMaker, QStringLiteral("Brightline")));
    return pack;
}

class LibraryFolders : public PackManagerFolders
{
public:
    std::unique_ptr<DiskFixtureLibrary> library()
    {
        return std::make_unique<DiskFixtureLibrary>(workingFolder(), builtinFolder(), 2, [this] { ++flushes; });
    }
    // A library that has loaded the folders.
    std::unique_ptr<DiskFixtureLibrary> loadedLibrary(MessageHandler *messages = nullptr)
    {
        std::unique_ptr<DiskFixtureLibrary> made = library();
        ProgressReporter silent;
        EXPECT_TRUE(made->loadLibrary(silent, messages));
        return made;
    }

    // Installs the pack in the working folder as the user would (through a manager).
    void install(const FixturePack &pack, bool compressed = false)
    {
        names[pack.id] = pack.name;
        ProgressReporter silent;
        const QString file = bundle(pack, pack.name + (compressed ? ".ldxz" : ".ldx"));
        EXPECT_EQ(manager()->addPack(file, silent, nullptr), pack.id) << pack.name.toStdString();
    }
    // Places the pack's bundle in the built-in folder.
    void installBuiltIn(const FixturePack &pack)
    {
        names[pack.id] = pack.name;
        FixturePack builtIn = pack;
        builtIn.builtIn = true;
        EXPECT_TRUE(writeBundle(builtinFolder() + QLatin1Char('/') + pack.id.toString() + ".ldx", builtIn));
    }
    // A bundle file of the pack outside the library folders.
    QString incoming(const FixturePack &pack, const QString &fileName)
    {
        names[pack.id] = pack.name;
        return bundle(pack, fileName);
    }
    QString templatePath(const FixturePack &pack, const FixTemplateKey &key) const
    {
        return workingFolder() + QLatin1Char('/') + pack.id.toString() + QLatin1Char('/') +
            fixTemplateFileName(key, FileType::FixtureDefinition);
    }

    // The pack order as the packs' names, joined by blanks.
    QString orderText(const FixtureLibrary &library) const
    {
        QStringList text;
        for (const FixturePack::Id &id : library.packOrder()) {
            const auto it = names.find(id);
            text << (it == names.end() ? QStringLiteral("?") : it->second);
        }
        return text.join(QLatin1Char(' '));
    }

    std::map<FixturePack::Id, QString> names;
};

// The name of the template the library hands out for the key, "-" for none.
inline QString servedName(const FixtureLibrary &library, const FixTemplateKey &key)
{
    const FixtureTemplate *found = library.findFixtureTemplate(key);
    return found ? found->name : QStringLiteral("-");
}

} // namespace pack_test
