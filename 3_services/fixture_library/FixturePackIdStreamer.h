#pragma once
// A pack identity as the empty element "PackId": attributes "SourceUUID" (braces optional; other
// text gives the null UUID), "FirmwareVersion" (a version text; text it does not take gives 0.0.0)
// and "Issue" (16-bit decimal, the low 8 bits kept; 300 gives 44). An absent attribute leaves its
// field as it was. Written with the UUID in braces, the version's short text and the issue number.

#include "fixture_library/ZentavoXmlStreamer.h"

#include "zentavo_objects/FixturePackId.h"

class FixturePackIdStreamer : public ZentavoXmlStreamer<FixturePackId>
{
public:
    explicit FixturePackIdStreamer(quint32 streamVersion);

    void parse(QXmlStreamReader &reader, FixturePackId &id) override;
    void write(QXmlStreamWriter &writer, const FixturePackId &id) override;
};
