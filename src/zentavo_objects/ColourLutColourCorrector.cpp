/*
 * Blends a table's result with the untouched colour by strength. The table must not be null, and
 * in and out must not overlap: the table fills out before mix reads in.
 */
#include "zentavo_objects/ColourLutColourCorrector.h"

ColourLutColourCorrector::ColourLutColourCorrector(std::shared_ptr<const ColourLutData> table, float strength)
    : m_table(std::move(table)), m_strength(strength)
{ }

void ColourLutColourCorrector::mix(const Rgbf &in, Rgbf &out) const
{
    // With strength 0.25, a table value of 0.8 and an input of 0.4 give 0.2 + 0.3 = 0.5.
    const float keep = 1.0f - m_strength;
    out.red = m_strength * out.red + keep * in.red;
    out.green = m_strength * out.green + keep * in.green;
    out.blue = m_strength * out.blue + keep * in.blue;
}

void ColourLutColourCorrector::apply(const Rgbf &in, Rgbf &out) const
{
    m_table->apply(in, out);
    mix(in, out);
}

void ColourLutColourCorrector::applyAll(const Rgbf *in, Rgbf *out, size_t count) const
{
    m_table->applyAll(in, out, count);
    for (size_t i = 0; i < count; ++i)
        mix(in[i], out[i]);
}
