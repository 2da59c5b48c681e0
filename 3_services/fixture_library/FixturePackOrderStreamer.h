#pragma once
// The pack order file ("pack_order.xml"): the root "PackOrder" (any name is read) with one empty
// "PackId" element per pack, in order. Each "PackId" read starts as the null identity and is
// appended, also a repeated one; other children are skipped with their content.

#include "fixture_library/ZentavoXmlStreamer.h"

#include "zentavo_objects/FixturePackId.h"

#include <QMetaType>

#include <vector>

using FixturePackIdVec = std::vector<FixturePackId>;
Q_DECLARE_METATYPE(FixturePackIdVec)

class FixturePackOrderStreamer : public ZentavoXmlStreamer<FixturePackIdVec>
{
public:
    static constexpr quint32 CurrentStreamVersion = 60;

    explicit FixturePackOrderStreamer(quint32 streamVersion = CurrentStreamVersion);

    void parse(QXmlStreamReader &reader, FixturePackIdVec &order) override;
    void write(QXmlStreamWriter &writer, const FixturePackIdVec &order) override;
};
