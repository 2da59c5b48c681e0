#include "zentavo_objects/ColourLutColourCorrector.h"

ColourLutColourCorrector::ColourLutColourCorrector(std::shared_ptr<const ColourLutData> table, float strength)
    : m_table(std::move(table)), m_strength(strength)
{ }

void ColourLutColourCorrector::apply(const Rgbf &in, Rgbf &out) const
{
    m_table->apply(in, out);
    const float keep = 1.0f - m_strength;
    out.red = m_strength * out.red + keep * in.red;
    out.green = m_strength * out.green + keep * in.green;
    out.blue = m_strength * out.blue + keep * in.blue;
}
