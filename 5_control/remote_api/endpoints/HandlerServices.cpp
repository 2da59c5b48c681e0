/*
 * Turns endpoint requests into result records and converts values between their wire form and
 * their stored form. The group drivers walk the requested ids in order, call the supplied function
 * for each one, and pass its record through checkHandled before storing it, so an id nobody
 * answered still gets a record. The channel drivers are wrappers that first look up the colour of
 * the id in a table built once from the endpoint paths. Changes leave through commandResult or
 * stateEditResult, which both reduce the outcome to a success flag for pushedResult. The platform
 * checks read the definition afresh on each call and treat a missing one as having no features and
 * no restrictions.
 */
#include "remote_api/endpoints/HandlerServices.h"

#include "remote_api/RemoteIoController.h"
#include "remote_api/controller/EndPointRegistry.h"
#include "remote_api/controller/OperationInput.h"
#include "remote_api/registry/RegistryTables.h"

#include "commands/ArchiveCommand.h"
#include "commands/CommandExecutor.h"
#include "platform_definitions/PlatformDefinition.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "vortan_core/Log.h"

#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace RemoteApi {
namespace {

void finish(EndPointId id, EndPointResult &record, TransactionResult &result)
{
    // Must run before the record is stored, because it rewrites an unset record in place.
    checkHandled(id, record);
    result.setEndPointResult(id, record);
}

// The colour-specific endpoints, from the path table: the last red/green/blue element of the
// hidden-marker gains, the Spectrel gamut and chromaticities of the inputs and outputs, and the
// star-tracker settings.
std::map<EndPointId, quint8> buildColourTable()
{
    // Each alternative has one capture group around its colour, so a new alternative needs its own
    // group to be picked up by the loop below. The anchors keep longer paths that merely contain
    // such a piece from matching.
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
        // Groups of the alternatives that did not match are empty, so one group at most supplies
        // the colour. For output/network/startracker/green/marker-gain it is the fourth, which
        // stores 1.
        for (int group = 1; group <= pattern.captureCount(); ++group) {
            const QString colour = match.captured(group);
            if (!colour.isEmpty())
                table[id] = colour == QLatin1String("red") ? 0 : colour == QLatin1String("green") ? 1 : 2;
        }
    }
    return table;
}

} // namespace

QString requesterText()
{
    const RemoteIoController::RunningOperation *operation = RemoteIoController::running();
    QString kind;
    // With no operation running the source counts as None and takes the default branch.
    switch (operation ? operation->source : ServerKind::None) {
    case ServerKind::Telnet:
        kind = QStringLiteral("telnet client");
        break;
    case ServerKind::Web:
        kind = QStringLiteral("web client");
        break;
    case ServerKind::LocalConsole:
        kind = QStringLiteral("local console");
        break;
    case ServerKind::Stacking:
        kind = QStringLiteral("stacking peer");
        break;
    default:
        kind = QStringLiteral("remote client");
        break;
    }
    // Percent encoding leaves the punctuation of IPv4, IPv6 and port notation readable, while a
    // space becomes %20 and a line break %0A, so the address stays one word on one log line.
    if (operation && !operation->clientAddress.isEmpty())
        kind += QLatin1Char(' ') + QString::fromLatin1(operation->clientAddress.toPercentEncoding(":.[]"));
    return kind;
}

bool isProjectLoaded()
{
    try {
        return Archive::hasDatabaseUuid(Archive::CURRENT_DATABASE);
    } catch (const Archive::archive_exception &) {
        // A database error counts as no open project, so callers need no handler of their own.
        return false;
    }
}

std::shared_ptr<const PlatformDefinition> currentPlatform()
{
    const CommandExecutor *executor = CommandExecutor::instance();
    return executor ? executor->platformDefinition() : nullptr;
}

bool hasPlatformFeature(quint64 feature)
{
    const std::shared_ptr<const PlatformDefinition> platform = currentPlatform();
    // Every bit of the mask must be present: a mask of 0x6 against features of 0x2 gives false.
    return platform && (platform->features & feature) == feature;
}

bool isRestrictedByLowLatency(quint64 feature)
{
    const std::shared_ptr<const PlatformDefinition> platform = currentPlatform();
    // Unlike hasPlatformFeature, one shared bit is enough here: a mask of 0x6 meets a restriction
    // of 0x2. Testing the platform first also avoids reading the video properties when nothing is
    // restricted.
    if (!platform || (platform->lowLatencyRestrictions & feature) == 0)
        return false;
    const std::shared_ptr<const VideoProperties> video = committedAs<VideoProperties>(videoPropertiesRef);
    return video && (video->lowLatencyEnabled || video->lowLatencyRequired);
}

EndPointResult valueResult(const QVariant &value)
{
    return EndPointResult{Code::Ok, QString(), QJsonValue::fromVariant(value)};
}

EndPointResult statusResult(ResponseCode code, const QString &message)
{
    return EndPointResult{code, message, QJsonValue()};
}

EndPointResult commandResult(std::unique_ptr<ArchiveCommand> command)
{
    // The pointer is passed as an lvalue, so a command that executeCommand leaves in it is
    // destroyed with this function's parameter.
    return pushedResult(executeCommand(command));
}

EndPointResult pushedResult(bool pushed)
{
    return statusResult(pushed ? Code::Ok : Code::OperationFailed);
}

EndPointResult stateEditResult(const std::function<bool()> &edit)
{
    // The caller gets the same failure code whether the edit returned false or the database threw;
    // the error text goes only to the log.
    const bool committed = Archive::runEditTransaction(edit, [](const Archive::archive_exception &error) {
        logMessage(LogPriorities::Warning, "Remote control: a state change failed: %s", error.what());
    });
    return pushedResult(committed);
}

quint32 remoteMergeKey()
{
    // Counted down from below the executor's "no key" value, far from the small sequence numbers
    // the interface's drags use.
    static std::atomic<quint32> next{0xFFFFFFFEu};
    // fetch_sub returns the value before the subtraction, so the first key is 0xFFFFFFFE and the
    // second 0xFFFFFFFD. Being atomic, it gives concurrent callers different keys.
    return next.fetch_sub(1);
}

TransactionResult fetchSettings(const std::set<EndPointId> &ids, const EndPointGetter &getter)
{
    TransactionResult result;
    for (const EndPointId id : ids) {
        EndPointResult record = getter(toZentavoEndPointId(id));
        const EndPointDescriptor *descriptor = findEndPoint(id);
        // isDouble is true for any JSON number, so whole numbers on a Float endpoint are formatted
        // too and reach the client as strings. A precision of -1 leaves the number as it is.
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
        // A failed entry does not stop the loop or undo earlier ones; each entry is applied and
        // reported separately.
        EndPointResult record = setter(toZentavoEndPointId(id), value);
        finish(id, record, result);
    }
    return result;
}

TransactionResult fetchChannelSettings(const std::set<EndPointId> &ids, const ChannelGetter &getter)
{
    // Capturing the getter by reference is sound because fetchSettings finishes all its calls
    // before it returns. The empty record for an id without a colour is left for checkHandled to
    // turn into the error.
    return fetchSettings(ids, [&getter](ZentavoEndPointId id) {
        const quint8 channel = colourOfEndPoint(id);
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
    if (result.code != Code::Unset)
        return;
    const EndPointDescriptor *descriptor = findEndPoint(id);
    result.code = Code::InternalError;
    result.message = QStringLiteral("Missing endpoint handler for ") +
        (descriptor ? descriptor->title : QStringLiteral("endpoint %1").arg(id));
    // Drops any value the handler filled in without setting a code, so an error never carries
    // data.
    result.value = QJsonValue();
}

bool nearlyEqual(double a, double b)
{
    // Written as a product rather than a quotient, so two zeros compare equal without dividing by
    // zero. 1.0 and 1.0 + 1e-13 are equal (1 >= about 0.1), while 100 and 100.0001 are not. A NaN
    // on either side gives false.
    return std::min(std::fabs(a), std::fabs(b)) >= 1e12 * std::fabs(a - b);
}

QString formatWithPrecision(const EndPointId &id, const double &v)
{
    const EndPointDescriptor *descriptor = findEndPoint(id);
    // An unknown endpoint or a negative precision rounds to whole numbers.
    const int precision = std::clamp(descriptor ? int(descriptor->precision) : 0, 0, 10);
    const double factor = std::pow(10.0, precision);
    // With precision 2, 1.23456 becomes 1.23. The six significant digits also limit large values:
    // 123456.78 prints as 123457, and from a million up the text switches to exponent form.
    return QString::number(std::round(v * factor) / factor, 'g', 6);
}

EndPointResult notSupportedOnPlatform(const QString &feature)
{
    return EndPointResult{Code::NotSupported, feature + QStringLiteral(" not supported on this platform"),
                          QJsonValue()};
}

// Same wording as notSupportedOnPlatform, but the outcome belongs to the whole transaction instead
// of one endpoint's record.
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
    // Only the keys matter, not the values; ids must point to at least n elements, and n of 0
    // gives false.
    return std::any_of(ids, ids + n, [&values](ZentavoEndPointId id) { return values.count(EndPointId(id)) != 0; });
}

quint8 colourOfEndPoint(ZentavoEndPointId id)
{
    // Built on the first call and kept for the life of the process, so paths are matched against
    // the pattern only once.
    static const std::map<EndPointId, quint8> table = buildColourTable();
    const auto found = table.find(EndPointId(id));
    return found == table.end() ? NoColourChannel : found->second;
}

// Out-of-range values wrap here, whereas gammaToFixed12 refuses them: 1.5 gives 6144, 16.0 gives 0
// and -1.0 gives 61440.
ResponseCode fixed12FromVariant(const QVariant &v, quint16 &out)
{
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
    const double level = double(float(n));
    // The scaled level counts twentieths of a percent, and adding 0.5 before floor rounds to the
    // nearest one. 65535 / 131.07 * 4 is 2000, which gives 100 percent.
    return float(std::floor(level / 131.07 * 4.0 + 0.5) / 20.0);
}

qint64 percentToLevel(float x)
{
    const double twentieths = double(x * 20.0f);
    // Rounds to the same 0.05 steps as levelToPercent, then truncates the level. 50 percent gives
    // 32767.5, stored as 32767, which levelToPercent reads back as 50.
    return qint64(std::floor(twentieths + 0.5) / 20.0 * 655.35);
}

std::optional<quint16> percentToGainLevel(float x)
{
    // Far outside the range already; keeps the level's arithmetic inside 64 bits.
    if (!std::isfinite(x) || std::fabs(x) > 1.0e6f)
        return std::nullopt;
    const qint64 level = percentToLevel(x);
    // Tested after rounding, so -0.02 is accepted as level 0, while -0.05 gives -32 and is
    // refused, as is 100.05, which gives 65567.
    if (level < 0 || level > 0xFFFF)
        return std::nullopt;
    return quint16(level);
}

std::optional<quint16> gammaToFixed12(float x)
{
    const float scaled = x * 4096.0f;
    // Checking the scaled value also catches a finite input whose product overflows to infinity.
    // 2.2 becomes 9011, and 16.0 scales to exactly 65536 and is refused.
    if (!std::isfinite(scaled) || scaled < 0.0f || scaled >= 65536.0f)
        return std::nullopt;
    return quint16(scaled);
}

} // namespace RemoteApi
