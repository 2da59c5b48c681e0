#pragma once
// The capability bits of a panel type as the element "Capabilities" with one "Capability" child
// per capability, named by a word of capabilityNames (letter case does not matter); an unknown word
// is ignored and bits already set stay set. Written with one child per set bit that has a name, in
// the order of the table (case-insensitive alphabetical); an empty element when no bit is set.

#include "fixture_library/ZentavoXmlStreamer.h"

#include "vortan_core/OrdererCaseInsensitive.h"

#include <map>

class CapabilitiesXmlStreamer : public ZentavoXmlStreamer<quint32>
{
public:
    explicit CapabilitiesXmlStreamer(quint32 streamVersion,
                                     quint32 unknownElementBehaviour = QXmlStreamReader::SkipChildElements);

    void parse(QXmlStreamReader &reader, quint32 &capabilities) override;
    void write(QXmlStreamWriter &writer, const quint32 &capabilities) override;
};

// The capability words and their bits (TemplateCapability), built once; any thread.
const std::map<QString, quint32, Vortan::OrdererCaseInsensitive> &capabilityNames();
