#include "fixture_library/OperatingModeEntryXmlStreamer.h"

#include "fixture_library/NameSetXmlStreamer.h"

OperatingModeEntryXmlStreamer::OperatingModeEntryXmlStreamer(quint32 streamVersion, quint32 unknownElementBehaviour)
    : ZentavoXmlStreamer<OperatingModeEntry>(streamVersion, unknownElementBehaviour)
{ }

void OperatingModeEntryXmlStreamer::parse(QXmlStreamReader &reader, OperatingModeEntry &entry)
{
    ElementParserMap elements;
    elements[QStringLiteral("NameSet")] = makeSubstreamer(NameSetXmlStreamer(streamVersion), entry.names);
    elements[QStringLiteral("Id")] = [](QXmlStreamReader &r, OperatingModeEntry &e) {
        e.id = quint8(r.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement).toUInt(nullptr, 10));
    };
    elements[QStringLiteral("Description")] = makeElementParser(entry.description);
    parseElements(reader, entry, elements);
}

void OperatingModeEntryXmlStreamer::write(QXmlStreamWriter &writer, const OperatingModeEntry &entry)
{
    NameSetXmlStreamer(streamVersion).write(writer, entry.names);
    writer.writeTextElement(QStringLiteral("Id"), QString::number(entry.id));
    writer.writeTextElement(QStringLiteral("Description"), entry.description);
}
