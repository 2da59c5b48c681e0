#pragma once
// The stored frame shown when video is lost (array 0, object 16): whether it is shown and which
// frame of the frame store (INVALID_OBJECT until one is chosen).
//
// Edit it only as the copy of an open transaction.

#include "archive/ObjectBase.h"

class FallbackFrame : public Archive::ObjectBase
{
public:
    static constexpr uint32_t staticTypeId() { return 324; }

    FallbackFrame() = default;
    FallbackFrame(const FallbackFrame &) = default;
    FallbackFrame &operator=(const FallbackFrame &) = default;

    // The same layout at every version, without a base block.
    void read(InStream &in) override;
    void write(OutStream &out) const override;
    uint32_t typeId() const override { return staticTypeId(); }
    std::unique_ptr<Archive::ObjectBase> clone() const override;

    bool enabled = false;
    quint32 frame = Archive::INVALID_OBJECT;
};
