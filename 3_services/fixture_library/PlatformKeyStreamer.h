#pragma once
// The receiver hardware of a panel type as the element "Platform" with the attributes "CardType",
// "FPGAType" and "PhysicalLayer": words of the receiver-card tables, compared exactly after
// conversion to the local 8-bit encoding; a word not in a table gives Invalid, without an error.
// Documents of stream version 2 or less hold decimal numbers instead of words; up to version 30
// "LEDDriverType" is accepted as another name of "FPGAType" (the later of the two wins). Written
// as the three words, whatever the version ("Unknown" for a value without one).

#include "fixture_library/ZentavoXmlStreamer.h"

#include "zentavo_objects/PlatformKey.h"

class PlatformKeyStreamer : public ZentavoXmlStreamer<PlatformKey>
{
public:
    // The last version whose attributes are numbers, and the last that knows "LEDDriverType".
    static constexpr quint32 LastNumericVersion = 2;
    static constexpr quint32 LastVersionWithLedDriverType = 30;

    explicit PlatformKeyStreamer(quint32 streamVersion,
                                 quint32 unknownElementBehaviour = QXmlStreamReader::SkipChildElements);

    void parse(QXmlStreamReader &reader, PlatformKey &key) override;
    void write(QXmlStreamWriter &writer, const PlatformKey &key) override;
};
