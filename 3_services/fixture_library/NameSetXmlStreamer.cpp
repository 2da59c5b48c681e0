#include "fixture_library/NameSetXmlStreamer.h"

namespace {

// Index by index: the element written and the older name also read.
const char *const WrittenNames[NameSet::Count] = {"Name", "NameVariant1", "NameVariant2", "NameVariant3",
                                                  "NameVariant4"};
const char *const OldNames[NameSet::Count] = {nullptr, "Name32", "Name24", "Name16", "Name8"};

} // namespace

NameSetXmlStreamer::NameSetXmlStreamer(quint32 streamVersion, quint32 unknownElementBehaviour)
    : ZentavoXmlStreamer<NameSet>(streamVersion, unknownElementBehaviour)
{ }

void NameSetXmlStreamer::parse(QXmlStreamReader &reader, NameSet &names)
{
    ElementParserMap elements;
    for (std::size_t index = 0; index < NameSet::Count; ++index) {
        const ElementParser parser = [index](QXmlStreamReader &r, NameSet &n) {
            n.setName(index, r.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement));
        };
        elements[QLatin1String(WrittenNames[index])] = parser;
        if (OldNames[index])
            elements[QLatin1String(OldNames[index])] = parser;
    }
    parseElements(reader, names, elements);
}

void NameSetXmlStreamer::write(QXmlStreamWriter &writer, const NameSet &names)
{
    writer.writeStartElement(QStringLiteral("NameSet"));
    for (std::size_t index = 0; index < NameSet::Count; ++index)
        writer.writeTextElement(QLatin1String(WrittenNames[index]), names.names[index]);
    writer.writeEndElement();
}
