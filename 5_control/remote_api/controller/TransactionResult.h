#pragma once
// The outcome of an endpoint handler or of a whole operation: its own code and messages, and one
// record per endpoint in ascending id. A value type; copies share nothing.
//
// Value code: used on the thread that runs remote operations.

#include "remote_api/controller/EndPointResult.h"
#include "remote_api/registry/EndPointId.h"

#include <QStringList>

#include <map>

namespace RemoteApi {

class TransactionResult
{
public:
    TransactionResult() = default;
    explicit TransactionResult(ResponseCode ownCode, const QString &message = QString());

    // The own code when set; otherwise the highest code of the records in ascending id, where an
    // unset running code takes the next record's code whatever it is; 255 without records.
    ResponseCode effectiveCode() const;
    // Creates or replaces the record of the id.
    void setEndPointResult(EndPointId id, const EndPointResult &result);
    // Combines another result into this one by the weight of both effective codes.
    void merge(const TransactionResult &other);
    // The own messages, then every non-empty record message in ascending id.
    QStringList allMessages() const;

    ResponseCode code = Code::Unset;
    QStringList messages;
    std::map<EndPointId, EndPointResult> results;
};

} // namespace RemoteApi
