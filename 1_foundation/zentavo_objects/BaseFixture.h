#pragma once
// The part that a fixture (a panel placed on the canvas) and a distribution unit share, both held
// in the fixture array (array 2): which template it is, which panel-network node it is associated
// with, where its numbered links lead and the panel parameter values set for it alone.
//
// Lives in the database like every stored object: edit it only as the copy of an open transaction
// (main or engine thread, whichever holds the transaction).

#include "zentavo_objects/PID.h"

#include "archive/ObjectBase.h"

#include <QByteArray>
#include <QtGlobal>

#include <map>

class BaseFixture : public Archive::ObjectBase
{
public:
    static constexpr uint32_t staticTypeId() { return 178; }
    // The link index under which the single link of very old streams is kept.
    static constexpr quint8 LegacyLinkIndex = 255;

    // The factory's object has no template yet; every stream layout sets it.
    explicit BaseFixture(quint32 templateId = Archive::INVALID_OBJECT);

    // Streams before version 404 start with the empty base block.
    void read(InStream &in) override;
    void write(OutStream &out) const override;
    uint32_t typeId() const override { return staticTypeId(); }

    // The base part as Fixture and DorskFixture hold it: in a block of this class before version
    // 404, bare from then on.
    void readBlock(InStream &in);

    // The fixture that link linkIndex leads to, or INVALID_OBJECT.
    quint32 linkTarget(quint8 linkIndex) const;
    // INVALID_OBJECT removes the link.
    void setLinkTarget(quint32 targetId, quint8 linkIndex);
    // The value set for this fixture, or a null array.
    QByteArray parameterValue(const PID &pid) const;
    // A null array removes the value; an empty but not null one is stored.
    void setParameterValue(const PID &pid, const QByteArray &value);

    // The object id of the fixture's template in the fixture-template array (array 1).
    quint32 templateId;
    // The panel-network node the fixture is associated with; 0 when it is not.
    quint64 nodeAddress = 0;
    // Link index → fixture object id.
    std::map<quint8, quint32> links;
    // Raw values of panel parameters set for this fixture alone; never a null array.
    std::map<PID, QByteArray> parameterValues;

protected:
    BaseFixture(const BaseFixture &) = default;
    BaseFixture &operator=(const BaseFixture &) = default;

    // The two maps, each a "map" block with its count. A key that a damaged stream holds twice
    // keeps the value read last.
    static void writeLinks(OutStream &out, const std::map<quint8, quint32> &links);
    static void readLinks(InStream &in, std::map<quint8, quint32> &links);
    static void writeParameterValues(OutStream &out, const std::map<PID, QByteArray> &values);
    static void readParameterValues(InStream &in, std::map<PID, QByteArray> &values);
};
