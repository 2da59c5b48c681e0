#pragma once
// Per panel type, the versions of the receiver-card firmware image that are known and where each
// comes from (the firmware sections of a loaded pack, or the distribution unit's firmware package
// "dorsk_package.fw"), and per receiver card type the image once it has been built. The library
// registers every (panel type, pack) source while it rebuilds its template cache, highest-ranked
// pack first, so the first pack to register a version keeps it; it erases a pack's versions when
// it drops the pack and clears the cache with its other caches.
//
// Images are built on request: a sectioned container for card types up to 4, one merged
// ImageInfoV2 image above. The bytes are shared by every PanelImageHandle attached to them and
// cleared when the last handle family is released, so the cache holds image bytes only while a
// delivery reads them.
//
// No locks: the cache, its blobs and every handle of them are used from the library's thread.

#include "fixture_library/FixturePack.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class DiskFixtureLibrary;
class QIODevice;

// The version of a panel firmware image: the providing pack's firmware version, the fixture
// entry's tool version and revision. The empty version has zero versions and revision 0xFFFF.
using PanelImageVersion = FixturePack::FixtureVersion;

// By pack version, then tool version (SoftwareVersion order: a release above its RCs, an RC above
// a BETA, a BETA above a DEBUG build), then revision.
bool operator<(const PanelImageVersion &a, const PanelImageVersion &b);
bool operator==(const PanelImageVersion &a, const PanelImageVersion &b);

// The bytes of one built image and the number of handle families reading them.
struct PanelImageBlob
{
    QByteArray data;
    int users = 0;
};

// A lease on one built image: a read-only device over its bytes, shared by the handle's copies.
// The last copy released gives up its family's use of the blob, and the blob's bytes are cleared
// when no family uses them. The copy counter and the blob's users are plain integers: all handles
// of one image are used on one thread (the blob reference itself is counted atomically).
class PanelImageHandle
{
public:
    PanelImageHandle() = default;
    ~PanelImageHandle();
    // A copy of an attached handle shares its device pointer, counter and blob; a copy of an
    // empty handle is empty. Assignment releases what the target held; assigning a handle to
    // itself changes nothing.
    PanelImageHandle(const PanelImageHandle &other);
    PanelImageHandle &operator=(const PanelImageHandle &other);

    // Attaches an empty handle: takes the device, refers to the blob and adds one user to it.
    // An attached handle is left as it is and the device stays with the caller (false).
    bool attach(QIODevice *device, std::shared_ptr<PanelImageBlob> blob);
    // Moves the device out of this copy; the other copies keep their pointer.
    QIODevice *takeDevice();
    // Gives up this copy; the last copy of a family ends the family's use of the blob and deletes
    // the device it still holds. The handle is then empty.
    void release();

    bool isAttached() const { return m_copies != nullptr; }
    QIODevice *device() const { return m_device; }
    const std::shared_ptr<PanelImageBlob> &blob() const { return m_blob; }

private:
    QIODevice *m_device = nullptr;
    int *m_copies = nullptr;
    std::shared_ptr<PanelImageBlob> m_blob;
};

class PanelFirmwareImageCache
{
public:
    enum Origin : quint32 { FromPack = 0, FromDorskPackage = 1 };

    struct ImageCacheEntry
    {
        quint32 origin = FromPack;
        FixturePack::Id sourcePackId;
        QString packagePath;
        // Receiver card type -> its built image; a slot may hold null.
        std::map<qint32, std::shared_ptr<PanelImageBlob>> images;
    };
    using FixtureEntry = std::map<PanelImageVersion, ImageCacheEntry>;

    // The distribution-unit firmware package: magic, version, n, n words, then the image.
    static constexpr quint32 DorskPackageMagic = 0x12DF34BC;
    static constexpr qint64 DorskPackageHeadSize = 16;
    static constexpr quint32 SectionedImageFirstOffset = 0x40000;
    static constexpr int SectionedImageMaxSections = 8;

    explicit PanelFirmwareImageCache(const DiskFixtureLibrary *library) : m_library(library) { }

    // Records the version the pack gives the key; a version already held keeps its first pack.
    // Never fails.
    std::optional<QString> registerPackFixture(const FixTemplateKey &key, const FixturePack::Id &packId,
                                               const FixturePack &pack);
    // The version the key should run: that of the pack providing it, else the distribution-unit
    // package's; none without a FixtureEntry or a source.
    std::optional<PanelImageVersion> panelImageVersion(const FixTemplateKey &key);
    // Erases every version the pack registered; the FixtureEntries stay.
    void erasePackEntries(const FixturePack::Id &packId);
    void clear();
    // Reads the distribution-unit package for a distribution-unit key that has no FixtureEntry.
    void ensureDorskPackage(const FixTemplateKey &key);
    // Attaches the handle to the image of the card type for the key's version, building it when
    // its bytes are not there; the error text (translated, context "QObject") otherwise, with the
    // handle untouched.
    std::optional<QString> buildPanelImage(const FixTemplateKey &key, PanelImageHandle &handle, qint32 cardType);

    // "<resources>/dorsk_firmware/dorsk_package.fw".
    static QString dorskPackagePath();
    // Manufacturer 812, family 255, any product.
    static bool isDorskKey(const FixTemplateKey &key);

    // The image formats, on a list of (section type, bytes) in section order. The sectioned
    // container needs the section types to be exactly 1 to n (at most 8) in some order.
    static bool hasSectionedTypes(const std::vector<FixturePack::FirmwareImage> &images);
    static QByteArray sectionedImage(const std::vector<FixturePack::FirmwareImage> &images);
    // The merged image, or the error text.
    static std::optional<QString> mergedImage(const std::vector<FixturePack::FirmwareImage> &images,
                                              QByteArray &output);

    const std::map<FixTemplateKey, FixtureEntry> &fixtures() const { return m_fixtures; }

private:
    std::optional<QString> assembleFromPack(const FixTemplateKey &key, const ImageCacheEntry &entry, qint32 cardType,
                                            std::shared_ptr<PanelImageBlob> &slot) const;
    static void loadDorskImage(const ImageCacheEntry &entry, std::shared_ptr<PanelImageBlob> &slot);

    const DiskFixtureLibrary *m_library;
    std::map<FixTemplateKey, FixtureEntry> m_fixtures;
};
