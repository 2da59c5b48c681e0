#pragma once
// One fixture pack: its identity, metadata, file set, panel types and manufacturer names, and the
// pack directory it lives in. The manifest ("manifest.xml", FixturePackStreamer) fills all but
// the manufacturer names ("manufacturers.xml", ManufacturersXmlStreamer) and the directory.
//
// The identity (Id) and the panel-type record (FixtureEntry) are registered value types of the
// project model and live there (zentavo_objects/FixturePackId.h, FixturePackEntry.h); this class
// names them as its own.
//
// Reading and writing a pack directory (load, loadFixtureTemplate, readFirmwareImages,
// directoryFiles) and bundle files (readBundleHeader, readBundleId, openBundle, writeBundle) are in
// FixturePackDirectory.cpp and FixturePackBundle.cpp. Every name a manifest gives for a file is taken only when it
// names a file inside the pack directory (see packFilePath): a pack cannot make the unit read, or send to panels, a
// file from elsewhere.
//
// A pack is filled and read by one thread at a time; the fixture library decides which.

#include "fixture_library/ManufacturersXmlStreamer.h"

#include "zentavo_objects/FileType.h"
#include "zentavo_objects/FixturePackEntry.h"
#include "zentavo_objects/FixturePackId.h"
#include "zentavo_objects/FixtureTemplate.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QString>

#include <map>
#include <set>
#include <utility>
#include <vector>

class MessageHandler;
class ProgressReporter;
class QIODevice;

class FixturePack
{
    Q_DECLARE_TR_FUNCTIONS(FixturePack)

public:
    using Id = FixturePackId;
    using FixtureEntry = FixturePackFixtureEntry;
    using FirmwarePart = FixturePackFirmwarePart;

    enum BuildType : qint32 { Golden = 0, Testing = 1 };

    // How a pack's bundle file is named: "ldx" or "ldxz".
    enum BundleFormat : qint32 { PlainBundle = 0, CompressedBundle = 1 };

    enum SectionType : quint32 { Fpga = 1, NiosFw = 2, Config = 3, DorskFw = 4, DorskGraphics = 5, DorskBlobs = 6 };

    enum PackFile : qint32 { Manifest = 0, Manufacturers = 1, RevisionLogFile = 2, ReleaseReport = 3, Changes = 4 };

    // One descriptive or firmware file of the pack. Ordered by file type, then by name; the tool
    // version and the other fields are not part of the order.
    struct FileEntry
    {
        quint32 fileType = 0xFFFFFFFF;
        QString fileName;
        SoftwareVersion version;
        SoftwareVersion toolVersion;
        quint16 revision = 0xFFFF;
        bool golden = true;

        bool operator<(const FileEntry &other) const
        {
            return fileType != other.fileType ? fileType < other.fileType : fileName < other.fileName;
        }
        bool operator==(const FileEntry &other) const
        {
            return fileType == other.fileType && fileName == other.fileName && version == other.version &&
                toolVersion == other.toolVersion && revision == other.revision && golden == other.golden;
        }
    };

    // The versions of one panel type: the pack's firmware version, the template's tool version and
    // its revision.
    struct FixtureVersion
    {
        SoftwareVersion packVersion;
        SoftwareVersion toolVersion;
        quint16 revision = 0xFFFF;
    };

    // The 30 bytes before a bundle's archive: magic 2A 00 00 08, the format version big-endian,
    // the 24-byte identity area (the 21-byte identity and three reserved bytes).
    struct BundleHeader
    {
        static constexpr int Size = 30;
        static constexpr quint32 Magic = 0x0800002A; // little-endian in the file

        bool valid = false;
        QByteArray bytes;

        quint16 formatVersion() const;
        Id id() const;
    };

    // A firmware image: the section type and the file's whole content.
    using FirmwareImage = std::pair<quint32, QByteArray>;

    FixturePack() = default;
    virtual ~FixturePack();
    FixturePack(const FixturePack &) = default;
    FixturePack(FixturePack &&) = default;
    FixturePack &operator=(const FixturePack &) = default;
    FixturePack &operator=(FixturePack &&) = default;

    // The template of the key from its file in the pack directory, read with the scope filter
    // `context` (a Parameter::Scope number). False when there is no such file or it does not read;
    // nothing is reported.
    virtual bool loadFixtureTemplate(const FixTemplateKey &key, FixtureTemplate &result, int context);

    // Names.
    static QString fileName(PackFile file);
    static QString buildTypeName(int type);
    static int buildTypeFromName(const QString &name);
    static QString sectionTypeName(quint32 sectionType);
    static bool isCompressedBundleFile(const QFileInfo &file);
    static FileType bundleFileType(const QFileInfo &file);
    // "Acme_Panels_1.2.RC3_IssueB.ldx" for a Golden pack; a Testing pack (or one of no known type)
    // gets the local date and time instead of the issue. In front, the folder that holds the pack
    // directory.
    QString bundleFileName(bool inParentDirectory, bool compressed) const;
    // The name with blanks as "_" and the extension; in front, the pack directory.
    QString plainBundleFileName(bool inDirectory, bool compressed) const;

    void setIssue(quint8 issue);
    // Issue A for another version; the next issue (with `next`) or the same for this version.
    void advanceIssue(const SoftwareVersion &version, bool next);

    // Queries; "not found" answers are results, not errors.
    QString fixtureName(const FixTemplateKey &key) const;
    int fixtureClass(const FixTemplateKey &key) const;
    FixtureVersion fixtureVersion(const FixTemplateKey &key) const;
    bool containsFixture(const FixTemplateKey &key) const;
    QString manufacturerName(quint16 manufacturerId) const;
    // Per firmware part of the key, in order: its section type and the path of its file for the
    // card type (else the file for every card type, else an empty path). Empty for an absent key,
    // and for a card type above 3 in a pack of format version 0. A file name that would leave the
    // pack directory gives an empty path.
    std::vector<std::pair<quint32, QString>> firmwareFiles(const FixTemplateKey &key, int cardType) const;

    // The path of a file the pack names, when the name is relative, has no ".." and stays inside
    // the pack directory after links are resolved; an empty text otherwise.
    QString packFilePath(const QString &name) const;

    // The pack directory (FixturePackDirectory.cpp). `load` reads the manifest and the
    // manufacturer list of the directory at `path` and checks the listed files; each failure text
    // goes once to `messages` (may be null).
    bool load(const QString &path, ProgressReporter &progress, MessageHandler *messages);
    void checkFiles(ProgressReporter &progress, MessageHandler *messages) const;
    // The images of the key's firmware parts in part order; files that cannot be read, are empty
    // or lie outside the pack are left out.
    std::vector<FirmwareImage> readFirmwareImages(const FixTemplateKey &key, int cardType) const;
    // The image of the key's Config part; a null array without one.
    QByteArray firmwareImage(const FixTemplateKey &key, int cardType) const;

    // Bundle files (FixturePackBundle.cpp).
    static BundleHeader readBundleHeader(QIODevice *device);
    // The default identity when the file cannot be read, is no bundle or has a format above 2.
    static Id readBundleId(const QString &path);
    // Extracts the bundle into targetDirectory and returns its identity, or reports one message
    // and returns the default identity. A pack whose format version is newer than
    // NewestFormatVersion (or absent) is refused, naming its format version. The bundle is
    // extracted into a fresh directory beside the target, which replaces the target only when the
    // extraction succeeded: a bad bundle leaves the target as it was.
    static Id openBundle(const QString &bundlePath, const QString &targetDirectory, ProgressReporter &progress,
                         MessageHandler *messages);

    // Writing a pack, for a pack builder (FixturePackDirectory.cpp, FixturePackBundle.cpp): the
    // files of its directory by name (the manifest, the manufacturer list and the definition file
    // of each template), written by the streamers that load them; and a bundle of such files with
    // this pack's identity (bundle format 1, a gzip-compressed tar), which replaces the file at
    // bundlePath only once it is complete. False, with the reason in *error, when a file cannot be
    // written.
    bool directoryFiles(const std::vector<FixtureTemplate> &templates, std::map<QString, QByteArray> *files) const;
    bool writeBundle(const std::map<QString, QByteArray> &files, const QString &bundlePath, QString *error) const;

    // Equal format version, identity, name, type, file set and panel types (the key, class, name,
    // parts, tool version and revision of each).
    bool operator==(const FixturePack &other) const;
    bool operator!=(const FixturePack &other) const { return !(*this == other); }

    // The newest format version of a pack directory this software loads; an absent one reads as
    // 0xFFFF and is refused with the newer ones.
    static constexpr quint16 NewestFormatVersion = 3;

    quint16 formatVersion = 0xFFFF;
    Id id;
    QString name;
    qint32 type = -1; // a BuildType
    QString author;
    QDateTime creationDate;
    QString organisation;
    QString machine;
    QString creationNote;
    bool builtIn = false;
    std::set<FileEntry> files;
    std::map<FixTemplateKey, FixtureEntry> fixtures;
    ManufacturerNames manufacturers;
    QDir directory;
};
