/*
 * Carries a three-part key in the attributes of a single element without content. Parsing expects
 * the reader on that start element and leaves it at the matching end; writing opens and closes the
 * element itself.
 */
#include "fixture_library/FixTemplateKeyStreamer.h"

#include "fixture_library/XmlValueText.h"

FixTemplateKeyStreamer::FixTemplateKeyStreamer(quint32 streamVersion, quint32 unknownElementBehaviour)
    : ZentavoXmlStreamer<FixTemplateKey>(streamVersion, unknownElementBehaviour)
{ }

void FixTemplateKeyStreamer::parse(QXmlStreamReader &reader, FixTemplateKey &key)
{
    AttributeParserMap attributes;
    attributes[QStringLiteral("ManufacturerId")] = [](const QXmlStreamAttribute &attribute, FixTemplateKey &k) {
        // The cast drops the higher bits, so "0x12345" is stored as 0x2345.
        k.manufacturerId = quint16(prefixedNumber(attribute.value()));
    };
    attributes[QStringLiteral("FamilyId")] = makeAttributeParser(key.familyId);
    attributes[QStringLiteral("ProductId")] = makeAttributeParser(key.productId);
    parseAttributes(reader, key, attributes);
    // Without this the reader would stay on the start element and the caller's loop over siblings
    // would lose its place.
    reader.skipCurrentElement();
}

void FixTemplateKeyStreamer::write(QXmlStreamWriter &writer, const FixTemplateKey &key)
{
    writer.writeStartElement(QStringLiteral("Identity"));
    writer.writeAttribute(QStringLiteral("ManufacturerId"), manufacturerIdText(key.manufacturerId));
    writer.writeAttribute(QStringLiteral("FamilyId"), QString::number(key.familyId));
    writer.writeAttribute(QStringLiteral("ProductId"), QString::number(key.productId));
    writer.writeEndElement();
}
