#pragma once
// A real unit (Casko) whose largest frame rate multiplier the test chooses, for the panels whose
// editors and rows the multiplier bounds.

#include "platform_definitions/CaskoPlatformDefinition.h"

namespace panel_testing {

class MultiplierPlatform : public CaskoPlatformDefinition
{
public:
    explicit MultiplierPlatform(quint32 maximum) : m_maximum(maximum) { }
    quint32 maximumFrameRateMultiplier() const override { return m_maximum; }

private:
    quint32 m_maximum;
};

} // namespace panel_testing
