/*
 * Implements the in-memory side of a pack: naming its files and bundles, answering queries by
 * fixture key, resolving the file names a manifest gives, and comparing packs. The queries search
 * the fixtures map and answer an absent key with a placeholder value instead of failing. Firmware
 * lookups pass each file name through packFilePath, so a rejected name reaches the caller as an
 * empty path. Apart from the issue setters, the methods here leave the pack unchanged.
 */
#include "fixture_library/FixturePack.h"

#include <QFileInfo>

#include <algorithm>
#include <iterator>

namespace {

// Indexed by PackFile, so the order must follow the enum: Manifest is 0, Changes is 4.
const char *const PackFileNames[] = {"manifest.xml", "manufacturers.xml", "revision_log.xml", "release_report.txt",
                                     "changes.txt"};

struct SectionTypeRow
{
    quint32 value;
    const char *name;
};

const SectionTypeRow SectionTypeNames[] = {
    {FixturePack::Fpga, "FPGA"},
    {FixturePack::NiosFw, "Nios FW"},
    {FixturePack::Config, "Config"},
    {FixturePack::DorskFw, "Dorsk FW"},
    {FixturePack::DorskGraphics, "Dorsk Graphics"},
};

// Compares every field listed here, parts included, so a changed firmware file name makes two
// entries differ even under the same key.
bool sameEntry(const FixturePack::FixtureEntry &a, const FixturePack::FixtureEntry &b)
{
    return a.key == b.key && a.fixtureClass == b.fixtureClass && a.name == b.name && a.parts == b.parts &&
        a.toolVersion == b.toolVersion && a.revision == b.revision;
}

// The added slash keeps a sibling with the same beginning out: "/packs/acme2/a" is not inside
// "/packs/acme". The directory itself does not count as inside. Both paths must already be
// cleaned, as this is a plain text comparison.
bool isInside(const QString &path, const QString &directory)
{
    return path.startsWith(directory + QLatin1Char('/'));
}

} // namespace

FixturePack::~FixturePack() = default;

QString FixturePack::fileName(PackFile file)
{
    const int index = int(file);
    if (index < 0 || index >= int(std::size(PackFileNames)))
        return QStringLiteral("???");
    return QString::fromLatin1(PackFileNames[index]);
}

QString FixturePack::buildTypeName(int type)
{
    switch (type) {
    case Golden:
        return QStringLiteral("Golden");
    case Testing:
        return QStringLiteral("Testing");
    default:
        return QStringLiteral("N/A");
    }
}

// Reverses buildTypeName; other text, "N/A" among it, gives -1, the value an unset type has.
int FixturePack::buildTypeFromName(const QString &name)
{
    if (name == QLatin1String("Golden"))
        return Golden;
    if (name == QLatin1String("Testing"))
        return Testing;
    return -1;
}

QString FixturePack::sectionTypeName(quint32 sectionType)
{
    for (const SectionTypeRow &row : SectionTypeNames) {
        if (row.value == sectionType)
            return QString::fromLatin1(row.name);
    }
    // DorskBlobs has no row in the table and gets its name here, as does any value the table does
    // not list.
    return QStringLiteral("Dorsk Blobs");
}

bool FixturePack::isCompressedBundleFile(const QFileInfo &file)
{
    // Takes the text after the last dot and compares it with case, so "a.1.ldxz" matches and
    // "a.LDXZ" does not.
    return file.suffix() == fileTypeExtension(FileType::CompressedFixturePack);
}

// Anything without the compressed extension is reported as a plain bundle, whatever its suffix.
FileType FixturePack::bundleFileType(const QFileInfo &file)
{
    return isCompressedBundleFile(file) ? FileType::CompressedFixturePack : FileType::FixturePack;
}

QString FixturePack::bundleFileName(bool inParentDirectory, bool compressed) const
{
    QString result = QString(name).replace(QLatin1Char(' '), QLatin1Char('_')) + QLatin1Char('_') +
        id.softwareVersion().toString(false).replace(QLatin1Char(' '), QLatin1Char('.'));
    // Testing packs carry the time to the second, so two calls for the same pack can return
    // different names; a caller that needs the name again must keep it.
    if (type == Golden)
        result += QStringLiteral("_Issue") + id.issueLetter();
    else
        result += QLatin1Char('_') + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_hh-mm-ss"));
    result +=
        QLatin1Char('.') + fileTypeExtension(compressed ? FileType::CompressedFixturePack : FileType::FixturePack);
    if (inParentDirectory) {
        const QString path = directory.path();
        // Replaces the last component of the directory path: for "/packs/acme" the file lands in
        // "/packs/".
        result = path.left(path.lastIndexOf(QLatin1Char('/'))) + QLatin1Char('/') + result;
    }
    return result;
}

QString FixturePack::plainBundleFileName(bool inDirectory, bool compressed) const
{
    QString result = QString(name).replace(QLatin1Char(' '), QLatin1Char('_')) + QLatin1Char('.') +
        fileTypeExtension(compressed ? FileType::CompressedFixturePack : FileType::FixturePack);
    if (inDirectory)
        result = directory.path() + QLatin1Char('/') + result;
    return result;
}

void FixturePack::setIssue(quint8 issue)
{
    id.issue = issue;
}

void FixturePack::advanceIssue(const SoftwareVersion &version, bool next)
{
    // The version is reduced by packVersion before comparing, because id holds that form. Only the
    // issue changes here; id.firmwareVersion keeps its old value. With the same version, issue 1
    // becomes 2 when next is set and stays 1 otherwise.
    if (Id::packVersion(version) != id.firmwareVersion)
        id.issue = 0;
    else if (next)
        id.issue = quint8(id.issue + 1);
}

QString FixturePack::fixtureName(const FixTemplateKey &key) const
{
    const auto found = fixtures.find(key);
    if (found != fixtures.end())
        return found->second.name;
    const quint32 number = quint32(key.manufacturerId) << 16 | quint32(key.familyId) << 8 | key.productId;
    // Padded to eight digits: manufacturer 0x12, family 5 and product 6 read as 0x00120506.
    return tr("Fixture 0x%1 not found").arg(number, 8, 16, QLatin1Char('0'));
}

int FixturePack::fixtureClass(const FixTemplateKey &key) const
{
    const auto found = fixtures.find(key);
    // The result is an int so that -1 can stand for an absent key beside the class values.
    return found != fixtures.end() ? found->second.fixtureClass : -1;
}

FixturePack::FixtureVersion FixturePack::fixtureVersion(const FixTemplateKey &key) const
{
    FixtureVersion version;
    // The pack version is filled in even for an absent key; the tool version and revision then
    // keep their defaults, 0xFFFF for the revision.
    version.packVersion = id.softwareVersion();
    const auto found = fixtures.find(key);
    if (found != fixtures.end()) {
        version.toolVersion = found->second.toolVersion;
        version.revision = found->second.revision;
    }
    return version;
}

bool FixturePack::containsFixture(const FixTemplateKey &key) const
{
    return fixtures.count(key) != 0;
}

QString FixturePack::manufacturerName(quint16 manufacturerId) const
{
    const auto found = manufacturers.left.find(manufacturerId);
    if (found != manufacturers.left.end())
        return found->second;
    return tr("Unknown (0x%1)").arg(manufacturerId, 4, 16, QLatin1Char('0'));
}

QString FixturePack::packFilePath(const QString &name) const
{
    // Only plain relative names: a manifest naming "/etc/shadow" or "../other" would otherwise
    // make the unit read that file and send it to panels.
    if (name.isEmpty() || QDir::isAbsolutePath(name) || name.contains(QLatin1Char('\\')))
        return QString();
    const QStringList components = name.split(QLatin1Char('/'));
    if (components.contains(QStringLiteral("..")))
        return QString();
    // For the directory "/packs/acme", the name "fw/./a.bin" becomes "/packs/acme/fw/a.bin".
    const QString path = QDir::cleanPath(directory.filePath(name));
    const QString root = QDir::cleanPath(directory.absolutePath());
    if (!isInside(QDir::cleanPath(QFileInfo(path).absoluteFilePath()), root))
        return QString();
    // A link inside the pack must not lead out of it either.
    const QFileInfo info(path);
    // exists() follows links and is false for a dangling one, hence the separate link test; such a
    // link has an empty canonical path and is rejected. A plain name with no file behind it skips
    // this block and still returns its path.
    if (info.exists() || info.isSymLink()) {
        const QString resolved = info.canonicalFilePath();
        const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
        if (resolved.isEmpty() || canonicalRoot.isEmpty() || !isInside(resolved, canonicalRoot))
            return QString();
    }
    return path;
}

std::vector<std::pair<quint32, QString>> FixturePack::firmwareFiles(const FixTemplateKey &key, int cardType) const
{
    std::vector<std::pair<quint32, QString>> result;
    const auto found = fixtures.find(key);
    if (found == fixtures.end())
        return result;
    if (formatVersion == 0 && cardType > 3)
        return result;
    for (const FirmwarePart &part : found->second.parts) {
        // A file for the exact card type takes precedence over the one for any card type.
        auto option = part.options.find(cardType);
        if (option == part.options.end())
            option = part.options.find(FirmwarePart::AnyCardType);
        // A part without a usable file still adds an entry, so the result lines up with the parts
        // by position.
        result.emplace_back(part.sectionType, option == part.options.end() ? QString() : packFilePath(option->second));
    }
    return result;
}

bool FixturePack::operator==(const FixturePack &other) const
{
    // The size tests also protect the std::equal calls below, which take no end for the second
    // range and would read past a shorter one.
    if (formatVersion != other.formatVersion || id != other.id || name != other.name || type != other.type ||
        files.size() != other.files.size() || fixtures.size() != other.fixtures.size())
        return false;
    // Both sets are sorted by type and name, so equal sets line up pairwise; the element
    // comparison also covers the versions, revision and golden flag that the ordering ignores.
    if (!std::equal(files.begin(), files.end(), other.files.begin()))
        return false;
    return std::equal(fixtures.begin(), fixtures.end(), other.fixtures.begin(),
                      [](const auto &a, const auto &b) { return a.first == b.first && sameEntry(a.second, b.second); });
}

quint16 FixturePack::BundleHeader::formatVersion() const
{
    if (bytes.size() < 6)
        return 0;
    // The casts to quint8 prevent sign extension where char is signed, which would spoil the high
    // bits. Bytes 00 and 02 give 2.
    return quint16(quint8(bytes.at(4)) << 8 | quint8(bytes.at(5)));
}

FixturePack::Id FixturePack::BundleHeader::id() const
{
    // The identity area follows the four magic bytes and the two version bytes.
    return Id::fromByteArray(bytes.mid(6));
}
