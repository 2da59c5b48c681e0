/*
 * Converts one manifest file entry between its element and the struct. Parsing takes the
 * attributes through a table of parsers and then the text, in that order, because the reader gives
 * attributes only while it stands on the start element. Writing picks the attributes by file type
 * and always emits the whole element itself.
 */
#include "fixture_library/FileEntryStreamer.h"

FileEntryStreamer::FileEntryStreamer(quint32 streamVersion) : ZentavoXmlStreamer<FixturePack::FileEntry>(streamVersion)
{ }

void FileEntryStreamer::parse(QXmlStreamReader &reader, FixturePack::FileEntry &entry)
{
    using Entry = FixturePack::FileEntry;
    AttributeParserMap attributes;
    attributes[QStringLiteral("FileType")] = [](const QXmlStreamAttribute &attribute, Entry &target) {
        target.fileType = quint32(fileTypeFromDisplayName(attribute.value().toString()));
    };
    attributes[QStringLiteral("Version")] = makeAttributeParser(entry.version);
    attributes[QStringLiteral("Type")] = [](const QXmlStreamAttribute &attribute, Entry &target) {
        // The comparison is exact and case-sensitive: "Golden" gives true, while "golden", "Debug"
        // or other text gives false.
        target.golden = attribute.value() == QLatin1String("Golden");
    };
    attributes[QStringLiteral("TilewrightVersion")] = makeAttributeParser(entry.toolVersion);
    attributes[QStringLiteral("Revision")] = [](const QXmlStreamAttribute &attribute, Entry &target) {
        // toUShort gives 0 for text that is no number or exceeds 65535, so "70000" reads as
        // revision 0.
        target.revision = attribute.value().toUShort(nullptr, 10);
    };
    parseAttributes(reader, entry, attributes);
    if (reader.hasError())
        return;
    // This also moves the reader to the end of the element, so the caller can go on with the next
    // sibling.
    entry.fileName = reader.readElementText(QXmlStreamReader::SkipChildElements);
}

void FileEntryStreamer::write(QXmlStreamWriter &writer, const FixturePack::FileEntry &entry)
{
    writer.writeStartElement(QStringLiteral("File"));
    writer.writeAttribute(QStringLiteral("FileType"), fileTypeDisplayName(FileType(entry.fileType)));
    switch (FileType(entry.fileType)) {
    case FileType::FpgaImage:
    case FileType::NiosImage:
        writer.writeAttribute(QStringLiteral("Version"),
                              formatSoftwareVersion(entry.version, QStringLiteral("M.m<.p><.B>")));
        break;
    case FileType::FixtureConfig:
    case FileType::FixtureDefinition:
        writer.writeAttribute(QStringLiteral("Type"),
                              entry.golden ? QStringLiteral("Golden") : QStringLiteral("Debug"));
        // Configs and definitions carry the same two attributes as the manufacturer list, after
        // their own "Type".
        [[fallthrough]];
    case FileType::ManufacturerList:
        writer.writeAttribute(QStringLiteral("TilewrightVersion"), entry.toolVersion.toString(false));
        writer.writeAttribute(QStringLiteral("Revision"), QString::number(entry.revision));
        break;
    default:
        break;
    }
    writer.writeCharacters(entry.fileName);
    writer.writeEndElement();
}
