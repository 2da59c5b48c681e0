#include "fixture_library/ManufacturersXmlStreamer.h"

#include "fixture_library/XmlValueText.h"

ManufacturersXmlStreamer::ManufacturersXmlStreamer(quint32 streamVersion)
    : ZentavoXmlStreamer<ManufacturerNames>(streamVersion)
{ }

void ManufacturersXmlStreamer::parse(QXmlStreamReader &reader, ManufacturerNames &table)
{
    ElementParserMap elements;
    elements[QStringLiteral("Manufacturer")] = makeMemberParser(&ManufacturersXmlStreamer::parseManufacturer);
    parseElements(reader, table, elements);
}

void ManufacturersXmlStreamer::parseManufacturer(QXmlStreamReader &reader, ManufacturerNames &table)
{
    currentId = 0;
    currentName.clear();
    AttributeParserMap attributes;
    attributes[QStringLiteral("Id")] = [this](const QXmlStreamAttribute &attribute, ManufacturerNames &) {
        currentId = prefixedNumber(attribute.value());
    };
    parseAttributes(reader, table, attributes);
    ElementParserMap elements;
    elements[QStringLiteral("Name")] = makeElementParser(currentName);
    parseElements(reader, table, elements);
    if (reader.hasError())
        return;
    // The bimap refuses a pair whose id or name it holds already: the first one stays.
    table.insert(ManufacturerNames::value_type(currentId, currentName));
}

void ManufacturersXmlStreamer::write(QXmlStreamWriter &writer, const ManufacturerNames &table)
{
    writer.writeStartElement(QStringLiteral("Manufacturers"));
    for (const auto &pair : table.left) {
        writer.writeStartElement(QStringLiteral("Manufacturer"));
        writer.writeAttribute(QStringLiteral("Id"), QStringLiteral("0x%1").arg(pair.first, 4, 16, QLatin1Char('0')));
        writer.writeTextElement(QStringLiteral("Name"), pair.second);
        writer.writeEndElement();
    }
    writer.writeEndElement();
}
