// The panel firmware image cache: which version each panel type runs and where it comes from, the
// distribution-unit package, the two image forms built from a pack's sections and the life of the
// handles that lease the bytes.

#include "fixture_library/PanelFirmwareImageCache.h"
#include "fixture_library/tests/LibraryFolders.h"

#include "firmware/Crc32bVerificationCalculator.h"
#include "firmware/Crc64ecmaMt25qBoostVerificationCalculator.h"
#include "firmware/ImageBuilder.h"
#include "firmware/ImageParser.h"
#include "firmware/StdVectorRandomAccessDataInterface.h"
#include "firmware/StdVectorSequentialDataInterface.h"
#include "hardware/UnitSeams.h"
#include "zentavo_session_data/StorageLocations.h"

#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace pack_test;

namespace {

const FixTemplateKey Panel = makerKey(10);
const FixTemplateKey DorskKey(7, 255, 812);

// CRC-32, polynomial 0x04C11DB7, most significant bit first, no inversion: one bit at a time.
quint32 bitwiseCrc(const QByteArray &bytes)
{
    quint32 crc = 0;
    for (const char byte : bytes) {
        crc ^= quint32(quint8(byte)) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

QByteArray le32(quint32 value)
{
    char word[4];
    qToLittleEndian<quint32>(value, word);
    return QByteArray(word, 4);
}

QString sectionFile(const FixTemplateKey &key, quint32 type, int index)
{
    return key.toHexString() + QStringLiteral("_%1_%2.bin").arg(type).arg(index);
}

// A pack whose keys each list the sections in the given order, one file for every card type.
FixturePack firmwarePack(quint8 uuidByte, quint8 minor, const QString &name, const std::vector<FixTemplateKey> &keys,
                         const std::vector<quint32> &sectionTypes)
{
    FixturePack pack = libraryPack(uuidByte, minor, 0, name, keys);
    for (auto &[key, entry] : pack.fixtures) {
        entry.parts.clear();
        for (std::size_t i = 0; i < sectionTypes.size(); ++i) {
            FixturePack::FirmwarePart part;
            part.sectionType = sectionTypes[i];
            part.options = {{FixturePack::FirmwarePart::AnyCardType, sectionFile(key, sectionTypes[i], int(i))}};
            entry.parts.push_back(part);
        }
    }
    return pack;
}

// Installed packs whose section files the test rewrites before the library loads them.
class ImageFolders : public LibraryFolders
{
public:
    QString sectionPath(const FixturePack &pack, const FixTemplateKey &key, quint32 type, int index) const
    {
        return workingFolder() + QLatin1Char('/') + pack.id.toString() + QLatin1Char('/') +
            sectionFile(key, type, index);
    }
    void setSection(const FixturePack &pack, const FixTemplateKey &key, quint32 type, int index,
                    const QByteArray &bytes) const
    {
        ASSERT_TRUE(writeBytes(sectionPath(pack, key, type, index), bytes));
    }
    void removeSection(const FixturePack &pack, const FixTemplateKey &key, quint32 type, int index) const
    {
        ASSERT_TRUE(QFile::remove(sectionPath(pack, key, type, index)));
    }
};

// A unit root of its own, so the distribution-unit package lies in a temporary folder.
class UnitRoot
{
public:
    UnitRoot()
    {
        Hardware::UnitSeams seams;
        seams.roots = Hardware::StorageRoots(m_dir.path());
        m_seams = std::make_unique<Hardware::ScopedUnitSeams>(seams);
    }
    void writePackage(const QByteArray &bytes) const
    {
        ASSERT_TRUE(writeBytes(PanelFirmwareImageCache::dorskPackagePath(), bytes));
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Hardware::ScopedUnitSeams> m_seams;
};

QByteArray dorskPackage(quint32 magic, quint32 version, quint32 wordCount, int wordsWritten, const QByteArray &image)
{
    QByteArray bytes = le32(magic) + le32(version) + le32(wordCount);
    for (int i = 0; i < wordsWritten; ++i)
        bytes += le32(0xA0A0A000u + quint32(i));
    return bytes + image;
}

QByteArray readAll(PanelImageHandle &handle)
{
    return handle.device() ? handle.device()->readAll() : QByteArray("<no device>");
}

QString versionText(const PanelImageVersion &version)
{
    return version.packVersion.toString(true) + QLatin1Char('/') + version.toolVersion.toString(true) +
        QLatin1Char('/') + QString::number(version.revision);
}

} // namespace

TEST(PanelFirmwareImageCacheTest, VersionOrderFollowsPackThenToolThenRevision)
{
    auto version = [](SoftwareVersion pack, SoftwareVersion tool, quint16 revision) {
        PanelImageVersion v;
        v.packVersion = pack;
        v.toolVersion = tool;
        v.revision = revision;
        return v;
    };
    const SoftwareVersion release(1, 2, 0), rc(1, 2, 0, 0x41), debug(1, 2, 0, 0xC5);
    EXPECT_TRUE(version(rc, release, 9) < version(release, rc, 0));
    EXPECT_TRUE(version(debug, release, 9) < version(rc, rc, 0));
    EXPECT_TRUE(version(release, rc, 9) < version(release, release, 0));
    EXPECT_TRUE(version(release, release, 1) < version(release, release, 0xFFFF));
    EXPECT_FALSE(version(release, release, 1) < version(release, release, 1));
}

TEST(PanelFirmwareImageCacheTest, FirstPackToRegisterAVersionKeepsIt)
{
    ImageFolders folders;
    // Same firmware version 3.4, so both give the key the same image version.
    const FixturePack a = firmwarePack(1, 4, "A", {Panel}, {1});
    const FixturePack b = firmwarePack(2, 4, "B", {Panel}, {1});
    folders.install(a);
    folders.install(b);
    auto library = folders.loadedLibrary();
    ASSERT_EQ(library->packOrder().size(), 2u);
    const FixturePack::Id first = library->packOrder()[0];
    const FixturePack::Id second = library->packOrder()[1];

    PanelFirmwareImageCache cache(library.get());
    EXPECT_FALSE(cache.registerPackFixture(Panel, first, *library->findPack(first)));
    EXPECT_FALSE(cache.registerPackFixture(Panel, second, *library->findPack(second)));
    ASSERT_EQ(cache.fixtures().at(Panel).size(), 1u);
    EXPECT_EQ(cache.fixtures().at(Panel).begin()->second.sourcePackId, first);
    EXPECT_EQ(versionText(*cache.panelImageVersion(Panel)), QStringLiteral("3.4.0/2.0.0/7"));

    // Erasing a pack that registered nothing changes nothing; the winner's erasure leaves the
    // entry empty.
    cache.erasePackEntries(second);
    EXPECT_EQ(cache.fixtures().at(Panel).size(), 1u);
    cache.erasePackEntries(first);
    EXPECT_TRUE(cache.fixtures().at(Panel).empty());

    // A key no pack provides and that is not a distribution-unit key has no version.
    EXPECT_FALSE(cache.panelImageVersion(makerKey(99)));
}

TEST(PanelFirmwareImageCacheTest, LibraryRegistersInPackOrderAndErasesDroppedPacks)
{
    ImageFolders folders;
    const FixturePack a = firmwarePack(1, 4, "A", {Panel}, {1});
    const FixturePack b = firmwarePack(2, 5, "B", {Panel}, {1});
    folders.install(a);
    folders.install(b);
    for (const FixturePack &pack : {a, b})
        folders.setSection(pack, Panel, 1, 0, "fpga of " + pack.name.toUtf8());
    auto library = folders.loadedLibrary();
    const FixturePack::Id winner = library->sourcePackOf(Panel);
    const FixturePack *winning = library->findPack(winner);
    ASSERT_NE(winning, nullptr);
    EXPECT_EQ(versionText(library->panelImageVersion(Panel)),
              winning->id.softwareVersion().toString(true) + QStringLiteral("/2.0.0/7"));

    PanelImageHandle handle;
    ASSERT_FALSE(library->buildPanelImage(handle, Panel, 3));
    EXPECT_TRUE(readAll(handle).endsWith("fpga of " + winning->name.toUtf8()));
    handle.release();

    // The winner dropped: the other pack serves, from its own sections.
    ProgressReporter silent;
    ASSERT_TRUE(library->deletePack(winner, silent, nullptr));
    const FixturePack::Id other = library->sourcePackOf(Panel);
    ASSERT_NE(other, winner);
    ASSERT_FALSE(library->buildPanelImage(handle, Panel, 3));
    EXPECT_TRUE(readAll(handle).endsWith("fpga of " + library->findPack(other)->name.toUtf8()));
}

TEST(PanelFirmwareImageCacheTest, ProvidingPacksVersionMissingFromTheEntry)
{
    ImageFolders folders;
    const FixturePack a = firmwarePack(1, 4, "A", {Panel}, {1});
    folders.install(a);
    auto library = folders.loadedLibrary();

    // Only another pack's version was registered: the providing pack's version is named but
    // cannot be built.
    PanelFirmwareImageCache cache(library.get());
    const FixturePack other = firmwarePack(9, 8, "Other", {Panel}, {1});
    cache.registerPackFixture(Panel, other.id, other);
    EXPECT_EQ(versionText(*cache.panelImageVersion(Panel)), QStringLiteral("3.4.0/2.0.0/7"));
    PanelImageHandle handle;
    EXPECT_EQ(cache.buildPanelImage(Panel, handle, 3),
              QStringLiteral("Could not find a panel image version for panel type '0x01a2,03,10' in the fixture "
                             "library."));

    // The version is held, but by a pack that is no longer loaded: the same text, not a null pack.
    // Same version as the loaded pack: the pack id's firmware version decides.
    FixturePack gone = a;
    gone.id = FixturePack::Id(other.id.sourceUuid, SoftwareVersion(3, 4, 0), 0);
    PanelFirmwareImageCache staleSameVersion(library.get());
    staleSameVersion.registerPackFixture(Panel, gone.id, gone);
    EXPECT_EQ(staleSameVersion.buildPanelImage(Panel, handle, 3),
              QStringLiteral("Could not find a panel image version for panel type '0x01a2,03,10' in the fixture "
                             "library."));
    EXPECT_FALSE(handle.isAttached());
    EXPECT_TRUE(staleSameVersion.fixtures().at(Panel).begin()->second.images.empty());
}

TEST(PanelFirmwareImageCacheTest, DistributionUnitKeyRegisteredByAPackThenDropped)
{
    UnitRoot root;
    root.writePackage(dorskPackage(0x12DF34BC, 0x01020300, 0, 0, "image"));
    ImageFolders folders;
    auto library = folders.loadedLibrary();
    PanelFirmwareImageCache cache(library.get());
    const FixturePack pack = firmwarePack(1, 4, "A", {DorskKey}, {1});
    cache.registerPackFixture(DorskKey, pack.id, pack);
    cache.erasePackEntries(pack.id);
    // The empty entry stops the package from being read.
    EXPECT_FALSE(cache.panelImageVersion(DorskKey));
    EXPECT_TRUE(cache.fixtures().at(DorskKey).empty());
    cache.clear();
    EXPECT_EQ(versionText(*cache.panelImageVersion(DorskKey)), QStringLiteral("1.2.3/0.0.0/0"));
}

struct PackageCase
{
    const char *name;
    QByteArray bytes; // empty: no file
    bool writeFile;
    const char *version; // null: no version
    const char *buildResult; // null: success, the image "dorsk image"
};

TEST(PanelFirmwareImageCacheTest, DistributionUnitPackageFiles)
{
    const QByteArray image("dorsk image");
    const PackageCase cases[] = {
        {"good", dorskPackage(0x12DF34BC, 0x02000100 | 0x41, 3, 3, image), true, "2.0.1.RC1/0.0.0/0", nullptr},
        {"missing", {}, false, nullptr, "Could not find fixture key '0x032c,255,07' in the fixture library."},
        {"empty", {}, true, nullptr, "Could not find fixture key '0x032c,255,07' in the fixture library."},
        {"shorter than its head", le32(0x12DF34BC) + le32(0x01000000) + QByteArray(2, '\0'), true, nullptr,
         "Could not find fixture key '0x032c,255,07' in the fixture library."},
        {"wrong magic", dorskPackage(0x12DF34BD, 0x01000000, 0, 0, image), true, nullptr,
         "Could not find fixture key '0x032c,255,07' in the fixture library."},
        {"n past the end", dorskPackage(0x12DF34BC, 0x01000000, 0x40000000, 2, image), true, nullptr,
         "Could not find fixture key '0x032c,255,07' in the fixture library."},
        {"n of 2^32 - 1", dorskPackage(0x12DF34BC, 0x01000000, 0xFFFFFFFF, 2, image), true, nullptr,
         "Could not find fixture key '0x032c,255,07' in the fixture library."},
        {"ends right after its words", dorskPackage(0x12DF34BC, 0x01000000, 2, 2, {}), true, "1.0.0/0.0.0/0",
         "The assembled panel image is not valid."},
    };
    for (const PackageCase &c : cases) {
        SCOPED_TRACE(c.name);
        UnitRoot root;
        if (c.writeFile)
            root.writePackage(c.bytes);
        ImageFolders folders;
        auto library = folders.loadedLibrary();
        const PanelImageVersion version = library->panelImageVersion(DorskKey);
        EXPECT_EQ(versionText(version),
                  c.version ? QString::fromLatin1(c.version) : QStringLiteral("0.0.0/0.0.0/65535"));
        PanelImageHandle handle;
        const std::optional<QString> built = library->buildPanelImage(handle, DorskKey, 4);
        if (c.buildResult) {
            EXPECT_EQ(built.value_or(QStringLiteral("<success>")), QString::fromLatin1(c.buildResult));
            EXPECT_FALSE(handle.isAttached());
            continue;
        }
        ASSERT_FALSE(built) << built->toStdString();
        EXPECT_EQ(readAll(handle), image);
        // The same bytes for every card type.
        PanelImageHandle other;
        ASSERT_FALSE(library->buildPanelImage(other, DorskKey, 5));
        EXPECT_EQ(readAll(other), image);
    }
    // A bad file is read again on the next question.
    UnitRoot root;
    root.writePackage(dorskPackage(0x12DF34BD, 0x01000000, 0, 0, image));
    ImageFolders folders;
    auto library = folders.loadedLibrary();
    EXPECT_EQ(library->panelImageVersion(DorskKey).revision, 0xFFFF);
    root.writePackage(dorskPackage(0x12DF34BC, 0x01000000, 0, 0, image));
    EXPECT_EQ(library->panelImageVersion(DorskKey).revision, 0);
}

TEST(PanelFirmwareImageCacheTest, SectionedContainerGoldenBytes)
{
    ImageFolders folders;
    const FixturePack pack = firmwarePack(1, 4, "A", {Panel}, {2, 1, 3});
    folders.install(pack);
    const QByteArray nios("nios section"), fpga("fpga bytes!"), config("cfg");
    folders.setSection(pack, Panel, 2, 0, nios);
    folders.setSection(pack, Panel, 1, 1, fpga);
    folders.setSection(pack, Panel, 3, 2, config);
    auto library = folders.loadedLibrary();

    QByteArray table;
    table += le32(3); // n
    // Type 1 at index 0, type 2 at index 1, type 3 at index 2; the images follow as listed: 2, 1, 3.
    table += le32(1) + le32(0x40000 + quint32(nios.size())) + le32(quint32(fpga.size())) + le32(bitwiseCrc(fpga));
    table += le32(2) + le32(0x40000) + le32(quint32(nios.size())) + le32(bitwiseCrc(nios));
    table += le32(3) + le32(0x40000 + quint32(nios.size() + fpga.size())) + le32(quint32(config.size())) +
        le32(bitwiseCrc(config));
    const QByteArray expected = le32(64) // header length, (3 + 1) * 16
        + le32(0xFFFFFFFF) + le32(bitwiseCrc(table)) // table check over n and the table
        + table + nios + fpga + config;

    for (int cardType : {3, 4, 0}) {
        SCOPED_TRACE(cardType);
        PanelImageHandle handle;
        ASSERT_FALSE(library->buildPanelImage(handle, Panel, cardType));
        EXPECT_EQ(readAll(handle).toHex().toStdString(), expected.toHex().toStdString());
    }
}

namespace {

// An ImageInfoV2 image of one section, built with the system's calculators.
QByteArray iiv2Image(uint8_t sectionType, uint32_t swVersion, const QByteArray &data)
{
    using namespace Firmware::ImageInfoV2;
    auto writer = std::make_shared<StdVectorRandomAccessDataInterface>();
    ImageBuilder::CalculatorList calculators{std::make_shared<Crc64ecmaMt25qBoostVerificationCalculator>(),
                                             std::make_shared<Crc32bVerificationCalculator>()};
    ImageBuilder builder(writer, calculators, 1024);
    builder.setProduct(0);
    builder.setSwVersion(swVersion);
    builder.setSectionListVerificationMethods({{VerificationType::Crc64EcmaMt25, {}}, {VerificationType::Crc32b, {}}});
    static std::vector<std::unique_ptr<ByteVector>> kept;
    kept.push_back(std::make_unique<ByteVector>(data.begin(), data.end()));
    auto section = std::make_shared<ImageBuilder::SectionInfo>();
    section->name = "section";
    section->id = {sectionType, 0, 0};
    section->data = std::make_shared<StdVectorSequentialDataInterface>(kept.back().get());
    section->verificationMethods = {{VerificationType::Crc32b, {}}};
    EXPECT_EQ(builder.addSection(section), Result::Ok);
    EXPECT_EQ(builder.writeImage(), Result::Ok);
    const ByteVector &bytes = *writer->getWriteData(0);
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), int(bytes.size()));
}

} // namespace

TEST(PanelFirmwareImageCacheTest, MergedImageForCardTypeFiveReadsBack)
{
    using namespace Firmware::ImageInfoV2;
    ImageFolders folders;
    const FixturePack pack = firmwarePack(1, 4, "A", {Panel}, {1, 2});
    folders.install(pack);
    folders.setSection(pack, Panel, 1, 0, iiv2Image(1, 0, QByteArray(3000, 'f')));
    folders.setSection(pack, Panel, 2, 1, iiv2Image(2, 0x01020304, QByteArray(1500, 'n')));
    auto library = folders.loadedLibrary();

    PanelImageHandle handle;
    ASSERT_FALSE(library->buildPanelImage(handle, Panel, 5));
    const QByteArray merged = readAll(handle);
    const ByteVector image(merged.begin(), merged.end());
    ImageParser parser(std::make_shared<StdVectorRandomAccessDataInterface>(std::make_shared<const ByteVector>(image)),
                       uint8_t(PlacementView::Image), VerificationPolicy::All, VerificationDataPolicy::All, AnyProduct,
                       {},
                       {std::make_shared<Crc64ecmaMt25qBoostVerificationCalculator>(),
                        std::make_shared<Crc32bVerificationCalculator>()},
                       1024);
    ASSERT_EQ(parser.readAndValidateHeader(), Result::Ok);
    ASSERT_EQ(parser.readAndValidateSectionList(), Result::Ok);
    EXPECT_EQ(parser.validateAll(), Result::Ok);
    uint32_t version = 0, swVersion = 0, product = 99;
    ASSERT_EQ(parser.getHeaderInfo(&version, &swVersion, &product), Result::Ok);
    EXPECT_EQ(swVersion, 0x01020304u);
    std::vector<uint8_t> section(1500);
    EXPECT_EQ(parser.readSection({2, 0, 0}, section.data(), 1500), Result::Ok);
    EXPECT_EQ(section, std::vector<uint8_t>(1500, 'n'));
}

struct AssemblyCase
{
    const char *name;
    std::vector<quint32> types;
    std::vector<int> present; // indexes of the sections whose files exist
    int cardType;
    bool iiv2;
    const char *text;
};

TEST(PanelFirmwareImageCacheTest, AssemblyFailuresInTheOrderOfTheirChecks)
{
    const AssemblyCase cases[] = {
        {"none present", {1, 2}, {}, 3, false, "No firmware images for card type 'Lomex' were found in pack 'A'."},
        {"partly present",
         {1, 2, 3},
         {0, 2},
         4,
         false,
         "There are missing firmware sections for panel type '0x01a2,03,10' in pack 'A'."},
        {"an empty image counts as missing",
         {1, 2},
         {0, -1},
         3,
         false,
         "There are missing firmware sections for panel type '0x01a2,03,10' in pack 'A'."},
        {"too short for an image head",
         {1, 2},
         {0, 1},
         5,
         false,
         "Image data for section 'FPGA' could not be added. Error: IoError."},
        {"no Nios section", {1, 3}, {0, 1}, 5, true, "The output image could not be written. Error: InvalidImage."},
        {"a type above n",
         {1, 4},
         {0, 1},
         3,
         false,
         "The firmware sections of panel type '0x01a2,03,10' in pack 'A' do not have the section types 1 to 2 each "
         "once."},
        {"a type twice",
         {1, 1},
         {0, 1},
         4,
         false,
         "The firmware sections of panel type '0x01a2,03,10' in pack 'A' do not have the section types 1 to 2 each "
         "once."},
        {"nine sections",
         {1, 2, 3, 4, 5, 6, 7, 8, 9},
         {0, 1, 2, 3, 4, 5, 6, 7, 8},
         3,
         false,
         "The firmware sections of panel type '0x01a2,03,10' in pack 'A' do not have the section types 1 to 9 each "
         "once."},
    };
    for (const AssemblyCase &c : cases) {
        SCOPED_TRACE(c.name);
        ImageFolders folders;
        const FixturePack pack = firmwarePack(1, 4, "A", {Panel}, c.types);
        folders.install(pack);
        for (std::size_t i = 0; i < c.types.size(); ++i)
            folders.removeSection(pack, Panel, c.types[i], int(i));
        for (int index : c.present) {
            if (index < 0) {
                folders.setSection(pack, Panel, c.types[1], 1, QByteArray());
                continue;
            }
            const quint32 type = c.types[std::size_t(index)];
            folders.setSection(pack, Panel, type, index,
                               c.iiv2 ? iiv2Image(uint8_t(type), 0x01000000, QByteArray(64, char('a' + index)))
                                      : QByteArray("raw ") + QByteArray::number(index));
        }
        auto library = folders.loadedLibrary();
        PanelImageHandle handle;
        EXPECT_EQ(library->buildPanelImage(handle, Panel, c.cardType).value_or("<success>").toStdString(), c.text);
        EXPECT_FALSE(handle.isAttached());
    }
}

TEST(PanelFirmwareImageCacheTest, SectionTypesMustBeOneToN)
{
    auto types = [](std::vector<quint32> list) {
        std::vector<FixturePack::FirmwareImage> images;
        for (quint32 type : list)
            images.emplace_back(type, QByteArray("x"));
        return PanelFirmwareImageCache::hasSectionedTypes(images);
    };
    EXPECT_TRUE(types({1}));
    EXPECT_TRUE(types({3, 1, 2}));
    EXPECT_TRUE(types({8, 7, 6, 5, 4, 3, 2, 1}));
    EXPECT_FALSE(types({}));
    EXPECT_FALSE(types({0}));
    EXPECT_FALSE(types({1, 2, 4}));
    EXPECT_FALSE(types({2, 2}));
    EXPECT_FALSE(types({1, 0xFFFFFFFF}));
    EXPECT_FALSE(types({1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(PanelFirmwareImageCacheTest, HandlesShareTheBytesUntilTheLastIsReleased)
{
    ImageFolders folders;
    const FixturePack pack = firmwarePack(1, 4, "A", {Panel}, {1});
    folders.install(pack);
    folders.setSection(pack, Panel, 1, 0, "the image");
    auto library = folders.loadedLibrary();

    auto first = std::make_unique<PanelImageHandle>();
    ASSERT_FALSE(library->buildPanelImage(*first, Panel, 3));
    const std::shared_ptr<PanelImageBlob> blob = first->blob();
    ASSERT_TRUE(blob);
    EXPECT_EQ(blob->users, 1);

    // The second request reuses the bytes: the file is gone, yet the build succeeds.
    folders.removeSection(pack, Panel, 1, 0);
    auto second = std::make_unique<PanelImageHandle>();
    ASSERT_FALSE(library->buildPanelImage(*second, Panel, 3));
    EXPECT_EQ(second->blob(), blob);
    EXPECT_EQ(blob->users, 2);

    // An already attached handle keeps its image; the new buffer is deleted.
    QIODevice *device = second->device();
    ASSERT_FALSE(library->buildPanelImage(*second, Panel, 3));
    EXPECT_EQ(second->device(), device);
    EXPECT_EQ(blob->users, 2);

    // Copies of one family count once; the device goes with the last copy.
    QIODevice *taken = first->takeDevice();
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(first->device(), nullptr);
    {
        PanelImageHandle copy(*first);
        first.reset();
        EXPECT_EQ(blob->users, 2);
        EXPECT_FALSE(blob->data.isEmpty());
    }
    EXPECT_EQ(blob->users, 1);
    delete taken;
    second.reset();
    EXPECT_EQ(blob->users, 0);
    EXPECT_TRUE(blob->data.isEmpty());

    // Released everywhere: the next request builds again, and without the file it fails.
    PanelImageHandle third;
    EXPECT_EQ(library->buildPanelImage(third, Panel, 3).value_or(QStringLiteral("<success>")),
              QStringLiteral("No firmware images for card type 'Lomex' were found in pack 'A'."));
    folders.setSection(pack, Panel, 1, 0, "rebuilt");
    ASSERT_FALSE(library->buildPanelImage(third, Panel, 3));
    EXPECT_NE(third.blob(), blob);
    EXPECT_TRUE(readAll(third).endsWith("rebuilt"));
}

TEST(PanelFirmwareImageCacheTest, EmptyHandlesAndSelfAssignment)
{
    PanelImageHandle empty;
    PanelImageHandle copy(empty);
    EXPECT_FALSE(copy.isAttached());
    copy = empty;
    EXPECT_FALSE(copy.isAttached());
    copy.release();
    EXPECT_EQ(copy.takeDevice(), nullptr);

    auto blob = std::make_shared<PanelImageBlob>();
    blob->data = "bytes";
    PanelImageHandle attached;
    auto *buffer = new QBuffer;
    ASSERT_TRUE(attached.attach(buffer, blob));
    EXPECT_FALSE(attached.attach(nullptr, blob));
    EXPECT_EQ(blob->users, 1);
    PanelImageHandle &alias = attached;
    attached = alias;
    EXPECT_TRUE(attached.isAttached());
    EXPECT_EQ(attached.device(), buffer);
    EXPECT_EQ(blob->users, 1);
    PanelImageHandle sibling(attached);
    sibling = attached; // the same family: nothing changes
    EXPECT_EQ(blob->users, 1);
    attached = empty; // releases this copy only
    EXPECT_FALSE(attached.isAttached());
    EXPECT_FALSE(blob->data.isEmpty());
    sibling = empty;
    EXPECT_EQ(blob->users, 0);
    EXPECT_TRUE(blob->data.isEmpty());
}
