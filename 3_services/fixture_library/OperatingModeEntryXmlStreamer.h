#pragma once
// One operating mode of a panel type as the content of an "OperatingMode" element that the caller
// opens: the children "NameSet" (see NameSetXmlStreamer), "Id" (decimal without a check, low 8
// bits) and "Description". Written in that order inside the caller's element.

#include "fixture_library/ZentavoXmlStreamer.h"

#include "zentavo_objects/OperatingModeEntry.h"

class OperatingModeEntryXmlStreamer : public ZentavoXmlStreamer<OperatingModeEntry>
{
public:
    explicit OperatingModeEntryXmlStreamer(quint32 streamVersion,
                                           quint32 unknownElementBehaviour = QXmlStreamReader::SkipChildElements);

    void parse(QXmlStreamReader &reader, OperatingModeEntry &entry) override;
    void write(QXmlStreamWriter &writer, const OperatingModeEntry &entry) override;
};
