/*
 * Parsing goes through a table that maps child names to small parsers, which the base class's
 * parseElements runs on the children of the element the caller has opened. Writing emits the same
 * two names, so its output reads back into an equal entry.
 */
#include "fixture_library/FanControlSettingEntryXmlStreamer.h"

FanControlSettingEntryXmlStreamer::FanControlSettingEntryXmlStreamer(quint32 streamVersion,
                                                                     quint32 unknownElementBehaviour)
    : ZentavoXmlStreamer<FanControlSettingEntry>(streamVersion, unknownElementBehaviour)
{ }

void FanControlSettingEntryXmlStreamer::parse(QXmlStreamReader &reader, FanControlSettingEntry &entry)
{
    ElementParserMap elements;
    elements[QStringLiteral("Id")] = [](QXmlStreamReader &r, FanControlSettingEntry &e) {
        // Text that is not a decimal number gives 0 without an error, while a child element inside
        // "Id" raises one.
        e.id = r.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement).toUInt(nullptr, 10);
    };
    elements[QStringLiteral("Name")] = makeElementParser(entry.name);
    parseElements(reader, entry, elements);
}

void FanControlSettingEntryXmlStreamer::write(QXmlStreamWriter &writer, const FanControlSettingEntry &entry)
{
    writer.writeTextElement(QStringLiteral("Id"), QString::number(entry.id));
    writer.writeTextElement(QStringLiteral("Name"), entry.name);
}
