#include "fixture_library/PanelFirmwareImageCache.h"

#include "fixture_library/DiskFixtureLibrary.h"

#include "firmware/Crc32bVerificationCalculator.h"
#include "firmware/Crc64ecmaMt25qBoostVerificationCalculator.h"
#include "firmware/ImageMerger.h"
#include "firmware/QByteArrayRandomAccessDataInterface.h"
#include "firmware/StdVectorRandomAccessDataInterface.h"
#include "os/util/Crc32.h"
#include "zentavo_objects/ReceiverCardNames.h"
#include "zentavo_session_data/StorageLocations.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QtEndian>

#include <set>
#include <tuple>

namespace {

QString translated(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

auto versionTuple(const PanelImageVersion &version)
{
    return std::tie(version.packVersion, version.toolVersion, version.revision);
}

void appendWord(QByteArray &bytes, quint32 value)
{
    char word[4];
    qToLittleEndian<quint32>(value, word);
    bytes.append(word, 4);
}

// The package's version and the offset of its image, when the head reads, the magic matches and
// the word list lies inside the file. n comes from the file: 12 + 4n is computed in 64 bits.
struct DorskPackageHead
{
    SoftwareVersion version;
    qint64 imageOffset = 0;
};

std::optional<DorskPackageHead> readDorskPackageHead(QFile &file)
{
    const qint64 size = file.size();
    if (size < PanelFirmwareImageCache::DorskPackageHeadSize)
        return std::nullopt;
    const QByteArray head = file.read(PanelFirmwareImageCache::DorskPackageHeadSize);
    if (head.size() != PanelFirmwareImageCache::DorskPackageHeadSize ||
        qFromLittleEndian<quint32>(head.constData()) != PanelFirmwareImageCache::DorskPackageMagic)
        return std::nullopt;
    const quint32 version = qFromLittleEndian<quint32>(head.constData() + 4);
    const quint64 wordCount = qFromLittleEndian<quint32>(head.constData() + 8);
    const quint64 imageOffset = 12 + 4 * wordCount;
    if (imageOffset > quint64(size))
        return std::nullopt;
    DorskPackageHead result;
    result.version =
        SoftwareVersion(quint8(version >> 24), quint8(version >> 16), quint8(version >> 8), quint8(version));
    result.imageOffset = qint64(imageOffset);
    return result;
}

} // namespace

bool operator<(const PanelImageVersion &a, const PanelImageVersion &b)
{
    return versionTuple(a) < versionTuple(b);
}

bool operator==(const PanelImageVersion &a, const PanelImageVersion &b)
{
    return versionTuple(a) == versionTuple(b);
}

// Handles.

PanelImageHandle::~PanelImageHandle()
{
    release();
}

PanelImageHandle::PanelImageHandle(const PanelImageHandle &other)
{
    if (!other.m_copies)
        return;
    m_device = other.m_device;
    m_copies = other.m_copies;
    ++*m_copies;
    m_blob = other.m_blob;
}

PanelImageHandle &PanelImageHandle::operator=(const PanelImageHandle &other)
{
    if (this == &other || (m_copies && m_copies == other.m_copies))
        return *this;
    release();
    if (other.m_copies) {
        m_device = other.m_device;
        m_copies = other.m_copies;
        ++*m_copies;
        m_blob = other.m_blob;
    }
    return *this;
}

bool PanelImageHandle::attach(QIODevice *device, std::shared_ptr<PanelImageBlob> blob)
{
    if (m_copies)
        return false;
    m_copies = new int(1);
    m_device = device;
    m_blob = std::move(blob);
    if (m_blob)
        ++m_blob->users;
    return true;
}

QIODevice *PanelImageHandle::takeDevice()
{
    QIODevice *device = m_device;
    m_device = nullptr;
    return device;
}

void PanelImageHandle::release()
{
    if (!m_copies)
        return;
    if (*m_copies > 0)
        --*m_copies;
    if (*m_copies == 0) {
        if (m_blob && m_blob->users > 0 && --m_blob->users == 0)
            m_blob->data.clear();
        delete m_device;
        delete m_copies;
    }
    m_device = nullptr;
    m_copies = nullptr;
    m_blob.reset();
}

// Versions.

std::optional<QString> PanelFirmwareImageCache::registerPackFixture(const FixTemplateKey &key,
                                                                    const FixturePack::Id &packId,
                                                                    const FixturePack &pack)
{
    FixtureEntry &versions = m_fixtures[key];
    const PanelImageVersion version = pack.fixtureVersion(key);
    if (versions.count(version) == 0) {
        ImageCacheEntry entry;
        entry.origin = FromPack;
        entry.sourcePackId = packId;
        versions.emplace(version, std::move(entry));
    }
    return std::nullopt;
}

std::optional<PanelImageVersion> PanelFirmwareImageCache::panelImageVersion(const FixTemplateKey &key)
{
    ensureDorskPackage(key);
    const auto found = m_fixtures.find(key);
    if (found == m_fixtures.end())
        return std::nullopt;
    if (const FixturePack *pack = m_library->findPack(m_library->sourcePackOf(key)))
        return pack->fixtureVersion(key);
    for (const auto &[version, entry] : found->second) {
        if (entry.origin == FromDorskPackage)
            return version;
    }
    return std::nullopt;
}

void PanelFirmwareImageCache::erasePackEntries(const FixturePack::Id &packId)
{
    for (auto &[key, versions] : m_fixtures) {
        for (auto it = versions.begin(); it != versions.end();) {
            if (it->second.sourcePackId == packId)
                it = versions.erase(it);
            else
                ++it;
        }
    }
}

void PanelFirmwareImageCache::clear()
{
    m_fixtures.clear();
}

QString PanelFirmwareImageCache::dorskPackagePath()
{
    return dorskFirmwareDirectory() + QStringLiteral("/dorsk_package.fw");
}

bool PanelFirmwareImageCache::isDorskKey(const FixTemplateKey &key)
{
    return key.manufacturerId == 812 && key.familyId == 255;
}

void PanelFirmwareImageCache::ensureDorskPackage(const FixTemplateKey &key)
{
    if (!isDorskKey(key) || m_fixtures.count(key) != 0)
        return;
    const QString path = dorskPackagePath();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const std::optional<DorskPackageHead> head = readDorskPackageHead(file);
    if (!head)
        return;
    PanelImageVersion version;
    version.packVersion = head->version;
    version.toolVersion = SoftwareVersion(0, 0, 0, 0);
    version.revision = 0;
    ImageCacheEntry entry;
    entry.origin = FromDorskPackage;
    entry.packagePath = path;
    m_fixtures[key].emplace(version, std::move(entry));
}

// Images.

std::optional<QString> PanelFirmwareImageCache::buildPanelImage(const FixTemplateKey &key, PanelImageHandle &handle,
                                                                qint32 cardType)
{
    ensureDorskPackage(key);
    const auto found = m_fixtures.find(key);
    if (found == m_fixtures.end())
        return translated("Could not find fixture key '%1' in the fixture library.").arg(key.toString());
    PanelImageVersion version;
    version.packVersion = SoftwareVersion(0, 0, 0, 0);
    version.toolVersion = SoftwareVersion(0, 0, 0, 0);
    version.revision = 0xFFFF;
    if (const std::optional<PanelImageVersion> served = panelImageVersion(key))
        version = *served;
    const auto versionEntry = found->second.find(version);
    if (versionEntry == found->second.end())
        return translated("Could not find a panel image version for panel type '%1' in the fixture library.")
            .arg(key.toString());
    ImageCacheEntry &entry = versionEntry->second;

    // A failed first build leaves no slot behind.
    const bool hadSlot = entry.images.count(cardType) != 0;
    std::shared_ptr<PanelImageBlob> &slot = entry.images[cardType];
    if (!slot || slot->data.isEmpty()) {
        if (entry.origin == FromDorskPackage) {
            loadDorskImage(entry, slot);
        } else if (std::optional<QString> failed = assembleFromPack(key, entry, cardType, slot)) {
            if (!hadSlot && !slot)
                entry.images.erase(cardType);
            return failed;
        }
    }
    if (!slot || slot->data.isEmpty()) {
        if (!hadSlot && !slot)
            entry.images.erase(cardType);
        return translated("The assembled panel image is not valid.");
    }

    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(slot->data);
    if (buffer->open(QIODevice::ReadOnly) && handle.attach(buffer.get(), slot))
        buffer.release();
    return std::nullopt;
}

std::optional<QString> PanelFirmwareImageCache::assembleFromPack(const FixTemplateKey &key,
                                                                 const ImageCacheEntry &entry, qint32 cardType,
                                                                 std::shared_ptr<PanelImageBlob> &slot) const
{
    // The library erases a pack's versions when it drops the pack; a pack gone or changed without
    // that still must not be followed.
    const FixturePack *pack = m_library->findPack(entry.sourcePackId);
    if (!pack || pack->fixtures.count(key) == 0)
        return translated("Could not find a panel image version for panel type '%1' in the fixture library.")
            .arg(key.toString());

    const std::vector<FixturePack::FirmwareImage> images = pack->readFirmwareImages(key, cardType);
    if (images.empty())
        return translated("No firmware images for card type '%1' were found in pack '%2'.")
            .arg(receiverCardTypeText(CardType(cardType)), pack->name);
    if (images.size() < pack->fixtures.at(key).parts.size())
        return translated("There are missing firmware sections for panel type '%1' in pack '%2'.")
            .arg(key.toString(), pack->name);
    for (const FixturePack::FirmwareImage &image : images) {
        if (image.second.isEmpty())
            return translated("The image data associated with firmware section '%1' is missing.")
                .arg(FixturePack::sectionTypeName(image.first));
    }

    QByteArray bytes;
    if (cardType > 4) {
        if (std::optional<QString> failed = mergedImage(images, bytes))
            return failed;
    } else {
        if (!hasSectionedTypes(images))
            return translated("The firmware sections of panel type '%1' in pack '%2' do not have the section types "
                              "1 to %3 each once.")
                .arg(key.toString(), pack->name)
                .arg(images.size());
        bytes = sectionedImage(images);
    }
    slot = std::make_shared<PanelImageBlob>();
    slot->data = std::move(bytes);
    return std::nullopt;
}

bool PanelFirmwareImageCache::hasSectionedTypes(const std::vector<FixturePack::FirmwareImage> &images)
{
    if (images.empty() || images.size() > std::size_t(SectionedImageMaxSections))
        return false;
    std::set<quint32> types;
    for (const FixturePack::FirmwareImage &image : images) {
        if (image.first < 1 || image.first > images.size() || !types.insert(image.first).second)
            return false;
    }
    return true;
}

QByteArray PanelFirmwareImageCache::sectionedImage(const std::vector<FixturePack::FirmwareImage> &images)
{
    const quint32 count = quint32(images.size());
    QByteArray table(int(16 * count), '\0');
    quint32 offset = SectionedImageFirstOffset;
    for (const FixturePack::FirmwareImage &image : images) {
        const quint32 length = quint32(image.second.size());
        char *entry = table.data() + 16 * (image.first - 1);
        qToLittleEndian<quint32>(image.first, entry);
        qToLittleEndian<quint32>(offset, entry + 4);
        qToLittleEndian<quint32>(length, entry + 8);
        qToLittleEndian<quint32>(crc32Update(image.second.constData(), length, 0), entry + 12);
        offset += length;
    }
    QByteArray checked;
    appendWord(checked, count);
    checked += table;

    QByteArray bytes;
    appendWord(bytes, (count + 1) * 16);
    appendWord(bytes, 0xFFFFFFFF);
    appendWord(bytes, crc32Update(checked.constData(), quint32(checked.size()), 0));
    bytes += checked;
    for (const FixturePack::FirmwareImage &image : images)
        bytes += image.second;
    return bytes;
}

std::optional<QString> PanelFirmwareImageCache::mergedImage(const std::vector<FixturePack::FirmwareImage> &images,
                                                            QByteArray &output)
{
    using namespace Firmware::ImageInfoV2;
    auto writer = std::make_shared<StdVectorRandomAccessDataInterface>();
    ImageBuilder::CalculatorList calculators{std::make_shared<Crc64ecmaMt25qBoostVerificationCalculator>(),
                                             std::make_shared<Crc32bVerificationCalculator>()};
    ImageMerger merger(writer, VerificationPolicy(2), VerificationDataPolicy(1), calculators, std::nullopt, 1024);
    for (const FixturePack::FirmwareImage &image : images) {
        const Result added = merger.addImage(std::make_shared<QByteArrayRandomAccessDataInterface>(image.second),
                                             image.first == FixturePack::NiosFw);
        if (added != Result::Ok)
            return translated("Image data for section '%1' could not be added. Error: %2.")
                .arg(FixturePack::sectionTypeName(image.first), QString::fromLatin1(displayName(added)));
    }
    const Result written = merger.writeImage();
    if (written != Result::Ok)
        return translated("The output image could not be written. Error: %1.")
            .arg(QString::fromLatin1(displayName(written)));
    const std::shared_ptr<ByteVector> bytes = writer->getWriteData(0);
    if (!bytes || bytes->empty())
        return translated("The output image data is not valid.");
    output = QByteArray(reinterpret_cast<const char *>(bytes->data()), int(bytes->size()));
    return std::nullopt;
}

void PanelFirmwareImageCache::loadDorskImage(const ImageCacheEntry &entry, std::shared_ptr<PanelImageBlob> &slot)
{
    QFile file(entry.packagePath);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return;
    const std::optional<DorskPackageHead> head = readDorskPackageHead(file);
    if (!head || !file.seek(head->imageOffset))
        return;
    slot = std::make_shared<PanelImageBlob>();
    slot->data = file.readAll();
}
