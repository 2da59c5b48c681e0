/*
 * Reads and writes a whole log, leaving each revision to an entry streamer made with the same
 * stream version. Entries are appended in document order and nothing here empties the list first,
 * so parsing into a log that already has entries keeps them in front of the new ones.
 */
#include "fixture_library/RevisionLogStreamer.h"

#include "fixture_library/RevisionEntryStreamer.h"

RevisionLogStreamer::RevisionLogStreamer(quint32 streamVersion) : ZentavoXmlStreamer<RevisionLog>(streamVersion) { }

void RevisionLogStreamer::parse(QXmlStreamReader &reader, RevisionLog &log)
{
    ElementParserMap elements;
    elements[QStringLiteral("Name")] = makeElementParser(log.name);
    elements[QStringLiteral("Revision")] = makeCollectionElementParser(
        RevisionEntryStreamer(streamVersion),
        [](RevisionLog &target, RevisionLog::Entry &&entry) { target.entries.push_back(std::move(entry)); });
    parseElements(reader, log, elements);
}

void RevisionLogStreamer::write(QXmlStreamWriter &writer, const RevisionLog &log)
{
    writer.writeStartElement(QStringLiteral("RevisionLog"));
    writer.writeTextElement(QStringLiteral("Name"), log.name);
    // One streamer serves all entries, since it takes each entry as an argument and needs only the
    // version.
    RevisionEntryStreamer entries(streamVersion);
    for (const RevisionLog::Entry &entry : log.entries)
        entries.write(writer, entry);
    writer.writeEndElement();
}
