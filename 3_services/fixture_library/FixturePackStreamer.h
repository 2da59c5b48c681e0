#pragma once
// The pack manifest "manifest.xml": document element "FixturePackage" (attribute "FormatVersion")
// holding "MetaData" (identity, name, build type, author, creation source, date and note, the
// built-in flag), "FileList" and "FixtureList". Stream version 60. Older documents: up to version
// 45 the panel types hold "Fpga" and "Nios" file names and get a derived Config part
// ("<key in hex>.ldc"); up to 55 "CreationDate" is English text ("5 March 2014 14:07:09"), ISO
// 8601 from 56. Packs of old firmware versions get their tool versions back-filled from the pack
// version.
//
// The written file list always starts with the manifest and the manufacturer list; those two
// kinds are not kept when read. Panel types with an incomplete key are dropped.

#include "fixture_library/FixturePack.h"
#include "fixture_library/ZentavoXmlStreamer.h"

class FixturePackStreamer : public ZentavoXmlStreamer<FixturePack>
{
public:
    static constexpr quint32 CurrentStreamVersion = 60;
    // Documents up to this version hold creation dates in English text.
    static constexpr quint32 LastVersionWithTextDates = 55;

    explicit FixturePackStreamer(quint32 streamVersion = CurrentStreamVersion);

    void parse(QXmlStreamReader &reader, FixturePack &pack) override;
    void write(QXmlStreamWriter &writer, const FixturePack &pack) override;

    void parseMetadata(QXmlStreamReader &reader, FixturePack &pack);
    void parseCreationSource(QXmlStreamReader &reader, FixturePack &pack);
    void parseFileList(QXmlStreamReader &reader, FixturePack &pack);
    void parseFixtureList(QXmlStreamReader &reader, FixturePack &pack);

    // Whether the tool versions of a pack of this firmware version are taken from it.
    static bool backFillsToolVersions(const SoftwareVersion &packVersion);
};
