#include "topology/UnitApplicationHooks.h"

namespace {

UnitApplicationHooks *installed = nullptr;

} // namespace

UnitApplicationHooks *UnitApplicationHooks::instance()
{
    return installed;
}

void UnitApplicationHooks::setInstance(UnitApplicationHooks *hooks)
{
    installed = hooks;
}
