/*
 * Reads and writes one pair of pattern id and name. Reading stores both attributes first and
 * checks them only once the element has been passed, so a rejected pattern still leaves its values
 * in the pair.
 */
#include "fixture_library/TestPatternXmlStreamer.h"

TestPatternXmlStreamer::TestPatternXmlStreamer(quint32 streamVersion, quint32 unknownElementBehaviour)
    : ZentavoXmlStreamer<std::pair<quint8, QString>>(streamVersion, unknownElementBehaviour)
{ }

void TestPatternXmlStreamer::parse(QXmlStreamReader &reader, std::pair<quint8, QString> &pattern)
{
    // Stays false when the attribute is absent, because its handler then never runs.
    bool idRead = false;
    AttributeParserMap attributes;
    attributes[QStringLiteral("Id")] = [&idRead](const QXmlStreamAttribute &attribute, std::pair<quint8, QString> &p) {
        // The cast comes before the range checks: 288 is stored as 32, and 256 as 0.
        p.first = quint8(attribute.value().toUInt(&idRead, 10));
    };
    attributes[QStringLiteral("Name")] = makeAttributeParser(pattern.second);
    parseAttributes(reader, pattern, attributes);
    reader.skipCurrentElement();

    // This test comes first because unreadable text stores 0, which would otherwise be reported as
    // a built-in pattern.
    if (!idRead || pattern.first == NoPattern)
        reader.raiseError(tr("Bad test pattern id"));
    else if (pattern.first <= LastBuiltInPattern)
        reader.raiseError(tr("Test pattern %1 is a built-in pattern").arg(pattern.first));
    if (pattern.second.isEmpty())
        reader.raiseError(tr("Test pattern %1 must have a name").arg(pattern.first));
}

void TestPatternXmlStreamer::write(QXmlStreamWriter &writer, const std::pair<quint8, QString> &pattern)
{
    writer.writeStartElement(QStringLiteral("TestPattern"));
    writer.writeAttribute(QStringLiteral("Id"), QString::number(pattern.first));
    writer.writeAttribute(QStringLiteral("Name"), pattern.second);
    writer.writeEndElement();
}
