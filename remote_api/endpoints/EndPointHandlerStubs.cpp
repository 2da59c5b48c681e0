#include "remote_api/endpoints/EndPointHandlers.h"

// The handlers of the endpoint roots whose endpoints are not built yet. Each answers "Not
// implemented" for every id it is asked for; the endpoints of each root replace their own stubs
// here.

namespace RemoteApi {
namespace {

TransactionResult notImplemented(const EndPointIdSet &ids)
{
    TransactionResult result;
    for (const EndPointId id : ids)
        result.setEndPointResult(id, EndPointResult{Code::NotImplemented, QString(), QJsonValue()});
    return result;
}

TransactionResult notImplemented(const EndPointValueMap &values)
{
    TransactionResult result;
    for (const auto &entry : values)
        result.setEndPointResult(entry.first, EndPointResult{Code::NotImplemented, QString(), QJsonValue()});
    return result;
}

} // namespace

TransactionResult getStarTrackerSettings(const QVariant & /*key*/, const EndPointIdSet &ids)
{
    return notImplemented(ids);
}

TransactionResult setStarTrackerSettings(const QVariant & /*key*/, const EndPointValueMap &values)
{
    return notImplemented(values);
}

TransactionResult getHiddenMarkersSettings(const QVariant & /*key*/, const EndPointIdSet &ids)
{
    return notImplemented(ids);
}

TransactionResult setHiddenMarkersSettings(const QVariant & /*key*/, const EndPointValueMap &values)
{
    return notImplemented(values);
}

} // namespace RemoteApi
