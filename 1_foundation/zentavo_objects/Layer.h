#pragma once
// A named, orderable set of fixtures shown or hidden as one (layer array 10). Layers sort by
// ascending index, which need not be consecutive. Each fixture names its layer; the member set
// mirrors that. Edit it only as the copy of an open transaction; main thread.

#include "archive/ObjectBase.h"

#include <QString>
#include <QtGlobal>

#include <set>

class Layer : public Archive::ObjectBase
{
public:
    static constexpr uint32_t staticTypeId() { return 135; }
    // Streams up to version 99 hold no fields; streams before 122 no member set.
    static constexpr uint16_t FirstVersionWithFields = 100;
    static constexpr uint16_t FirstVersionWithMembers = 122;

    Layer() = default;
    Layer(const Layer &) = default;
    Layer &operator=(const Layer &) = default;

    // Streams before version 404 hold the empty base block first.
    void read(InStream &in) override;
    void write(OutStream &out) const override;
    uint32_t typeId() const override { return staticTypeId(); }
    std::unique_ptr<Archive::ObjectBase> clone() const override;

    void addFixture(quint32 fixtureId) { fixtures.insert(fixtureId); }
    void removeFixture(quint32 fixtureId) { fixtures.erase(fixtureId); }

    std::set<quint32> fixtures;
    qint32 index = 0;
    QString name;
    bool visible = true;
};
