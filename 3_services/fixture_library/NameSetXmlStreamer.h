#pragma once
// A name set as the element "NameSet" with the children "Name" and "NameVariant1" to
// "NameVariant4" (read also as "Name32", "Name24", "Name16" and "Name8"), each name stored trimmed
// and cut to 63 characters; names the element does not give keep their value. Written with all
// five children, empty or not.

#include "fixture_library/ZentavoXmlStreamer.h"

#include "zentavo_objects/NameSet.h"

class NameSetXmlStreamer : public ZentavoXmlStreamer<NameSet>
{
public:
    explicit NameSetXmlStreamer(quint32 streamVersion,
                                quint32 unknownElementBehaviour = QXmlStreamReader::SkipChildElements);

    void parse(QXmlStreamReader &reader, NameSet &names) override;
    void write(QXmlStreamWriter &writer, const NameSet &names) override;
};
