#include "fixture_library/OperatingModeStreamer.h"

OperatingModeStreamer::OperatingModeStreamer(quint32 streamVersion)
    : ZentavoXmlStreamer<std::pair<quint8, QString>>(streamVersion)
{ }

void OperatingModeStreamer::parse(QXmlStreamReader &reader, std::pair<quint8, QString> &mode)
{
    AttributeParserMap attributes;
    attributes[QStringLiteral("id")] = makeAttributeParser(mode.first);
    attributes[QStringLiteral("Name")] = makeAttributeParser(mode.second);
    parseAttributes(reader, mode, attributes);
    if (!reader.hasError())
        reader.skipCurrentElement();
}

void OperatingModeStreamer::write(QXmlStreamWriter &writer, const std::pair<quint8, QString> &mode)
{
    writer.writeEmptyElement(QStringLiteral("OperatingMode"));
    writer.writeAttribute(QStringLiteral("id"), QString::number(mode.first));
    writer.writeAttribute(QStringLiteral("Name"), mode.second);
}
