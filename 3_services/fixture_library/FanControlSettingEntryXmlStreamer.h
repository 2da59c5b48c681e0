#pragma once
// One fan control setting of a panel type as the content of a "FanControlSetting" element that
// the caller opens: the children "Id" (decimal without a check) and "Name". Written in that order
// inside the caller's element.

#include "fixture_library/ZentavoXmlStreamer.h"

#include "zentavo_objects/FanControlSettingEntry.h"

class FanControlSettingEntryXmlStreamer : public ZentavoXmlStreamer<FanControlSettingEntry>
{
public:
    explicit FanControlSettingEntryXmlStreamer(quint32 streamVersion,
                                               quint32 unknownElementBehaviour = QXmlStreamReader::SkipChildElements);

    void parse(QXmlStreamReader &reader, FanControlSettingEntry &entry) override;
    void write(QXmlStreamWriter &writer, const FanControlSettingEntry &entry) override;
};
