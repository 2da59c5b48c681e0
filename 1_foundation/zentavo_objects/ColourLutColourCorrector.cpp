#include "zentavo_objects/ColourLutColourCorrector.h"

ColourLutColourCorrector::ColourLutColourCorrector(std::shared_ptr<const ColourLutData> table, float strength)
    : m_table(std::move(table)), m_strength(strength)
{ }

namespace {

inline void mixByStrength(float strength, float keep, const Rgbf &in, Rgbf &out)
{
    out.red = strength * out.red + keep * in.red;
    out.green = strength * out.green + keep * in.green;
    out.blue = strength * out.blue + keep * in.blue;
}

} // namespace

void ColourLutColourCorrector::mix(const Rgbf &in, Rgbf &out) const
{
    mixByStrength(m_strength, 1.0f - m_strength, in, out);
}

void ColourLutColourCorrector::apply(const Rgbf &in, Rgbf &out) const
{
    m_table->apply(in, out);
    mix(in, out);
}

void ColourLutColourCorrector::applyAll(const Rgbf *in, Rgbf *out, size_t count) const
{
    m_table->applyAll(in, out, count);
    // The strength in locals, which the compiler cannot assume of a member while it stores
    // through out: the loop vectorises.
    const float strength = m_strength;
    const float keep = 1.0f - strength;
    for (size_t i = 0; i < count; ++i)
        mixByStrength(strength, keep, in[i], out[i]);
}
