#pragma once
// The loop rule of a platform without trunks whose outputs 2n and 2n + 1 form loop n, the even
// output standing for it, judged by the pair rule (pairLoopState); mixed into a definition base.

#include "platform_definitions/PlatformDefinition.h"

template<class Base> class PairedOutputLoops : public Base
{
public:
    using PlatformDefinition::loopState;

    quint32 loopOfPort(quint32 port) const override { return PlatformDefinition::pairedLoopOfPort(port); }
    quint32 primaryPort(quint32 port, quint32 enabledLoops) const override
    {
        return PlatformDefinition::pairedPrimaryPort(port, enabledLoops);
    }
    quint32 secondaryPort(quint32 port) const override { return PlatformDefinition::pairedSecondaryPort(port); }
    CableLoopState loopState(const OutputPortKey &key, const OutputPortInfo &info) const override
    {
        return pairLoopState(key, info);
    }

protected:
    PairedOutputLoops() = default;
};
