/*
 * Carries a point in two attributes of an element that belongs to the caller. Writing must
 * directly follow the caller's start element, before any text or child, because attributes can
 * only join a start tag that is still open.
 */
#include "fixture_library/PointStreamer.h"

#include "fixture_library/XmlValueText.h"

PointStreamer::PointStreamer(quint32 streamVersion, quint32 unknownElementBehaviour)
    : ZentavoXmlStreamer<QPointF>(streamVersion, unknownElementBehaviour)
{ }

void PointStreamer::parse(QXmlStreamReader &reader, QPointF &point)
{
    AttributeParserMap attributes;
    attributes[QStringLiteral("x")] = [](const QXmlStreamAttribute &attribute, QPointF &p) {
        p.setX(attribute.value().toDouble());
    };
    attributes[QStringLiteral("y")] = [](const QXmlStreamAttribute &attribute, QPointF &p) {
        p.setY(attribute.value().toDouble());
    };
    parseAttributes(reader, point, attributes);
    reader.skipCurrentElement();
}

void PointStreamer::write(QXmlStreamWriter &writer, const QPointF &point)
{
    writer.writeAttribute(QStringLiteral("x"), realText(point.x()));
    writer.writeAttribute(QStringLiteral("y"), realText(point.y()));
}
