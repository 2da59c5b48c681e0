#pragma once
// The Nerin board with the Brisal I/O card: eight outputs without trunks in four cable-redundancy
// pairs (outputs 2n and 2n + 1 form loop n); low-latency mode takes the source scaler away. Base of
// the Orlen, which names the model. Immutable; any thread.

#include "platform_definitions/NerinPlatformDefinition.h"

class BrisalPlatformDefinition : public NerinPlatformDefinition
{
public:
    using PlatformDefinition::loopState;

    quint32 outputCount() const override;
    quint32 redundantLoopCount() const override;
    quint32 loopOfPort(quint32 port) const override;
    quint32 primaryPort(quint32 port, quint32 enabledLoops) const override;
    quint32 secondaryPort(quint32 port) const override;
    CableLoopState loopState(const OutputPortKey &key, const OutputPortInfo &info) const override;

protected:
    BrisalPlatformDefinition();
};
