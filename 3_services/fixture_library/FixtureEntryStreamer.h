#pragma once
// The content of one "Fixture" element of a pack manifest: "Name", "Class", the firmware parts,
// "TilewrightVersion", "Revision" and "ReleaseNote"; the key is read from the element's attributes
// ("ManufacturerId" in any base by prefix, "FamilyId" and "ProductId" decimal) but written by
// FixturePackStreamer. From version 46 the parts are "Firmware" with "Part" elements ("SectionType"
// and its "Option" elements: "CardType", "File"); up to 45 they are "Fpga" and "Nios" elements
// holding a file name. A sub-device is written without firmware.
//
// Failures: "Section type is missing from firmware part.", "Card type for firmware part \"%1\" is
// invalid.", "File option is missing from firmware part \"%1\"." (context "FixtureEntryStreamer").

#include "fixture_library/FixturePack.h"
#include "fixture_library/ZentavoXmlStreamer.h"

#include <QCoreApplication>

class FixtureEntryStreamer : public ZentavoXmlStreamer<FixturePack::FixtureEntry>
{
    Q_DECLARE_TR_FUNCTIONS(FixtureEntryStreamer)

public:
    // Documents up to this version hold "Fpga" and "Nios" instead of "Firmware".
    static constexpr quint32 LastVersionWithoutFirmwareParts = 45;

    explicit FixtureEntryStreamer(quint32 streamVersion);

    void parse(QXmlStreamReader &reader, FixturePack::FixtureEntry &entry) override;
    void write(QXmlStreamWriter &writer, const FixturePack::FixtureEntry &entry) override;

    void parseFirmware(QXmlStreamReader &reader, FixturePack::FixtureEntry &entry);
    void parsePart(QXmlStreamReader &reader, FixturePack::FixtureEntry &entry);
    void parseOption(QXmlStreamReader &reader, FixturePack::FixtureEntry &entry);
    void writeFirmware(QXmlStreamWriter &writer, const FixturePack::FixtureEntry &entry);
};

// "Fixture", "Root Node", "Subdevice"; "???" for other classes. Reading gives 4 for other text.
QString manifestClassText(qint32 fixtureClass);
qint32 manifestClassValue(const QString &text);
