#pragma once
// The outcome of a remote operation for one endpoint: a response code (255 until set), the
// explanation of a failure and, for a get, the endpoint's value (Null when none).

#include "remote_api/controller/ResponseCode.h"

#include <QJsonValue>
#include <QString>

namespace RemoteApi {

struct EndPointResult
{
    ResponseCode code = Code::Unset;
    QString message;
    QJsonValue value;
};

} // namespace RemoteApi
