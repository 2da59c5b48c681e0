/*
 * Owns the current hooks in a function-local static that is never null, so instance() can
 * dereference it; references to replaced hooks die with the pointer install() returns.
 */
#include "widgets/canvas/MirelToolHooks.h"

namespace {

std::unique_ptr<MirelToolHooks> &installedMirelHooks()
{
    static std::unique_ptr<MirelToolHooks> hooks = std::make_unique<MirelToolHooks>();
    return hooks;
}

} // namespace

MirelToolHooks &MirelToolHooks::instance()
{
    return *installedMirelHooks();
}

std::unique_ptr<MirelToolHooks> MirelToolHooks::install(std::unique_ptr<MirelToolHooks> hooks)
{
    if (!hooks)
        hooks = std::make_unique<MirelToolHooks>();
    std::swap(hooks, installedMirelHooks());
    return hooks;
}
