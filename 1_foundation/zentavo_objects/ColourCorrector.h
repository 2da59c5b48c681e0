#pragma once
// A colour mapping: the interface of the correctors of a colour preset and of the look-up tables.
// apply writes all three channels of `out` from `in` (two distinct colours) and leaves the
// corrector unchanged; it allocates nothing, and nor does applyAll, its form for many colours. A corrector is used by
// one thread at a time.

#include "zentavo_objects/Rgbf.h"

#include <cstddef>
#include <memory>
#include <vector>

class ColourCorrector
{
public:
    virtual ~ColourCorrector() = default;
    virtual void apply(const Rgbf &in, Rgbf &out) const = 0;
    // apply for each of count colours: out[i] from in[i] (two distinct arrays). A corrector
    // overrides it with a loop over its own apply, which the compiler can inline.
    virtual void applyAll(const Rgbf *in, Rgbf *out, size_t count) const
    {
        for (size_t i = 0; i < count; ++i)
            apply(in[i], out[i]);
    }

protected:
    ColourCorrector() = default;
    ColourCorrector(const ColourCorrector &) = default;
    ColourCorrector &operator=(const ColourCorrector &) = default;
};

// Correctors in the order they are applied, each one's output the next one's input.
using ColourCorrectorList = std::vector<std::shared_ptr<const ColourCorrector>>;
