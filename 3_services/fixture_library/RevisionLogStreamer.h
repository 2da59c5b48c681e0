#pragma once
// A pack's revision log ("revision_log.xml"): document element "RevisionLog" with "Name" and one
// "Revision" per entry, in order. Read from the document element whatever its name.

#include "fixture_library/RevisionLog.h"
#include "fixture_library/ZentavoXmlStreamer.h"

class RevisionLogStreamer : public ZentavoXmlStreamer<RevisionLog>
{
public:
    static constexpr quint32 CurrentStreamVersion = 60;

    explicit RevisionLogStreamer(quint32 streamVersion = CurrentStreamVersion);

    void parse(QXmlStreamReader &reader, RevisionLog &log) override;
    void write(QXmlStreamWriter &writer, const RevisionLog &log) override;
};
