#pragma once
// The shape of a stored class whose own implementation is not built yet: its registry code, a copy
// through clone and its default state (the members of the derived class), but no stream form.
// read and write throw UnsupportedStreamError, so a project holding such an object fails to load
// with a message naming the class instead of reading garbage.
//
// Derived classes declare `static constexpr const char *className` and their default members:
//     class GuiState : public StandInObject<GuiState, 134> { ... };

#include "zentavo_objects/CopyWithoutId.h"
#include "zentavo_objects/UnsupportedStreamError.h"

#include "archive/ObjectBase.h"

#include <memory>

template<class Derived, uint32_t Code, class Base = Archive::ObjectBase> class StandInObject : public Base
{
public:
    static constexpr uint32_t staticTypeId() { return Code; }
    uint32_t typeId() const override { return Code; }

    void read(InStream &) override
    {
        throw UnsupportedStreamError(Derived::className, Code, UnsupportedStreamError::Direction::Read);
    }
    void write(OutStream &) const override
    {
        throw UnsupportedStreamError(Derived::className, Code, UnsupportedStreamError::Direction::Write);
    }
    std::unique_ptr<Archive::ObjectBase> clone() const override
    {
        return copyWithoutId(static_cast<const Derived &>(*this));
    }
};
