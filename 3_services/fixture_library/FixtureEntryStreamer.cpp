/*
 * Reads and writes one manifest fixture, turning both firmware layouts into the same list of
 * parts. The stream version decides which element names parse accepts; in the newer layout control
 * passes from parseFirmware to parsePart to parseOption. These share the entry, and the last
 * element of its parts is the one whose options are being read. Writing uses the newer layout
 * whatever the stream version is.
 */
#include "fixture_library/FixtureEntryStreamer.h"

#include "fixture_library/XmlValueText.h"

#include "zentavo_objects/FixtureTemplateNames.h"
#include "zentavo_objects/VocabularyTable.h"

namespace {

using Entry = FixturePack::FixtureEntry;

// Gives the older single-file elements the shape of a newer part: one option, filed under the
// value that stands for every card type. Code that uses the parts then needs no case for the
// document version.
void appendSingleFilePart(Entry &entry, quint32 sectionType, const QString &fileName)
{
    FixturePack::FirmwarePart part;
    part.sectionType = sectionType;
    part.options.emplace(FixturePack::FirmwarePart::AnyCardType, fileName);
    entry.parts.push_back(std::move(part));
}

} // namespace

QString manifestClassText(qint32 fixtureClass)
{
    return keyName(FixtureClass(fixtureClass));
}

qint32 manifestClassValue(const QString &text)
{
    return qint32(fromKeyName<FixtureClass>(text)); // Invalid (4) for other text
}

FixtureEntryStreamer::FixtureEntryStreamer(quint32 streamVersion)
    : ZentavoXmlStreamer<FixturePack::FixtureEntry>(streamVersion)
{ }

void FixtureEntryStreamer::parse(QXmlStreamReader &reader, Entry &entry)
{
    AttributeParserMap attributes;
    attributes[QStringLiteral("ManufacturerId")] = [](const QXmlStreamAttribute &attribute, Entry &target) {
        target.key.manufacturerId = quint16(prefixedNumber(attribute.value()));
    };
    attributes[QStringLiteral("FamilyId")] = makeAttributeParser(entry.key.familyId);
    attributes[QStringLiteral("ProductId")] = makeAttributeParser(entry.key.productId);
    // The key has to be read before parseElements, which moves the reader on to the children and
    // away from these attributes.
    parseAttributes(reader, entry, attributes);
    if (reader.hasError())
        return;

    ElementParserMap elements;
    elements[QStringLiteral("Name")] = makeElementParser(entry.name);
    elements[QStringLiteral("Class")] = [](QXmlStreamReader &r, Entry &target) {
        target.fixtureClass = manifestClassValue(r.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement));
    };
    elements[QStringLiteral("TilewrightVersion")] = makeElementParser(entry.toolVersion);
    elements[QStringLiteral("Revision")] = [](QXmlStreamReader &r, Entry &target) {
        target.revision = r.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement).toUShort(nullptr, 10);
    };
    elements[QStringLiteral("ReleaseNote")] = makeElementParser(entry.releaseNote);
    // Only one layout is registered: version 46 knows "Firmware", version 45 knows "Fpga" and
    // "Nios". An element of the other layout therefore counts as unknown.
    if (streamVersion > LastVersionWithoutFirmwareParts) {
        elements[QStringLiteral("Firmware")] = makeMemberParser(&FixtureEntryStreamer::parseFirmware);
    } else {
        elements[QStringLiteral("Fpga")] = [](QXmlStreamReader &r, Entry &target) {
            appendSingleFilePart(target, FixturePack::Fpga, r.readElementText(QXmlStreamReader::SkipChildElements));
        };
        elements[QStringLiteral("Nios")] = [](QXmlStreamReader &r, Entry &target) {
            appendSingleFilePart(target, FixturePack::NiosFw, r.readElementText(QXmlStreamReader::SkipChildElements));
        };
    }
    parseElements(reader, entry, elements);
}

void FixtureEntryStreamer::parseFirmware(QXmlStreamReader &reader, Entry &entry)
{
    ElementParserMap elements;
    elements[QStringLiteral("Part")] = makeMemberParser(&FixtureEntryStreamer::parsePart);
    parseElements(reader, entry, elements);
}

// Builds the part locally and adds it to the entry only once its section type is known, so a part
// rejected here leaves the entry's list as it was.
void FixtureEntryStreamer::parsePart(QXmlStreamReader &reader, Entry &entry)
{
    FixturePack::FirmwarePart part;
    for (const QXmlStreamAttribute &attribute : reader.attributes()) {
        if (attribute.name().compare(QLatin1String("SectionType"), Qt::CaseInsensitive) == 0)
            part.sectionType = attribute.value().toUInt(nullptr, 10);
    }
    // Text that is not a decimal number was read as 0, so SectionType="abc" fails with the same
    // message as SectionType="0".
    if (part.sectionType == 0) {
        reader.raiseError(tr("Section type is missing from firmware part."));
        return;
    }
    // The part must be in the list before its options are parsed, because parseOption adds to the
    // last part. A part without options stays in the list with an empty map.
    entry.parts.push_back(std::move(part));
    ElementParserMap elements;
    elements[QStringLiteral("Option")] = makeMemberParser(&FixtureEntryStreamer::parseOption);
    parseElements(reader, entry, elements);
}

void FixtureEntryStreamer::parseOption(QXmlStreamReader &reader, Entry &entry)
{
    // Needs a part that parsePart has just added; with an empty list back() would be undefined.
    // The reference stays valid because nothing is added to the list in this method.
    FixturePack::FirmwarePart &part = entry.parts.back();
    qint32 cardType = FixturePack::FirmwarePart::AnyCardType;
    QString file;
    for (const QXmlStreamAttribute &attribute : reader.attributes()) {
        if (attribute.name().compare(QLatin1String("CardType"), Qt::CaseInsensitive) == 0) {
            const quint32 value = attribute.value().toUInt(nullptr, 10);
            // Cast to qint32, 4294967295 becomes -1, the value that stands for every card type. An
            // FPGA part must leave the attribute out to mean that. The text "-1" does not get here
            // as this value: toUInt rejects the sign and gives 0.
            if (part.sectionType == FixturePack::Fpga && value == 0xFFFFFFFF) {
                reader.raiseError(tr("Card type for firmware part \"%1\" is invalid.").arg(part.sectionType));
                return;
            }
            cardType = qint32(value);
        } else if (attribute.name().compare(QLatin1String("File"), Qt::CaseInsensitive) == 0) {
            file = attribute.value().toString();
        }
    }
    // An absent attribute and an empty one fail alike, so each stored option has a file name.
    if (file.isEmpty()) {
        reader.raiseError(tr("File option is missing from firmware part \"%1\".").arg(part.sectionType));
        return;
    }
    part.options.emplace(cardType, file); // the first option of a card type stays
    reader.skipCurrentElement();
}

void FixtureEntryStreamer::write(QXmlStreamWriter &writer, const Entry &entry)
{
    writer.writeTextElement(QStringLiteral("Name"), entry.name);
    writer.writeTextElement(QStringLiteral("Class"), manifestClassText(entry.fixtureClass));
    if (entry.fixtureClass != qint32(FixtureClass::Subdevice))
        writeFirmware(writer, entry);
    writer.writeTextElement(QStringLiteral("TilewrightVersion"), entry.toolVersion.toString(false));
    writer.writeTextElement(QStringLiteral("Revision"), QString::number(entry.revision));
    writer.writeTextElement(QStringLiteral("ReleaseNote"), entry.releaseNote);
}

void FixtureEntryStreamer::writeFirmware(QXmlStreamWriter &writer, const Entry &entry)
{
    writer.writeStartElement(QStringLiteral("Firmware"));
    for (const FixturePack::FirmwarePart &part : entry.parts) {
        // The name helps a person reading the manifest; parsePart uses only the number in
        // "SectionType".
        writer.writeComment(FixturePack::sectionTypeName(part.sectionType));
        writer.writeStartElement(QStringLiteral("Part"));
        writer.writeAttribute(QStringLiteral("SectionType"), QString::number(part.sectionType));
        for (const auto &[cardType, file] : part.options) {
            // An empty element still accepts attributes until the next item is written and then
            // closes itself, so it has no writeEndElement of its own.
            writer.writeEmptyElement(QStringLiteral("Option"));
            // The reader's default stands for every card type: written as a number, -1 would
            // not read back.
            if (part.sectionType == FixturePack::Fpga && cardType != FixturePack::FirmwarePart::AnyCardType)
                writer.writeAttribute(QStringLiteral("CardType"), QString::number(cardType));
            writer.writeAttribute(QStringLiteral("File"), file);
        }
        writer.writeEndElement();
    }
    writer.writeEndElement();
}
