/*
 * Answers questions about file kinds from one constant table whose row position is the kind's
 * number. The lookups by kind go through rowOf, which turns numbers without a row into null, and
 * the callers turn that into a placeholder text. The filter, the reverse search and the template
 * file name build on those lookups.
 */
#include "zentavo_objects/FileType.h"

#include <QCoreApplication>

#include <iterator>

namespace {

struct FileTypeRow
{
    const char *extension;
    const char *displayName; // null: none
};

// Indexed by the FileType number.
constexpr FileTypeRow Rows[] = {
    {"zvb", "Corvane Project"},
    {"fw", "Processor Firmware"},
    {"ldc", "Fixture Config"},
    {"ldd", "Fixture Definition"},
    {"zvt", "Corvane Project (Text)"},
    {"ldx", "Fixture Pack Archive"},
    {"xml", "Manifest"},
    {"xml", "Manufacturer List"},
    {"fpga", "FPGA Image"},
    {"efpga", nullptr},
    {"nios", "NIOS Image"},
    {"mirel", nullptr},
    {"kvp", "Calvio Profiles"},
    {"zip", "Processor Status"},
    {"ldxz", "Fixture Pack Archive"},
    {"iiv2", nullptr},
};
// Follows the table by itself, but a new kind must get its row at the position of its enum number.
constexpr qint32 RowCount = qint32(std::size(Rows));

const char *const UnknownFileText = "???";

const FileTypeRow *rowOf(FileType type)
{
    const qint32 index = qint32(type);
    // The cast accepts numbers outside the enumeration, so both ends are checked: -1 and 16 give
    // null.
    return index >= 0 && index < RowCount ? &Rows[index] : nullptr;
}

} // namespace

QString fileTypeExtension(FileType type)
{
    const FileTypeRow *row = rowOf(type);
    return QString::fromLatin1(row ? row->extension : UnknownFileText);
}

QString fileTypeDisplayName(FileType type)
{
    const FileTypeRow *row = rowOf(type);
    return QString::fromLatin1(row && row->displayName ? row->displayName : UnknownFileText);
}

QString fileTypeFilter(FileType type)
{
    // Either pack kind gives the same filter, so a dialog opened for one also offers the other.
    if (type == FileType::FixturePack || type == FileType::CompressedFixturePack)
        return QCoreApplication::translate("FixturePackFilter", "Fixture Pack (*.%1 *.%2)")
            .arg(fileTypeExtension(FileType::FixturePack), fileTypeExtension(FileType::CompressedFixturePack));
    return QStringLiteral("*.%1").arg(fileTypeExtension(type));
}

qint32 fileTypeFromDisplayName(const QString &displayName)
{
    // Goes upwards and stops at the first match, which is why the lower number wins for a shared
    // name; "manifest" gives 6.
    for (qint32 index = 0; index < RowCount; ++index)
        if (fileTypeDisplayName(FileType(index)).compare(displayName, Qt::CaseInsensitive) == 0)
            return index;
    return -1;
}

QString fixTemplateFileName(const FixTemplateKey &key, FileType type)
{
    return key.toHexString() + QLatin1Char('.') + fileTypeExtension(type);
}
