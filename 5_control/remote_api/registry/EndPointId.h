#pragma once
// The number of one remote-control endpoint: 0 to 388, 322 and 323 not assigned. The registry's
// records and the handler signatures use EndPointId; the per-endpoint functions that a group
// handler runs take ZentavoEndPointId, the enumeration type of the same values.

#include <QtGlobal>

namespace RemoteApi {

using EndPointId = quint16;

enum class ZentavoEndPointId : quint16 {};

constexpr ZentavoEndPointId toZentavoEndPointId(EndPointId id)
{
    return ZentavoEndPointId(id);
}

// The id of every node of the path tree that is no endpoint.
constexpr EndPointId NoEndPoint = 0xFFFF;

} // namespace RemoteApi
