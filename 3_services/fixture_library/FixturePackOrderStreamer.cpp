#include "fixture_library/FixturePackOrderStreamer.h"

#include "fixture_library/FixturePackIdStreamer.h"

FixturePackOrderStreamer::FixturePackOrderStreamer(quint32 streamVersion)
    : ZentavoXmlStreamer<FixturePackIdVec>(streamVersion)
{ }

void FixturePackOrderStreamer::parse(QXmlStreamReader &reader, FixturePackIdVec &order)
{
    ElementParserMap elements;
    elements[QStringLiteral("PackId")] =
        makeCollectionElementParser(FixturePackIdStreamer(CurrentStreamVersion),
                                    [](FixturePackIdVec &target, FixturePackId &&id) { target.push_back(id); });
    parseElements(reader, order, elements);
}

void FixturePackOrderStreamer::write(QXmlStreamWriter &writer, const FixturePackIdVec &order)
{
    FixturePackIdStreamer idStreamer(CurrentStreamVersion);
    writer.writeStartElement(QStringLiteral("PackOrder"));
    for (const FixturePackId &id : order)
        idStreamer.write(writer, id);
    writer.writeEndElement();
}
