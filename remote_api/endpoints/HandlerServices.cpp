/*
 * Runs a caller's function for each endpoint id and gathers the records into one transaction
 * result. Every record passes the same guard on its way in, which turns an unset code into an
 * internal error. The channel drivers wrap the plain ones: they look up the colour first and
 * answer an unset record when there is none, leaving the error text to that guard. The lookup uses
 * a table derived from the endpoint paths; the remaining functions convert numbers and word
 * platform refusals.
 */
#include "remote_api/endpoints/HandlerServices.h"

#include "remote_api/controller/EndPointRegistry.h"
#include "remote_api/registry/RegistryTables.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace RemoteApi {
namespace {

void finish(EndPointId id, EndPointResult &record, TransactionResult &result)
{
    checkHandled(id, record);
    result.setEndPointResult(id, record);
}

// The colour-specific endpoints, from the path table: the last red/green/blue element of the
// hidden-marker gains, the Spectrel gamut and chromaticities of the inputs and outputs, and the
// star-tracker settings.
std::map<EndPointId, quint8> buildColourTable()
{
    // Each alternative captures the colour and nothing else; the other groups are non-capturing. A
    // new alternative must keep to this, since the loop below takes any captured text for a
    // colour.
    static const QRegularExpression pattern(
        QStringLiteral("^(?:output/network/hidden-markers/custom/marker-gain/(red|green|blue)"
                       "|input/ports/(?:dvi|hdmi|sdi)/\\{[a-z-]+\\}/spectrel/(red|green|blue)/(?:gamut|x|y)"
                       "|output/spectrel/\\{[a-z-]+\\}/(red|green|blue)/(?:mode|x|y)"
                       "|output/network/startracker/(red|green|blue)/"
                       "(?:enabled|distance-to-tracker|marker-size-scaler|marker-gain|star-map-seed)"
                       "|output/network/hidden-markers/startracker/(red|green|blue)/"
                       "(?:enabled|distance-to-tracker|marker-size-scaler|marker-gain|marker-seed))$"));
    std::map<EndPointId, quint8> table;
    for (const auto &[path, id] : endPointPaths()) {
        const QRegularExpressionMatch match = pattern.match(path);
        if (!match.hasMatch())
            continue;
        // Group 0 is the whole match, so counting starts at 1. Groups of alternatives that did not
        // match are empty: "output/network/startracker/green/enabled" fills only the fourth, and
        // its id gets 1.
        for (int group = 1; group <= pattern.captureCount(); ++group) {
            const QString colour = match.captured(group);
            if (!colour.isEmpty())
                table[id] = colour == QLatin1String("red") ? 0 : colour == QLatin1String("green") ? 1 : 2;
        }
    }
    return table;
}

} // namespace

TransactionResult fetchSettings(const std::set<EndPointId> &ids, const EndPointGetter &getter)
{
    TransactionResult result;
    for (const EndPointId id : ids) {
        EndPointResult record = getter(toZentavoEndPointId(id));
        const EndPointDescriptor *descriptor = findEndPoint(id);
        // A precision of -1 leaves the number as a JSON double. Records without a double, such as
        // refusals with a null value, pass unchanged.
        if (record.value.isDouble() && descriptor && descriptor->type == Type::Float && descriptor->precision != -1)
            record.value = formatWithPrecision(id, record.value.toDouble());
        finish(id, record, result);
    }
    return result;
}

TransactionResult applySettings(const std::map<EndPointId, QVariant> &values, const EndPointSetter &setter)
{
    TransactionResult result;
    for (const auto &[id, value] : values) {
        EndPointResult record = setter(toZentavoEndPointId(id), value);
        finish(id, record, result);
    }
    return result;
}

TransactionResult fetchChannelSettings(const std::set<EndPointId> &ids, const ChannelGetter &getter)
{
    return fetchSettings(ids, [&getter](ZentavoEndPointId id) {
        const quint8 channel = colourOfEndPoint(id);
        // The default record is unset, so the guard in fetchSettings names the endpoint in its
        // error.
        return isColourChannel(channel) ? getter(id, channel) : EndPointResult();
    });
}

TransactionResult applyChannelSettings(const std::map<EndPointId, QVariant> &values, const ChannelSetter &setter)
{
    return applySettings(values, [&setter](ZentavoEndPointId id, const QVariant &value) {
        const quint8 channel = colourOfEndPoint(id);
        return isColourChannel(channel) ? setter(id, channel, value) : EndPointResult();
    });
}

void checkHandled(EndPointId id, EndPointResult &result)
{
    // A code the handler did set, refusals included, is left as it is.
    if (result.code != Code::Unset)
        return;
    const EndPointDescriptor *descriptor = findEndPoint(id);
    result.code = Code::InternalError;
    result.message = QStringLiteral("Missing endpoint handler for ") +
        (descriptor ? descriptor->title : QStringLiteral("endpoint %1").arg(id));
    result.value = QJsonValue();
}

QString formatWithPrecision(const EndPointId &id, const double &v)
{
    const EndPointDescriptor *descriptor = findEndPoint(id);
    // An unknown endpoint and a precision of -1 both round to whole numbers.
    const int precision = std::clamp(descriptor ? int(descriptor->precision) : 0, 0, 10);
    const double factor = std::pow(10.0, precision);
    // At precision 2, 1.2345 becomes 123.45, then 123, then "1.23". The six digits limit the text
    // further: 1234.567 at precision 3 prints as "1234.57".
    return QString::number(std::round(v * factor) / factor, 'g', 6);
}

EndPointResult notSupportedOnPlatform(const QString &feature)
{
    return EndPointResult{Code::NotSupported, feature + QStringLiteral(" not supported on this platform"),
                          QJsonValue()};
}

TransactionResult transactionNotSupportedOnPlatform(const QString &feature)
{
    return TransactionResult(Code::NotSupported, feature + QStringLiteral(" not supported on this platform"));
}

TransactionResult outOfRangeForPlatform(const QString &subject)
{
    return TransactionResult(Code::BadParameterValue, subject + QStringLiteral(" out of range for this platform"));
}

bool containsAnyOf(const std::map<EndPointId, QVariant> &values, const ZentavoEndPointId *ids, std::size_t n)
{
    return std::any_of(ids, ids + n, [&values](ZentavoEndPointId id) { return values.count(EndPointId(id)) != 0; });
}

quint8 colourOfEndPoint(ZentavoEndPointId id)
{
    // Built on the first call and kept, so later lookups do not match the paths again.
    static const std::map<EndPointId, quint8> table = buildColourTable();
    const auto found = table.find(EndPointId(id));
    return found == table.end() ? NoColourChannel : found->second;
}

ResponseCode fixed12FromVariant(const QVariant &v, quint16 &out)
{
    // 2.2 gives 9011.2 and is stored as 9011. Only the low 16 bits are kept, so 16 gives 65536 and
    // is stored as 0; a caller that must refuse such values has to check the range itself.
    bool ok = false;
    const float value = v.toFloat(&ok);
    if (!ok)
        return Code::BadParameterType;
    // Held inside 32 bits so that no value converts outside the integer's range.
    out = quint16(qint32(std::clamp(value * 4096.0f, -2147483648.0f, 2147483520.0f)));
    return Code::Ok;
}

float fixed12ToFloat(quint16 n)
{
    return float(n) / 4096.0f;
}

float levelToPercent(quint32 n)
{
    // Counts twentieths of a percent and rounds them: 32768 gives about 1000.02, so 1000, so 50
    // percent.
    const double level = double(float(n));
    return float(std::floor(level / 131.07 * 4.0 + 0.5) / 20.0);
}

qint64 percentToLevel(float x)
{
    // Rounds to a twentieth first, then cuts the level off: 50 gives 32767.5 and so 32767, which
    // levelToPercent reads as 50 again. The result is not held to 16 bits, as 101 gives 66190.
    const double twentieths = double(x * 20.0f);
    return qint64(std::floor(twentieths + 0.5) / 20.0 * 655.35);
}

} // namespace RemoteApi
