#pragma once
// What the endpoint handlers share: the checks that come first (an open project, the running
// model's features and what low latency takes away), the record builders, the ways a change is
// made (an edit command through the application's executor, or a run-time flag in one edit
// transaction without an undo step), the per-endpoint functions a group getter or setter runs
// through fetchSettings and applySettings, the guard that turns an endpoint nobody answered into
// an internal error, the platform outcomes, value formatting by endpoint precision, and the
// numeric conversions of the colour endpoints (gamma as 4.12 fixed point, gains as a percentage
// of a 16-bit level).
//
// No state; the thread of the remote operations.

#include "remote_api/controller/TransactionResult.h"
#include "remote_api/registry/EndPointId.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"
#include "archive/ObjectRef.h"

#include <QString>
#include <QVariant>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

class ArchiveCommand;
class PlatformDefinition;

namespace RemoteApi {

// ---- The checks that come first.

// True when a project is open: the current database exists and has its identifier.
bool isProjectLoaded();
// The definition of the running model, from the application's command executor; empty when there
// is no executor or no platform.
std::shared_ptr<const PlatformDefinition> currentPlatform();
// True when the running model has every bit of the feature (PlatformFeature); false without one.
bool hasPlatformFeature(quint64 feature);
// True when low latency is in effect (enabled or required in the project's video properties) and
// the running model takes the feature away with it.
bool isRestrictedByLowLatency(quint64 feature);

// The committed object at the reference as a T; null when it is absent, of another class, or its
// array or database does not exist.
template<class T> std::shared_ptr<const T> committedAs(const Archive::ObjectRef &ref);

// ---- Records.

// Code 3 and the value in its JSON form.
EndPointResult valueResult(const QVariant &value);
// The code and message, value Null.
EndPointResult statusResult(ResponseCode code, const QString &message = QString());

// ---- Changes.

// Hands the command to the application's executor: code 3 when it was pushed, 12 (no message)
// when it was refused; a refused command is destroyed here.
EndPointResult commandResult(std::unique_ptr<ArchiveCommand> command);
// Code 3 for true, 12 for false: the answer of a factory that runs its command itself.
EndPointResult pushedResult(bool pushed);
// Runs the edit in one edit transaction of the project database, outside the undo history:
// code 3 when it returned true and the transaction committed, 12 otherwise (a database failure
// rolls back and is logged).
EndPointResult stateEditResult(const std::function<bool()> &edit);
// A merge key used by no earlier remote change, so that two remote sets of one value stay two
// undo steps.
quint32 remoteMergeKey();

// ---- Who asked.

// The running remote operation's origin for a log line: its kind of server ("telnet client", "web
// client", "local console", "stacking peer", else "remote client") and, when the server gave one,
// the client's address ("telnet client 192.0.2.7").
QString requesterText();

// ---- Drivers.

using EndPointGetter = std::function<EndPointResult(ZentavoEndPointId id)>;
using EndPointSetter = std::function<EndPointResult(ZentavoEndPointId id, const QVariant &value)>;

// Runs the getter for each id in ascending order. A double of a Float endpoint with a precision
// becomes its formatted text; a record left unset becomes code 11. The own code stays 255.
TransactionResult fetchSettings(const std::set<EndPointId> &ids, const EndPointGetter &getter);
// Runs the setter for each entry in ascending id order; unset records become code 11.
TransactionResult applySettings(const std::map<EndPointId, QVariant> &values, const EndPointSetter &setter);
// An unset record becomes code 11 "Missing endpoint handler for <title>", value Null.
void checkHandled(EndPointId id, EndPointResult &result);
// Equal within the relative tolerance of the setters: the smaller magnitude is at least 1e12 times
// the difference (so 0 equals only 0).
bool nearlyEqual(double a, double b);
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
// The 16-bit level of a gain percentage; none when the percentage is not finite or its level falls
// outside 0..65535 (a level is never wrapped into 16 bits).
std::optional<quint16> percentToGainLevel(float x);
// The 4.12 fixed point of a gamma; none when it is not finite or falls outside 16 bits.
std::optional<quint16> gammaToFixed12(float x);

template<class T> std::shared_ptr<const T> committedAs(const Archive::ObjectRef &ref)
{
    try {
        return Archive::getObject(ref).template shareAs<T>();
    } catch (const Archive::archive_exception &) {
        return nullptr;
    }
}

} // namespace RemoteApi
