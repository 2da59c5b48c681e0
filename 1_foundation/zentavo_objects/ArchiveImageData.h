#pragma once
// The encoded canvas background image of the project (array 0, object 7); empty for none.
//
// Edit it only as the copy of an open transaction.

#include "archive/ObjectBase.h"

#include <QByteArray>

class ArchiveImageData : public Archive::ObjectBase
{
public:
    static constexpr uint32_t staticTypeId() { return 138; }

    ArchiveImageData() = default;
    ArchiveImageData(const ArchiveImageData &) = default;
    ArchiveImageData &operator=(const ArchiveImageData &) = default;

    // Streams before version 404 start with the empty base block.
    void read(InStream &in) override;
    void write(OutStream &out) const override;
    uint32_t typeId() const override { return staticTypeId(); }
    // The bytes are shared with the copy, not duplicated.
    std::unique_ptr<Archive::ObjectBase> clone() const override;

    QByteArray data;
};
