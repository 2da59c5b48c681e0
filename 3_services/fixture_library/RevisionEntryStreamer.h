#pragma once
// One "Revision" of a revision log: attributes "FirmwareVersion" and "Issue", children "Author",
// "CreationSource" (attributes "Organisation" and "Machine"), "CreationDate" and "CreationNote",
// all plain text.

#include "fixture_library/RevisionLog.h"
#include "fixture_library/ZentavoXmlStreamer.h"

class RevisionEntryStreamer : public ZentavoXmlStreamer<RevisionLog::Entry>
{
public:
    explicit RevisionEntryStreamer(quint32 streamVersion);

    void parse(QXmlStreamReader &reader, RevisionLog::Entry &entry) override;
    void write(QXmlStreamWriter &writer, const RevisionLog::Entry &entry) override;

    void parseCreationSource(QXmlStreamReader &reader, RevisionLog::Entry &entry);
};
