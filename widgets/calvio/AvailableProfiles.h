#pragma once
// The model of the available Calvio profiles, as far as the engine's tool set uses it: re-read on
// a language change. The tool set holds none until the Calvio panels provide the model (it may be
// absent). Main thread.

namespace Calvio::Models {

class AvailableProfiles
{
public:
    virtual ~AvailableProfiles() = default;
    virtual void retranslate() = 0;
};

} // namespace Calvio::Models
