#include "remote_api/endpoints/EndPointHandlers.h"

// The handlers of the endpoint roots whose endpoints are not built yet. Each answers "Not
// implemented" for every id it is asked for, and each list function lists nothing; the endpoints
// of each root replace their own stubs here.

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

TransactionResult nothingListed()
{
    return TransactionResult(Code::NotImplemented);
}

} // namespace

TransactionResult getCableRedundancyLoop(const QVariant & /*key*/, const EndPointIdSet &ids)
{
    return notImplemented(ids);
}

TransactionResult getPanelTypeSpectrelSettings(const QVariant & /*key*/, const EndPointIdSet &ids)
{
    return notImplemented(ids);
}

TransactionResult setPanelTypeSpectrelSettings(const QVariant & /*key*/, const EndPointValueMap &values)
{
    return notImplemented(values);
}

TransactionResult listCableLoopKeys(QList<QVariant> & /*keys*/)
{
    return nothingListed();
}

} // namespace RemoteApi
