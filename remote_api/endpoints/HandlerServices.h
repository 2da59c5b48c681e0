#pragma once
// What the endpoint handlers share: the per-endpoint functions a group getter or setter runs
// through fetchSettings and applySettings, the guard that turns an endpoint nobody answered into
// an internal error, the platform outcomes, value formatting by endpoint precision, and the
// numeric conversions of the colour endpoints (gamma as 4.12 fixed point, gains as a percentage
// of a 16-bit level).
//
// No state; the thread of the remote operations.

#include "remote_api/controller/TransactionResult.h"
#include "remote_api/registry/EndPointId.h"

#include <QString>
#include <QVariant>

#include <cstddef>
#include <functional>
#include <map>
#include <set>

namespace RemoteApi {

using EndPointGetter = std::function<EndPointResult(ZentavoEndPointId id)>;
using EndPointSetter = std::function<EndPointResult(ZentavoEndPointId id, const QVariant &value)>;

// Runs the getter for each id in ascending order. A double of a Float endpoint with a precision
// becomes its formatted text; a record left unset becomes code 11. The own code stays 255.
TransactionResult fetchSettings(const std::set<EndPointId> &ids, const EndPointGetter &getter);
// Runs the setter for each entry in ascending id order; unset records become code 11.
TransactionResult applySettings(const std::map<EndPointId, QVariant> &values, const EndPointSetter &setter);
// An unset record becomes code 11 "Missing endpoint handler for <title>", value Null.
void checkHandled(EndPointId id, EndPointResult &result);
// v rounded at the endpoint's precision (held to 0..10), printed with six significant digits.
QString formatWithPrecision(const EndPointId &id, const double &v);

EndPointResult notSupportedOnPlatform(const QString &feature);
TransactionResult transactionNotSupportedOnPlatform(const QString &feature);
TransactionResult outOfRangeForPlatform(const QString &subject);

bool containsAnyOf(const std::map<EndPointId, QVariant> &values, const ZentavoEndPointId *ids, std::size_t n);

// The channel a colour-specific endpoint addresses (0 red, 1 green, 2 blue); NoColourChannel for
// every other endpoint.
constexpr quint8 NoColourChannel = 6;
quint8 colourOfEndPoint(ZentavoEndPointId id);
// True when the channel can index a red, green and blue array.
constexpr bool isColourChannel(quint8 channel)
{
    return channel < 3;
}

// The drivers for per-endpoint functions that index red, green and blue arrays by the endpoint's
// channel: an id whose channel is not one of the three is never handed to the function and
// reads code 11 "Missing endpoint handler for <title>".
using ChannelGetter = std::function<EndPointResult(ZentavoEndPointId id, quint8 channel)>;
using ChannelSetter = std::function<EndPointResult(ZentavoEndPointId id, quint8 channel, const QVariant &value)>;
TransactionResult fetchChannelSettings(const std::set<EndPointId> &ids, const ChannelGetter &getter);
TransactionResult applyChannelSettings(const std::map<EndPointId, QVariant> &values, const ChannelSetter &setter);

// 9 when v is no number (out unchanged), else 3 with v * 4096 truncated, low 16 bits.
ResponseCode fixed12FromVariant(const QVariant &v, quint16 &out);
float fixed12ToFloat(quint16 n);
// A 16-bit level as a percentage, to the nearest 0.05.
float levelToPercent(quint32 n);
qint64 percentToLevel(float x);

} // namespace RemoteApi
