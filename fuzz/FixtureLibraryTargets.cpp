// Targets of the fixture library's files: the panel type templates, the pack manifest, the
// manufacturer list, the pack order and preferences, the metadata of a panel profile bundle, and
// pack bundles. Every XML document that loads is saved, and its saved form must load again and
// save to the same bytes.

#include "FuzzTarget.h"
#include "XmlRoundTrip.h"

#include "fixture_library/CalvioMetaDataStreamer.h"
#include "fixture_library/CalvioProfileBundle.h"
#include "fixture_library/FixturePack.h"
#include "fixture_library/FixturePackOrderStreamer.h"
#include "fixture_library/FixturePackPreferenceStreamer.h"
#include "fixture_library/FixturePackStreamer.h"
#include "fixture_library/FixtureTemplateStreamer.h"
#include "fixture_library/ManufacturersXmlStreamer.h"
#include "zentavo_objects/FixtureTemplate.h"

#include "vortan_core/FileArchive.h"
#include "vortan_core/MessageHandler.h"
#include "vortan_core/ProgressReporter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QtEndian>

#include <cstdio>

namespace fuzz {
namespace {

// ---- panel-template: a template file (".ldd").

FixtureTemplateStreamer templateStreamer()
{
    // The factories of this kind are handed to roundTrip and seedOf by name rather than called
    // here, so those helpers can make a new streamer whenever they need one and no state is
    // carried from a load to a save.
    return FixtureTemplateStreamer();
}

void runPanelTemplate(const uint8_t *data, size_t size)
{
    roundTrip<FixtureTemplate>(data, size, templateStreamer);
}

std::vector<NamedInput> panelTemplateSeeds()
{
    // The smallest documents the format takes, and their saved forms.
    const QByteArray plain = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?StreamVersion 60?>\n<Fixture>"
                             "<Identity ManufacturerId='0x032C' FamilyId='1' ProductId='2'/><Name>Test panel</Name>"
                             "<OperatingModes><OperatingMode><Id>0</Id><Description>Only</Description>"
                             "</OperatingMode></OperatingModes></Fixture>\n";
    const QByteArray physical =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?StreamVersion 60?>\n<Fixture>"
        "<Identity ManufacturerId='0x032C' FamilyId='5' ProductId='9'/><Name>Tile</Name>"
        "<PhysicalProperties><Dimensions><HorizontalPixels>4</HorizontalPixels><VerticalPixels>2</VerticalPixels>"
        "<Width>40</Width><Height>20</Height></Dimensions></PhysicalProperties>"
        "<OperatingModes><OperatingMode><Id>0</Id><Description>Only</Description></OperatingMode></OperatingModes>"
        "</Fixture>\n";
    // The old form carries the identity as attributes of the Fixture element, in decimal, where
    // the version-60 documents above use an Identity element. It also has no operating modes.
    const QByteArray old = "<?xml version=\"1.0\"?>\n<?StreamVersion 1?>\n<Fixture ManufacturerId='12' FamilyId='3' "
                           "ProductId='4'><Name>Old panel</Name></Fixture>\n";
    std::vector<NamedInput> seeds{
        {QStringLiteral("plain"), plain}, {QStringLiteral("physical"), physical}, {QStringLiteral("version-1"), old}};
    // The loop runs over a copy because its body appends to seeds. Walking the vector itself would
    // leave the iterators invalid after a reallocation. Three documents become six seeds, the
    // second three being the saved forms.
    for (const NamedInput &document : std::vector<NamedInput>(seeds)) {
        FixtureTemplate loaded;
        QBuffer buffer;
        // The data is set before the buffer is opened, as QBuffer ignores setData while it is
        // open.
        buffer.setData(document.bytes);
        buffer.open(QIODevice::ReadOnly);
        const auto [ok, message] = templateStreamer().load(&buffer, loaded);
        if (!ok) {
            // The document's name and the streamer's message are printed first, because fail takes
            // just a fixed text that would not tell which seed was refused.
            std::fprintf(stderr, "%s: %s\n", qPrintable(document.name), qPrintable(message));
            fail("a seed template does not load");
        }
        seeds.push_back({document.name + QStringLiteral("-saved"), savedBy(templateStreamer(), loaded)});
    }
    return seeds;
}

// A version-60 template without its identity once loaded under the default key, and its saved
// form did not load again.
std::vector<NamedInput> panelTemplateRegressions()
{
    // The document says version 60 but gives its identity as attributes, the way the version-1
    // seed does, so it has no Identity element to read.
    return {{QStringLiteral("no-identity"),
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?StreamVersion 60?>\n<Fixture "
             "ManufacturerId='1' FamilyId='2' ProductId='3'><Name>Test panel</Name><OperatingModes><OperatingMode>"
             "<Id>0</Id><Description>Only</Description></OperatingMode></OperatingModes></Fixture>\n"}};
}

// ---- pack-manifest: a pack's manifest.

FixturePackStreamer manifestStreamer()
{
    return FixturePackStreamer();
}

void runPackManifest(const uint8_t *data, size_t size)
{
    roundTrip<FixturePack>(data, size, manifestStreamer);
}

// A fixed identifier keeps the seeds the same from one run to the next. The manifest, order,
// preference and bundle seeds share it, and the text of the "issue-30" regression repeats it.
const QUuid PackSource(QStringLiteral("{6b1f3c2a-9d4e-4f7a-8b21-0c5d3e7f9a10}"));

// Issue 30 was written as "#" and read back as 255; a PackId issue of 300 was cut to 44.
std::vector<NamedInput> packManifestRegressions()
{
    return {{QStringLiteral("issue-30"),
             "<?xml version=\"1.0\"?>\n<?StreamVersion 60?>\n<FixturePackage FormatVersion='3'><MetaData>"
             "<PackId SourceUUID='{6b1f3c2a-9d4e-4f7a-8b21-0c5d3e7f9a10}' FirmwareVersion='3.7.1' Issue='30'/>"
             "<Name>P</Name><Issue>#</Issue></MetaData></FixturePackage>\n"},
            {QStringLiteral("issue-300"),
             "<?xml version=\"1.0\"?>\n<?StreamVersion 60?>\n<FixturePackage><MetaData><PackId Issue='300'/>"
             "<Name>P</Name></MetaData></FixturePackage>\n"}};
}

std::vector<NamedInput> packManifestSeeds()
{
    FixturePack pack;
    pack.id = FixturePackId(PackSource, SoftwareVersion(3, 7, 1), 1);
    pack.name = QStringLiteral("Test Panels");
    pack.author = QStringLiteral("Mavreltech");
    pack.creationNote = QStringLiteral("Seed");
    pack.organisation = QStringLiteral("Lab");
    pack.machine = QStringLiteral("unit-7");
    pack.type = 0;
    // A fixed time in UTC makes the saved seed independent of the clock and the time zone of the
    // machine that builds it.
    pack.creationDate = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC);
    // Copied once the other fields are set, so the two seeds differ in the issue alone. The value
    // 30 is the one from the regression above, here going through the streamer's own save.
    FixturePack late = pack;
    late.id.issue = 30;
    return {seedOf("pack", pack, manifestStreamer), seedOf("late-issue", late, manifestStreamer)};
}

// ---- manufacturer-list: "manufacturers.xml".

ManufacturersXmlStreamer manufacturersStreamer()
{
    return ManufacturersXmlStreamer();
}

void runManufacturerList(const uint8_t *data, size_t size)
{
    roundTrip<ManufacturerNames>(data, size, manufacturersStreamer);
}

std::vector<NamedInput> manufacturerListSeeds()
{
    ManufacturerNames names;
    names.insert({0x032C, QStringLiteral("Mavreltech")});
    // The name contains an ampersand and angle brackets, which must be escaped in XML, so the seed
    // covers escaping on save and its reversal on load.
    names.insert({12, QStringLiteral("Other & Sons <Panels>")});
    return {seedOf("manufacturers", names, manufacturersStreamer)};
}

// ---- pack-order and pack-preferences: the library folder's "pack_order.xml" and
// "pack_preferences.xml".

FixturePackOrderStreamer orderStreamer()
{
    return FixturePackOrderStreamer();
}

FixturePackPreferenceStreamer preferenceStreamer()
{
    return FixturePackPreferenceStreamer();
}

void runPackOrder(const uint8_t *data, size_t size)
{
    roundTrip<FixturePackIdVec>(data, size, orderStreamer);
}

void runPackPreferences(const uint8_t *data, size_t size)
{
    roundTrip<FixturePackPreferences>(data, size, preferenceStreamer);
}

std::vector<NamedInput> packOrderSeeds()
{
    // The order of the entries is the content here, so a round trip must keep it. The second entry
    // covers the edges of an identity: a null source, issue 0 and a version with a fourth part,
    // 0x80 | 2, which is 130.
    const FixturePackIdVec order{FixturePackId(PackSource, SoftwareVersion(3, 7, 1), 1),
                                 FixturePackId(QUuid(), SoftwareVersion(1, 0, 0, 0x80 | 2), 0)};
    return {seedOf("order", order, orderStreamer)};
}

std::vector<NamedInput> packPreferenceSeeds()
{
    // Two templates point to packs of the same source but of different versions and issues, so a
    // saved form that mixed up the pairs or dropped part of an identity would load as something
    // else.
    FixturePackPreferences preferences;
    preferences[FixTemplateKey(0x2C, 0x01, 0x0203)] = FixturePackId(PackSource, SoftwareVersion(3, 7, 1), 1);
    preferences[FixTemplateKey(0x0A, 0x05, 0x032C)] = FixturePackId(PackSource, SoftwareVersion(2, 0, 0), 0);
    return {seedOf("preferences", preferences, preferenceStreamer)};
}

// ---- profile-metadata: "metadata.xml" of a panel profile bundle.

Calvio::MetaDataStreamer::ProfileBundle metadataStreamer()
{
    return Calvio::MetaDataStreamer::ProfileBundle();
}

void runProfileMetadata(const uint8_t *data, size_t size)
{
    roundTrip<Calvio::ProfileBundle>(data, size, metadataStreamer);
}

std::vector<NamedInput> profileMetadataSeeds()
{
    Calvio::ProfileBundle bundle;
    bundle.metadata.name = QStringLiteral("Warm stage");
    bundle.metadata.id = QUuid(QStringLiteral("{0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0}"));
    bundle.metadata.identity = FixTemplateKey(0x2C, 0x01, 0x0203);
    bundle.metadata.softwareVersion = SoftwareVersion(3, 1, 0);
    bundle.metadata.firmwareVersion = SoftwareVersion(1, 4, 2);
    bundle.metadata.firmwareRevision = 7;
    bundle.metadata.note = QStringLiteral("Measured");
    // The mode numbers leave a gap, 0 and then 3, so a streamer that numbered modes by their
    // position would not give the same list back.
    bundle.metadata.operatingModes = {{0, QStringLiteral("Normal")}, {3, QStringLiteral("Wide")}};
    bundle.metadata.timestamp = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC);
    return {seedOf("metadata", bundle, metadataStreamer)};
}

// ---- profile-bundle: a ".kvp" file (its metadata and curves in an archive).

void runProfileBundle(const uint8_t *data, size_t size)
{
    // The bundle opens its device itself.
    QBuffer buffer;
    buffer.setData(bytesOf(data, size));
    Calvio::ProfileBundle bundle;
    // An input that does not load is simply refused and ends the run. The demands below hold for
    // bundles that were accepted.
    if (!bundle.load(buffer))
        return;
    QBuffer saved;
    if (!bundle.save(saved))
        fail("a loaded profile bundle cannot be saved");
    // The saved bytes go into a new buffer, so the second load does not depend on the position or
    // open state in which save left the first. Metadata and curves are compared instead of the
    // files, so two archives with the same contents may differ in their bytes.
    QBuffer again;
    again.setData(saved.data());
    Calvio::ProfileBundle reloaded;
    if (!reloaded.load(again) || reloaded.metadata != bundle.metadata || reloaded.curves != bundle.curves)
        fail("a saved profile bundle loads as another");
}

std::vector<NamedInput> profileBundleSeeds()
{
    Calvio::ProfileBundle bundle;
    bundle.metadata.name = QStringLiteral("Warm stage");
    bundle.metadata.identity = FixTemplateKey(0x2C, 0x01, 0x0203);
    bundle.metadata.timestamp = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC);
    // The curves are 256 equal bytes, since the target treats them as a block to be stored and
    // compared and does not look inside.
    bundle.curves = QByteArray(256, '\x11');
    QBuffer buffer;
    if (!bundle.save(buffer))
        fail("cannot write the seed profile bundle");
    return {{QStringLiteral("bundle"), buffer.data()}};
}

// ---- pack-bundle: a ".ldx" file opened into a pack directory, which then loads.

// Prints what a seed's check reports.
class PrintedMessages : public MessageHandler
{
public:
    void report(const QString &text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
};

// Writes the input to disk, because the library opens bundles by path, and lets it unpack. A
// returned identity that differs from the default one means the bundle was accepted, and its pack
// must then load. The messages argument is null here, so refusals are not printed.
void runPackBundle(const uint8_t *data, size_t size)
{
    const QString bundle = scratchFolder() + QStringLiteral("/pack.ldx");
    // The target has a parent folder of its own, away from the bundle file, so whatever is found
    // in that folder afterwards was put there by opening the bundle.
    const QString target = scratchFolder() + QStringLiteral("/packs/target");
    {
        QFile file(bundle);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytesOf(data, size)) != qint64(size))
            fail("cannot write the bundle");
    }
    // Runs on any input, including those openBundle refuses afterwards. The identity it returns is
    // not compared with anything.
    FixturePack::readBundleId(bundle);
    ProgressReporter progress;
    const FixturePackId opened = FixturePack::openBundle(bundle, target, progress, nullptr);
    if (opened != FixturePackId()) {
        FixturePack pack;
        if (!pack.load(target, progress, nullptr))
            fail("an opened bundle's pack does not load");
    }
    // Nothing may be left beside the target but the target itself.
    const QStringList beside = QDir(scratchFolder() + QStringLiteral("/packs"))
                                   .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    // Hidden entries are listed too, so a leftover working folder whose name starts with a dot is
    // noticed. An empty list is accepted, which covers a refused bundle and a parent folder that
    // was not created, as listing a missing folder gives nothing.
    if (!beside.isEmpty() && beside != QStringList{QStringLiteral("target")})
        fail("opening a bundle left folders beside its target");
    // The unpacked folder and the bundle are removed so that the next input does not find the
    // result of this one.
    QDir(scratchFolder() + QStringLiteral("/packs")).removeRecursively();
    QFile::remove(bundle);
}

std::vector<NamedInput> packBundleSeeds()
{
    // A pack directory of the manifest alone, archived as each bundle format holds it.
    const QString folder = scratchFolder() + QStringLiteral("/seed-pack");
    QDir().mkpath(folder);
    FixturePack pack;
    // The identity is used twice, in the manifest and in the bundle header below, and opening the
    // finished bundle must return the same one.
    pack.id = FixturePackId(PackSource, SoftwareVersion(3, 7, 1), 1);
    pack.name = QStringLiteral("Test Panels");
    // A bundle whose pack names no format version is refused.
    pack.formatVersion = FixturePack::NewestFormatVersion;
    const QString manifestPath = folder + QLatin1Char('/') + FixturePack::fileName(FixturePack::Manifest);
    {
        // The scope closes the manifest and so flushes it before the archive reads it by path. The
        // manufacturers file below is handled the same way.
        QFile manifest(manifestPath);
        if (!manifest.open(QIODevice::WriteOnly) || !FixturePackStreamer().save(&manifest, pack))
            fail("cannot write the seed manifest");
    }
    const QString manufacturersPath = folder + QLatin1Char('/') + FixturePack::fileName(FixturePack::Manufacturers);
    {
        ManufacturerNames names;
        names.insert({0x032C, QStringLiteral("Mavreltech")});
        QFile manufacturers(manufacturersPath);
        if (!manufacturers.open(QIODevice::WriteOnly) || !ManufacturersXmlStreamer().save(&manufacturers, names))
            fail("cannot write the seed manufacturers");
    }
    std::vector<NamedInput> seeds;
    const struct
    {
        const char *name;
        quint16 formatVersion;
        // Header version and archive kind go together: version 1 with a gzipped tar and version 2
        // with 7-Zip. A new format needs a row here to get a seed.
        int archiveFormat;
    } formats[] = {{"tar-gzip", 1, FileArchive::TarGzip}, {"7-zip", 2, FileArchive::SevenZip}};
    for (const auto &format : formats) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        // The 30-byte header: magic (little-endian), format version (big-endian), the identity's
        // 21 bytes and three reserved ones.
        QByteArray header(FixturePack::BundleHeader::Size, '\0');
        qToLittleEndian<quint32>(FixturePack::BundleHeader::Magic, header.data());
        // The magic fills bytes 0 to 3 and the version bytes 4 and 5, so version 2 is stored as 0,
        // 2. The identity follows at bytes 6 to 26, and bytes 27 to 29 keep the zeros they were
        // created with.
        qToBigEndian<quint16>(format.formatVersion, header.data() + 4);
        header.replace(6, FixturePackId::ByteSize, pack.id.toByteArray());
        buffer.write(header);
        FileArchive archive;
        // The header is already in the buffer, so the archive begins right after it. The steps are
        // joined by "or", which stops at the first failure; close comes last, so a problem in
        // completing the archive is caught as well. Only the 7-Zip kind asks for a compression
        // method by name.
        if (!archive.open(FileArchive::Write, &buffer, format.archiveFormat,
                          format.archiveFormat == FileArchive::SevenZip ? FileArchive::Lzma2 : FileArchive::Default) ||
            !archive.addPathAs(manifestPath, FixturePack::fileName(FixturePack::Manifest)) ||
            !archive.addPathAs(manufacturersPath, FixturePack::fileName(FixturePack::Manufacturers)) ||
            !archive.close())
            fail("cannot write the seed bundle");
        buffer.close();
        seeds.push_back({QLatin1String(format.name), buffer.data()});
        // Each seed is opened once before it is handed out, so that a change in the format shows
        // up here at once and does not leave the target with seeds that are refused at the start.
        QFile check(scratchFolder() + QStringLiteral("/seed.ldx"));
        ProgressReporter progress;
        if (!check.open(QIODevice::WriteOnly) || check.write(buffer.data()) != buffer.data().size())
            fail("cannot write the seed bundle");
        // Closed before openBundle reads the file by its name, as bytes still held by the QFile
        // would be missing.
        check.close();
        PrintedMessages messages;
        const FixturePackId opened =
            FixturePack::openBundle(check.fileName(), folder + QStringLiteral("-opened"), progress, &messages);
        // The identity must be the one written into the header. A refused bundle is caught by the
        // same comparison, and the printed messages then tell the reason.
        if (opened != pack.id) {
            std::fprintf(stderr, "%s: %s\n", format.name, qPrintable(opened.toString()));
            fail("a seed bundle does not open");
        }
        // Both formats unpack to the same path, so the folder of the first has to go before the
        // second is opened.
        QDir(folder + QStringLiteral("-opened")).removeRecursively();
        check.remove();
    }
    QDir(folder).removeRecursively();
    return seeds;
}

// The 30-byte header the pack manager reads first from any file the user picks: it takes the
// first 30 bytes (fewer from a shorter file), is valid exactly when all 30 are there and start
// with the magic, and its identity is the 21 bytes after the format version.
void runPackBundleHeader(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), int(size));
    QBuffer buffer;
    buffer.setData(input);
    if (!buffer.open(QIODevice::ReadOnly))
        fail("cannot open the buffer");
    const FixturePack::BundleHeader header = FixturePack::readBundleHeader(&buffer);
    // For inputs shorter than 30 bytes, left returns the whole input, so a 12-byte file must give
    // exactly those 12 bytes, without padding.
    if (header.bytes != input.left(FixturePack::BundleHeader::Size))
        fail("the header is not the file's first bytes");
    // The length is tested first, which also ensures that the four bytes of the magic are there to
    // be read.
    const bool expected = input.size() >= FixturePack::BundleHeader::Size &&
        qFromLittleEndian<quint32>(input.constData()) == FixturePack::BundleHeader::Magic;
    if (header.valid != expected)
        fail("the header's validity does not follow its length and magic");
    const FixturePackId id = header.id();
    // The identity is compared as soon as its bytes are present, from 27 bytes on, whether or not
    // the header is valid. With 28 bytes the header is invalid but the identity must still match.
    // This also demands that any 21 bytes survive being turned into an identity and back.
    if (input.size() >= 6 + FixturePackId::ByteSize && id.toByteArray() != input.mid(6, FixturePackId::ByteSize))
        fail("the header's identity is not its identity bytes");
    // The value is ignored; the call is there to run the accessor on headers that are cut short,
    // down to an empty one.
    header.formatVersion();
}

std::vector<NamedInput> packBundleHeaderSeeds()
{
    // Built like the header in packBundleSeeds, without a real archive, since this target reads no
    // further. The "short" seed ends six bytes into the identity, so it has the right magic and
    // yet must be reported as invalid.
    QByteArray header(FixturePack::BundleHeader::Size, '\0');
    qToLittleEndian<quint32>(FixturePack::BundleHeader::Magic, header.data());
    qToBigEndian<quint16>(1, header.data() + 4);
    header.replace(6, FixturePackId::ByteSize, FixturePackId(PackSource, SoftwareVersion(3, 7, 1), 1).toByteArray());
    return {{QStringLiteral("header"), header},
            {QStringLiteral("header-and-archive"), header + "archive bytes"},
            {QStringLiteral("short"), header.left(12)}};
}

} // namespace

// Each row gives the target's name, its run function, its seeds and its regressions. A null
// pointer in the last place marks a target that has no regression inputs.
std::vector<Target> fixtureLibraryTargets()
{
    return {
        {"panel-template", runPanelTemplate, panelTemplateSeeds, panelTemplateRegressions},
        {"pack-manifest", runPackManifest, packManifestSeeds, packManifestRegressions},
        {"manufacturer-list", runManufacturerList, manufacturerListSeeds, nullptr},
        {"pack-order", runPackOrder, packOrderSeeds, nullptr},
        {"pack-preferences", runPackPreferences, packPreferenceSeeds, nullptr},
        {"profile-metadata", runProfileMetadata, profileMetadataSeeds, nullptr},
        {"profile-bundle", runProfileBundle, profileBundleSeeds, nullptr},
        {"pack-bundle", runPackBundle, packBundleSeeds, nullptr},
        {"pack-bundle-header", runPackBundleHeader, packBundleHeaderSeeds, nullptr},
    };
}

} // namespace fuzz
