/*
 * Reads and writes the two link points of a panel as words. Both child elements go through one
 * parser factory that is told which field to fill, and a field changes only after its word has
 * been recognised. Writing leaves the element out when both links are central.
 */
#include "fixture_library/TopologyLinksXmlStreamer.h"

#include "fixture_library/XmlValueText.h"

#include <QCoreApplication>

namespace {

// The returned parser holds the member pointer by value and applies it to whichever object it is
// given, so it can outlive this call.
XmlStreamer<TopologyLinks>::ElementParser linkParser(LinkAlignment TopologyLinks::*field)
{
    return [field](QXmlStreamReader &reader, TopologyLinks &links) {
        const std::optional<QString> text = valueText(reader);
        // The reader already carries its own error here; going on would replace that message with
        // the one below.
        if (!text)
            return;
        const LinkAlignment point = fromKeyName<LinkAlignment>(*text);
        if (point == LinkAlignment::Invalid) {
            reader.raiseError(QCoreApplication::translate("QObject", "Bad link point name"));
            return;
        }
        links.*field = point;
    };
}

} // namespace

TopologyLinksXmlStreamer::TopologyLinksXmlStreamer(quint32 streamVersion, quint32 unknownElementBehaviour)
    : ZentavoXmlStreamer<TopologyLinks>(streamVersion, unknownElementBehaviour)
{ }

void TopologyLinksXmlStreamer::parse(QXmlStreamReader &reader, TopologyLinks &links)
{
    ElementParserMap elements;
    elements[QStringLiteral("LinkIn")] = linkParser(&TopologyLinks::linkIn);
    elements[QStringLiteral("LinkOut")] = linkParser(&TopologyLinks::linkOut);
    parseElements(reader, links, elements);
}

void TopologyLinksXmlStreamer::write(QXmlStreamWriter &writer, const TopologyLinks &links)
{
    // An absent element changes nothing on reading, so a round trip needs a target whose links
    // start at the centre. If only one link is off centre, both are written.
    if (links.linkIn == LinkAlignment::Centre && links.linkOut == LinkAlignment::Centre)
        return;
    writer.writeStartElement(QStringLiteral("CanvasProperties"));
    writer.writeTextElement(QStringLiteral("LinkIn"), keyName(links.linkIn));
    writer.writeTextElement(QStringLiteral("LinkOut"), keyName(links.linkOut));
    writer.writeEndElement();
}
