#pragma once
// Removing the rows of a bitset from an item model one run at a time: each run of consecutive
// set bits, ascending, is passed as (first, last) lowered by the rows of the runs before it, so a
// callback that removes each run at once always gets the model's current row numbers. Nothing is
// called for a bitset without set bits.

#include "os/util/Bitvector.h"

#include <cstdint>
#include <functional>

namespace Vortan {

inline void removeModelRows(const Bitvector &rows, const std::function<void(uint32_t first, uint32_t last)> &remove)
{
    uint32_t removed = 0;
    rows.forEachRange([&](uint32_t first, uint32_t last) {
        remove(first - removed, last - removed);
        removed += last - first + 1;
    });
}

} // namespace Vortan
