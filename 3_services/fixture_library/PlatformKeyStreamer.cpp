/*
 * Maps three attributes of one element to the fields of a platform key and back. Reading fills a
 * table of attribute handlers that share one conversion chosen by the stream version, runs it
 * through parseAttributes and then moves the reader past the element. Writing opens and closes the
 * element itself and ignores the version, so its output has to be read with a version above 2.
 */
#include "fixture_library/PlatformKeyStreamer.h"

PlatformKeyStreamer::PlatformKeyStreamer(quint32 streamVersion, quint32 unknownElementBehaviour)
    : ZentavoXmlStreamer<PlatformKey>(streamVersion, unknownElementBehaviour)
{ }

void PlatformKeyStreamer::parse(QXmlStreamReader &reader, PlatformKey &key)
{
    const bool numeric = streamVersion <= LastNumericVersion;
    // The enum type is taken from what the name function returns, so one lambda serves three
    // enums. At version 2 the text "3" becomes Enum(3) without a range check, and text that is no
    // number becomes Enum(0).
    const auto value = [numeric](const QXmlStreamAttribute &attribute, auto fromName) {
        using Enum = decltype(fromName(QByteArray()));
        return numeric ? Enum(attribute.value().toUInt()) : fromName(attribute.value().toLocal8Bit());
    };
    AttributeParserMap attributes;
    attributes[QStringLiteral("CardType")] = [value](const QXmlStreamAttribute &attribute, PlatformKey &k) {
        k.cardType = value(attribute, cardTypeFromName);
    };
    const AttributeParser fpgaType = [value](const QXmlStreamAttribute &attribute, PlatformKey &k) {
        k.fpgaType = value(attribute, fpgaTypeFromName);
    };
    attributes[QStringLiteral("FPGAType")] = fpgaType;
    if (streamVersion <= LastVersionWithLedDriverType)
        attributes[QStringLiteral("LEDDriverType")] = fpgaType;
    attributes[QStringLiteral("PhysicalLayer")] = [value](const QXmlStreamAttribute &attribute, PlatformKey &k) {
        k.physicalLayer = value(attribute, physicalLayerFromName);
    };
    parseAttributes(reader, key, attributes);
    reader.skipCurrentElement();
}

void PlatformKeyStreamer::write(QXmlStreamWriter &writer, const PlatformKey &key)
{
    writer.writeStartElement(QStringLiteral("Platform"));
    writer.writeAttribute(QStringLiteral("CardType"), QString::fromLatin1(receiverCardTypeName(key.cardType)));
    writer.writeAttribute(QStringLiteral("FPGAType"), QString::fromLatin1(fpgaTypeName(key.fpgaType)));
    writer.writeAttribute(QStringLiteral("PhysicalLayer"), QString::fromLatin1(physicalLayerName(key.physicalLayer)));
    writer.writeEndElement();
}
