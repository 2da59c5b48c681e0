/*
 * Holds and combines the outcomes of endpoint handlers. effectiveCode reduces the own code and the
 * records to one number, and merge compares these numbers of both sides to decide whether to
 * ignore the other result, take it over whole or join the two.
 */
#include "remote_api/controller/TransactionResult.h"

namespace RemoteApi {

TransactionResult::TransactionResult(ResponseCode ownCode, const QString &message) : code(ownCode)
{
    if (!message.isEmpty())
        messages << message;
}

ResponseCode TransactionResult::effectiveCode() const
{
    if (code != Code::Unset)
        return code;
    if (results.empty())
        return Code::Unset;
    auto record = results.begin();
    ResponseCode running = record->second.code;
    for (++record; record != results.end(); ++record) {
        // 255 outweighs every code, so an endpoint that nobody answered is never hidden by its
        // neighbours' success; an unset running code gives way to whatever follows.
        if (running == Code::Unset || record->second.code > running)
            running = record->second.code;
    }
    return running;
}

void TransactionResult::setEndPointResult(EndPointId id, const EndPointResult &result)
{
    results[id] = result;
}

void TransactionResult::merge(const TransactionResult &other)
{
    const ResponseCode own = effectiveCode();
    const ResponseCode theirs = other.effectiveCode();
    if (theirs == Code::Unset)
        return;
    if (own == Code::Unset) {
        *this = other;
        return;
    }
    // This test precedes the one of the own code, so of two weak results the first stays: 2 merged
    // with 0 remains 2. The other's messages and records are dropped with it.
    if (isWeakCode(theirs))
        return;
    if (isWeakCode(own)) {
        *this = other;
        return;
    }
    // Merging 5 into 3 sets the own code to 5, which from then on takes precedence over the
    // records.
    if (own < theirs)
        code = theirs;
    messages << other.messages;
    // emplace leaves an existing record alone, so for an id present on both sides this result's
    // record stays, unlike in setEndPointResult.
    for (const auto &[id, record] : other.results)
        results.emplace(id, record);
}

QStringList TransactionResult::allMessages() const
{
    QStringList all = messages;
    for (const auto &entry : results) {
        if (!entry.second.message.isEmpty())
            all << entry.second.message;
    }
    return all;
}

} // namespace RemoteApi
