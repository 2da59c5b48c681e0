#pragma once
// The settings of every distribution unit of the project by its position on the panel network
// (array 0, object 9): for each output, for each place along its chain, the unit's settings or
// none.
//
// Edit it only as the copy of an open transaction.

#include "zentavo_objects/DorskPosition.h"
#include "zentavo_objects/DorskProperties.h"

#include "archive/ObjectBase.h"

#include <optional>
#include <vector>

class DorskConfiguration : public Archive::ObjectBase
{
public:
    static constexpr uint32_t staticTypeId() { return 175; }

    using Chain = std::vector<std::optional<DorskProperties>>;

    DorskConfiguration() = default;
    DorskConfiguration(const DorskConfiguration &) = default;
    DorskConfiguration &operator=(const DorskConfiguration &) = default;

    // Streams before version 255 hold a layout whose settings are dropped (the configuration
    // stays as it was); 255 to 403 a layout without optional blocks.
    void read(InStream &in) override;
    void write(OutStream &out) const override;
    uint32_t typeId() const override { return staticTypeId(); }
    std::unique_ptr<Archive::ObjectBase> clone() const override;

    // A copy of the settings at the position; none outside the vectors or where none are set.
    std::optional<DorskProperties> properties(const DorskPosition &position) const;
    // Grows the vectors to hold the position where needed; they never shrink.
    void setProperties(const DorskPosition &position, const DorskProperties &properties);
    // Takes the settings at the position away; nothing changes outside the vectors.
    void clearProperties(const DorskPosition &position);

    // Indexed by output, then by place along the chain.
    std::vector<Chain> units;
};
