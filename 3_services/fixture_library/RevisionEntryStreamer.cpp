/*
 * Reads and writes one log entry whose fields are spread over the element's attributes, its text
 * children and the attributes of a nested source element. Reading takes the attributes first and
 * then the children; the nested element is handled by parseCreationSource, which fills the same
 * entry. The handler tables are made from the fields of the entry passed in, so they are built
 * anew on each call.
 */
#include "fixture_library/RevisionEntryStreamer.h"

RevisionEntryStreamer::RevisionEntryStreamer(quint32 streamVersion)
    : ZentavoXmlStreamer<RevisionLog::Entry>(streamVersion)
{ }

void RevisionEntryStreamer::parse(QXmlStreamReader &reader, RevisionLog::Entry &entry)
{
    AttributeParserMap attributes;
    attributes[QStringLiteral("FirmwareVersion")] = makeAttributeParser(entry.firmwareVersion);
    attributes[QStringLiteral("Issue")] = makeAttributeParser(entry.issue);
    // Attributes are only available while the reader stands on the start element, so they have to
    // be taken before parseElements moves it on.
    parseAttributes(reader, entry, attributes);
    ElementParserMap elements;
    elements[QStringLiteral("Author")] = makeElementParser(entry.author);
    elements[QStringLiteral("CreationDate")] = makeElementParser(entry.creationDate);
    elements[QStringLiteral("CreationNote")] = makeElementParser(entry.creationNote);
    elements[QStringLiteral("CreationSource")] = makeMemberParser(&RevisionEntryStreamer::parseCreationSource);
    parseElements(reader, entry, elements);
}

void RevisionEntryStreamer::parseCreationSource(QXmlStreamReader &reader, RevisionLog::Entry &entry)
{
    AttributeParserMap attributes;
    attributes[QStringLiteral("Organisation")] = makeAttributeParser(entry.organisation);
    attributes[QStringLiteral("Machine")] = makeAttributeParser(entry.machine);
    parseAttributes(reader, entry, attributes);
    // Moves the reader to the end of this element, so that the enclosing parseElements continues
    // with the next sibling.
    reader.skipCurrentElement();
}

void RevisionEntryStreamer::write(QXmlStreamWriter &writer, const RevisionLog::Entry &entry)
{
    writer.writeStartElement(QStringLiteral("Revision"));
    writer.writeAttribute(QStringLiteral("FirmwareVersion"), entry.firmwareVersion);
    writer.writeAttribute(QStringLiteral("Issue"), entry.issue);
    writer.writeTextElement(QStringLiteral("Author"), entry.author);
    // The next two attributes still go to this empty element, which the writer closes by itself at
    // the following child. It needs no writeEndElement; one here would close "Revision" too early.
    writer.writeEmptyElement(QStringLiteral("CreationSource"));
    writer.writeAttribute(QStringLiteral("Organisation"), entry.organisation);
    writer.writeAttribute(QStringLiteral("Machine"), entry.machine);
    writer.writeTextElement(QStringLiteral("CreationDate"), entry.creationDate);
    writer.writeTextElement(QStringLiteral("CreationNote"), entry.creationNote);
    writer.writeEndElement();
}
