#pragma once
// One file of a pack manifest: element "File" with attribute "FileType" (the kind's display name,
// matched without regard to case, 0xFFFFFFFF when none matches) and the file name as its text.
// By kind, further attributes are written: "Version" for FPGA and NIOS images; "Type" ("Golden" or
// "Debug"), "TilewrightVersion" and "Revision" for fixture configs and definitions;
// "TilewrightVersion" and "Revision" for the manufacturer list. Every attribute is read with every
// kind.

#include "fixture_library/FixturePack.h"
#include "fixture_library/ZentavoXmlStreamer.h"

class FileEntryStreamer : public ZentavoXmlStreamer<FixturePack::FileEntry>
{
public:
    explicit FileEntryStreamer(quint32 streamVersion);

    void parse(QXmlStreamReader &reader, FixturePack::FileEntry &entry) override;
    void write(QXmlStreamWriter &writer, const FixturePack::FileEntry &entry) override;
};
