#pragma once
// The identity of a panel type as the element "Identity" with the attributes "ManufacturerId"
// (any base by prefix, low 16 bits, never fails), "FamilyId" and "ProductId" (decimal, low 8 bits;
// text that is not a number fails with the framework's "Invalid attribute" text). Written as
// ManufacturerId "0x" and four lower-case hex digits, then FamilyId and ProductId in decimal.
// Whether all three were given is the caller's check.

#include "fixture_library/ZentavoXmlStreamer.h"

#include "zentavo_objects/FixTemplateKey.h"

class FixTemplateKeyStreamer : public ZentavoXmlStreamer<FixTemplateKey>
{
public:
    explicit FixTemplateKeyStreamer(quint32 streamVersion,
                                    quint32 unknownElementBehaviour = QXmlStreamReader::SkipChildElements);

    void parse(QXmlStreamReader &reader, FixTemplateKey &key) override;
    void write(QXmlStreamWriter &writer, const FixTemplateKey &key) override;
};
