#pragma once
// The look-up-table stage: the table's mapping, mixed with the input by `strength` (0 the input
// unchanged, 1 the table output alone). Shares ownership of the table, so a table the project
// replaces meanwhile stays alive while the corrector uses it.

#include "zentavo_objects/ColourCorrector.h"
#include "zentavo_objects/ColourLutData.h"

#include <memory>

class ColourLutColourCorrector : public ColourCorrector
{
public:
    // The table must not be null.
    ColourLutColourCorrector(std::shared_ptr<const ColourLutData> table, float strength);

    void apply(const Rgbf &in, Rgbf &out) const override;
    void applyAll(const Rgbf *in, Rgbf *out, size_t count) const override;

private:
    // out := the table's output mixed with the input by the strength.
    void mix(const Rgbf &in, Rgbf &out) const;

    std::shared_ptr<const ColourLutData> m_table;
    float m_strength;
};
