#pragma once
// "metadata.xml" of a panel profile bundle (stream version 1): the document element
// "ProfileMetaData" (any name is read) holding "CommonData" with "Name", "Id" (a UUID in braces),
// "Identity" (the panel type's key), "Version" (CalvioProfileVersion.h), "Note", "Timestamp" (ISO
// 8601) and "OperatingModes". Each element is optional and may repeat (text elements: the last
// one stands; operating modes add up, the first name of an id stays). Text elements holding an
// element fail the load.

#include "fixture_library/CalvioProfileBundle.h"
#include "fixture_library/ZentavoXmlStreamer.h"

namespace Calvio::MetaDataStreamer {

constexpr quint32 CurrentStreamVersion = 1;

class Common : public ZentavoXmlStreamer<CommonMetadata>
{
public:
    explicit Common(quint32 streamVersion);

    void parse(QXmlStreamReader &reader, CommonMetadata &metadata) override;
    void write(QXmlStreamWriter &writer, const CommonMetadata &metadata) override;
};

class ProfileBundle : public ZentavoXmlStreamer<Calvio::ProfileBundle>
{
public:
    explicit ProfileBundle(quint32 streamVersion = CurrentStreamVersion);

    void parse(QXmlStreamReader &reader, Calvio::ProfileBundle &bundle) override;
    void write(QXmlStreamWriter &writer, const Calvio::ProfileBundle &bundle) override;
};

} // namespace Calvio::MetaDataStreamer
