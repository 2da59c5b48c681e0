#pragma once
// One LED panel (or other display product) placed on the canvas, in the fixture array (array 2):
// the BaseFixture part, then where it sits (canvas coordinates), how it is turned (degrees), its
// stacking order among overlapping fixtures, its layer and group and its lock.
//
// Edit it only as the copy of an open transaction.

#include "zentavo_objects/BaseFixture.h"

#include "archive/ObjectHandle.h"

#include <QPointF>

class Bitvector;

class Fixture : public BaseFixture
{
public:
    static constexpr uint32_t staticTypeId() { return 100; }

    explicit Fixture(quint32 templateId = Archive::INVALID_OBJECT);
    Fixture(const Fixture &) = default;
    Fixture &operator=(const Fixture &) = default;

    // Reads every layout since the first; a rotation above 180 degrees is brought into
    // (-180, 180] by whole turns.
    void read(InStream &in) override;
    void write(OutStream &out) const override;
    uint32_t typeId() const override { return staticTypeId(); }
    std::unique_ptr<Archive::ObjectBase> clone() const override;

    // A new fixture of the same template, parameter values, position, rotation, stacking order
    // and lock, but not associated, without links, layer or group, and without an id yet.
    Archive::ObjectPtr duplicate() const;

    QPointF position;
    double rotation = 0.0;
    qint32 zOrder = 0;
    // The Layer (array 10) and Group (array 3) holding the fixture; INVALID_OBJECT for none.
    quint32 layerId = Archive::INVALID_OBJECT;
    quint32 groupId = Archive::INVALID_OBJECT;
    bool locked = false;
};

// Whether the committed fixtures among the ids (fixture array of the current database; other ids
// are skipped) all belong to one group: true with that group, which may be INVALID_OBJECT when none
// is in a group; false with INVALID_OBJECT when they differ or no id names a fixture.
bool commonGroupOf(const Bitvector &fixtureIds, quint32 &groupId);
