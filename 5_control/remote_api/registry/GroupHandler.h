#pragma once
// The handler of one endpoint group: one getter for a set of requested ids and, unless the group
// is read-only, one setter for a map of ids to values. Both take the key bound to the path's
// parameter first (an invalid variant when the path has none).

#include "remote_api/controller/TransactionResult.h"
#include "remote_api/registry/EndPointId.h"

#include <QVariant>

#include <functional>
#include <map>
#include <set>

namespace RemoteApi {

using EndPointIdSet = std::set<EndPointId>;
using EndPointValueMap = std::map<EndPointId, QVariant>;

using GroupGetterFunction = std::function<TransactionResult(const QVariant &key, const EndPointIdSet &ids)>;
using GroupSetterFunction = std::function<TransactionResult(const QVariant &key, const EndPointValueMap &values)>;

struct GroupHandler
{
    quint8 group = 255;
    GroupGetterFunction getter; // never empty
    GroupSetterFunction setter; // empty for a read-only group
};

} // namespace RemoteApi
