#include "vortan_core/RemoteOperationScope.h"

namespace {

RemoteOperationScope *innermost = nullptr;

} // namespace

RemoteOperationScope::RemoteOperationScope() : m_outer(innermost)
{
    innermost = this;
}

RemoteOperationScope::~RemoteOperationScope()
{
    innermost = m_outer;
}

RemoteOperationScope *RemoteOperationScope::current()
{
    return innermost;
}
