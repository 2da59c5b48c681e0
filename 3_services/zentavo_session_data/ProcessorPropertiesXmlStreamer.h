#pragma once
// The XML file of the processor properties: after the "StreamVersion" instruction (60) the root
// element "ProcessorProperties" with one text element per field, in the order of `Data`, then
// "authDigest". Unnamed enumeration values, an empty name, an unset port and no digest are left
// out: no element is written with an empty text.
//
// Reading matches element names without regard to case and skips unknown ones. Texts: the name
// as it is; bools as unsigned decimal numbers, non-zero true (no number: false); addresses in
// dotted decimal (anything else leaves the field); the time-out as an unsigned decimal cut to 32
// bits (no number: 0); enumerations by their exact XML names (others leave the field); the port
// as an unsigned 16-bit decimal (others leave it unset or as it was); the digest as Base64 of
// the stored bytes. Every element read counts in `fieldsRead`, also when the document fails
// further on.

#include "vortan_core/XmlStreamer.h"
#include "zentavo_session_data/ProcessorPropertiesRecord.h"

class ProcessorPropertiesXmlStreamer : public XmlStreamer<ProcessorPropertiesRecord>
{
public:
    static constexpr quint32 Version = 60;

    explicit ProcessorPropertiesXmlStreamer(quint32 version = Version);

    void parse(QXmlStreamReader &reader, ProcessorPropertiesRecord &record) override;
    void write(QXmlStreamWriter &writer, const ProcessorPropertiesRecord &record) override;

private:
    ElementParserMap m_parsers;
};
