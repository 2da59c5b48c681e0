#pragma once
// The packs of the library benchmarks: by default 20 installed packs of 300 panel types each (6,000
// template files; packs p and p + 10 provide the same keys, so every key has two sources and one
// winner), written once per benchmark program into a temporary folder. Other shapes are made on
// request.

#include "fixture_library/DiskFixtureLibrary.h"
#include "fixture_library/tests/PackBuilder.h"

#include "zentavo_objects/BuiltInTemplateData.h"

#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace library_bench {

constexpr int PackCount = 20;
constexpr int TemplatesPerPack = 300;

// How many packs of how many panel types; paired packs p and p + packCount / 2 provide the same
// keys, unpaired ones keys of their own (at most 300 packs).
struct PackSetShape
{
    int packCount = PackCount;
    int templatesPerPack = TemplatesPerPack;
    bool paired = true;
};

inline FixTemplateKey benchKey(int pack, int index, const PackSetShape &shape = {})
{
    const int maker = shape.paired ? pack % (shape.packCount / 2) : pack;
    return FixTemplateKey(quint8(index % 250), quint8(index / 250 + 1), quint16(0x200 + maker));
}

inline FixturePack benchPack(int pack, const PackSetShape &shape = {})
{
    FixturePack record = pack_test::packRecord();
    QByteArray uuid = pack_test::PackUuid.toRfc4122();
    uuid[15] = char(pack);
    record.id = FixturePack::Id(QUuid::fromRfc4122(uuid), SoftwareVersion(4, quint8(pack), 0), 0);
    record.name = QStringLiteral("Bench pack %1").arg(pack);
    record.fixtures.clear();
    record.files.clear();
    record.manufacturers.clear();
    for (int index = 0; index < shape.templatesPerPack; ++index) {
        const FixTemplateKey key = benchKey(pack, index, shape);
        FixturePack::FixtureEntry entry;
        entry.key = key;
        entry.name = QStringLiteral("Panel %1-%2").arg(pack).arg(index);
        entry.toolVersion = SoftwareVersion(2, 0, 0);
        record.fixtures[key] = entry;
        record.files.insert(pack_test::definitionFile(key));
        record.manufacturers.insert(ManufacturerNames::value_type(key.manufacturerId, QStringLiteral("Maker")));
    }
    return record;
}

struct InstalledPacks
{
    QTemporaryDir dir;
    std::vector<FixturePack> packs;
    std::vector<QString> templateFiles;

    QString workingFolder() const { return dir.filePath(QStringLiteral("fixture_packs")); }
    QString builtinFolder() const { return dir.filePath(QStringLiteral("builtin_fixture_packs")); }

    // Each pack as the pack manager leaves an installed one: the expanded folder beside a bundle
    // file (only its header is read at a load).
    explicit InstalledPacks(const PackSetShape &shape = {})
    {
        QDir().mkpath(builtinFolder());
        for (int pack = 0; pack < shape.packCount; ++pack) {
            FixturePack record = benchPack(pack, shape);
            const QString folder = workingFolder() + QLatin1Char('/') + record.id.toString();
            QDir().mkpath(folder);
            pack_test::saveXml(FixturePackStreamer(), folder + QStringLiteral("/manifest.xml"), record);
            pack_test::saveXml(ManufacturersXmlStreamer(), folder + QStringLiteral("/manufacturers.xml"),
                               record.manufacturers);
            pack_test::writeBytes(folder + QStringLiteral("/revision_log.xml"), "<RevisionLog/>\n");
            for (const auto &[key, entry] : record.fixtures) {
                FixtureTemplate t = pack_test::panelTemplate(key, entry.name);
                for (const Parameter &parameter : builtInParameters(qint32(FixtureClass::Fixture)))
                    t.addParameter(parameter, false);
                const QString path = folder + QLatin1Char('/') + fixTemplateFileName(key, FileType::FixtureDefinition);
                pack_test::saveXml(FixtureTemplateStreamer(), path, t);
                templateFiles.push_back(path);
            }
            pack_test::writeBytes(folder + QStringLiteral(".ldx"), pack_test::bundleHeader(1, record.id));
            packs.push_back(std::move(record));
        }
    }

    std::unique_ptr<DiskFixtureLibrary> library() const
    {
        return std::make_unique<DiskFixtureLibrary>(workingFolder(), builtinFolder(), 2, [] {});
    }
};

inline InstalledPacks &installed()
{
    static InstalledPacks packs;
    return packs;
}

} // namespace library_bench
