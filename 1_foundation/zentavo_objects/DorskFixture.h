#pragma once
// A distribution unit placed in the project, held like fixtures in the fixture array (array 2):
// the BaseFixture part and nothing more.
//
// Edit it only as the copy of an open transaction.

#include "zentavo_objects/BaseFixture.h"

class DorskFixture : public BaseFixture
{
public:
    static constexpr uint32_t staticTypeId() { return 180; }

    explicit DorskFixture(quint32 templateId = Archive::INVALID_OBJECT);
    DorskFixture(const DorskFixture &) = default;
    DorskFixture &operator=(const DorskFixture &) = default;

    // The base part in a block of BaseFixture before version 404.
    void read(InStream &in) override;
    void write(OutStream &out) const override;
    uint32_t typeId() const override { return staticTypeId(); }
    std::unique_ptr<Archive::ObjectBase> clone() const override;
};
