/*
 * Answers requests on the network bit depth, the redundant cable loops and processor failover.
 * Most functions first refuse when no project is loaded or the platform lacks the feature, then
 * read a committed object and answer from it; changes are made by commands, and a value equal to
 * the stored one succeeds without one. Failover settings, which clients may change, are kept apart
 * from the observed failover state, which they can read but not write. Requesting a failover uses
 * both, and goes through a callback of the running operation instead of a command.
 */
#include "remote_api/endpoints/EndPointHandlers.h"

#include "remote_api/RemoteIoController.h"

#include "remote_api/controller/ValueChecks.h"
#include "remote_api/endpoints/EnumConversions.h"
#include "remote_api/endpoints/HandlerServices.h"
#include "remote_api/endpoints/HandlerTables.h"
#include "remote_api/registry/Enumerations.h"

#include "commands/FailoverCommands.h"
#include "commands/OutputVideoCommands.h"
#include "platform_definitions/PlatformDefinition.h"
#include "zentavo_objects/FailoverNetworkState.h"
#include "zentavo_objects/FailoverProperties.h"
#include "zentavo_objects/PanelNetworkState.h"
#include "zentavo_objects/RedundantLoop.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QCoreApplication>
#include <QStringList>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>

// The output bit depth to the panel network, the state of each redundant cable loop, and the processor failover
// settings (changed through the failover commands, one undo step each) and the state the redundancy manager observes.

namespace RemoteApi {
namespace {

namespace FailoverId {
// Enabled and Role belong to the failover settings, and the rest to the observed state. The four
// mode endpoints are not listed because failoverModeOfEndPoint finds them.
constexpr EndPointId Enabled = 113;
constexpr EndPointId Role = 120;
constexpr EndPointId IsActive = 114;
constexpr EndPointId IsPartnerPresent = 115;
constexpr EndPointId PartnerAbsence = 116;
constexpr EndPointId PartnerName = 117;
constexpr EndPointId PartnerSerial = 118;
constexpr EndPointId PartnerVideoAbsence = 119;
} // namespace FailoverId

constexpr EndPointId cableLoopStateId = 261;

const QString &cableRedundancyFeature()
{
    static const QString name = QStringLiteral("Network loop redundancy");
    return name;
}

// "<state>: <output>-><connected outputs>" per output of the loop in ascending output number (the
// first interface of an output answers for it), joined by ", ".
QString cableLoopText(const PlatformDefinition &platform, quint32 loop, const PanelNetworkState &network)
{
    // The loops are copied entry by entry into the map type that loopPortStates takes.
    const OutputPortMap ports(network.channelLoops.loops.begin(), network.channelLoops.loops.end());
    const auto outputName = [&platform](quint32 output) { return platform.portName(output); };
    std::map<quint32, CableRedundancyError> byOutput;
    // The map both sorts by output and keeps the first entry, since emplace does nothing for a key
    // already present: a second interface of output 2 leaves the first one's state in place.
    for (const auto &[key, entry] : platform.loopPortStates(loop, ports)) {
        // Negative outputs are skipped before the cast, which would turn -1 into 4294967295 and
        // list it as a port.
        if (key.output >= 0)
            byOutput.emplace(quint32(key.output), entry);
    }
    QStringList texts;
    for (const auto &[output, entry] : byOutput) {
        quint8 api = 0;
        // A state that does not convert is named through -1 and not through the api variable,
        // whose initial 0 could pass for a converted value.
        const QString state = toApiRedundantCableLoopState(quint8(entry.state), api)
            ? EnumNames<RedundantCableLoopState>::toString(int(api))
            : EnumNames<RedundantCableLoopState>::toString(-1);
        // A fresh entry is filled with just the connected outputs, again without negative ones,
        // for panelConnectionListText to put into words.
        RedundantLoopEntry connected;
        for (const Panel::Interface &other : entry.connections) {
            if (other.output >= 0)
                connected.outputs.insert(quint32(other.output));
        }
        // The text goes through the translator, so its wording follows the installed language.
        // Giving all three parts to one arg call fills them in a single pass, so a port name
        // containing "%2" is not taken for a placeholder.
        texts << QCoreApplication::translate("RedundantCableLoopState", "%1: %2->%3")
                     .arg(state, outputName(output), panelConnectionListText(connected, outputName));
    }
    // A loop with no usable output gives an empty text, which is still a valid answer.
    return texts.join(QStringLiteral(", "));
}

const QString &processorRedundancyFeature()
{
    static const QString name = QStringLiteral("Processor redundancy");
    return name;
}

TransactionResult networkSingleResult(EndPointId id, const EndPointResult &record)
{
    TransactionResult result;
    // The record is copied because checkHandled takes one it may alter and the argument is const.
    // This gives the single-id handlers the same treatment of unset records as the others.
    EndPointResult checked = record;
    checkHandled(id, checked);
    result.setEndPointResult(id, checked);
    return result;
}

// The truth of a value; none for one that is no boolean.
std::optional<bool> networkBooleanOf(const QVariant &value)
{
    // The test is needed because toBool alone would quietly give false for a value with no boolean
    // form. It looks at the type and not the content, so any text passes and is then read by Qt's
    // rules: "false" and "0" are false, "no" is true.
    if (!value.isValid() || !value.canConvert<bool>())
        return std::nullopt;
    return value.toBool();
}

// None lets the request go on. The settings and the observed state share this check, so both are
// refused in the same order, project first and platform second.
std::optional<TransactionResult> failoverRefusal()
{
    if (!isProjectLoaded())
        return TransactionResult(Code::NoProjectLoaded);
    if (!hasPlatformFeature(PlatformFeature::ProcessorRedundancy))
        return transactionNotSupportedOnPlatform(processorRedundancyFeature());
    return std::nullopt;
}

EndPointResult getFailoverSetting(const FailoverProperties &properties, EndPointId id)
{
    // The mode endpoints are recognised through the table, whose values 0 to 3 are cast straight
    // to FailoverMode; the table and the enumeration must keep the same numbering.
    if (const std::optional<quint8> mode = failoverModeOfEndPoint(id))
        return valueResult(properties.mode(FailoverMode(*mode)));
    if (id == FailoverId::Enabled)
        return valueResult(properties.enabled);
    if (id == FailoverId::Role)
        return valueResult(EnumNames<FailoverRoleId>::toString(toApiFailoverRoleId(properties.role)));
    return EndPointResult();
}

EndPointResult setFailoverSetting(const FailoverProperties &properties, EndPointId id, const QVariant &value)
{
    const std::optional<quint8> mode = failoverModeOfEndPoint(id);
    // The id is tested before the value, so an id that cannot be set is left unhandled even when
    // its value is bad as well. Role is among them: it can be read above but not written here.
    if (!mode && id != FailoverId::Enabled)
        return EndPointResult();
    const std::optional<bool> enabled = networkBooleanOf(value);
    if (!enabled)
        return statusResult(Code::BadParameterType);
    if (mode) {
        // The modes are separate flags, each compared and changed by itself; switching one on does
        // not switch another off.
        if (properties.mode(FailoverMode(*mode)) == *enabled)
            return statusResult(Code::Ok);
        return commandResult(std::make_unique<SetFailoverModeEnabled>(FailoverMode(*mode), *enabled));
    }
    if (properties.enabled == *enabled)
        return statusResult(Code::Ok);
    // A remote client cannot be asked: disabling while a partner is present goes ahead.
    return commandResult(std::make_unique<SetFailoverEnabled>(*enabled, [] { return true; }));
}

// Each case has a fallback for a missing partner, so reading never fails for want of one:
// durations become 0 and texts become empty.
EndPointResult getFailoverState(const FailoverNetworkState &state, EndPointId id)
{
    const std::optional<FailoverNetworkState::Partner> &partner = state.partner;
    switch (id) {
    case FailoverId::IsActive:
        return valueResult(state.active.value_or(false));
    case FailoverId::IsPartnerPresent:
        // Present means known and absent for exactly 0. A partner with an absence of 5 is reported
        // as not present, though its name and serial can still be read.
        return valueResult(partner.has_value() && partner->absenceDuration == 0);
    case FailoverId::PartnerAbsence:
        // A 0 here has two meanings, a partner that is present or no partner at all;
        // IsPartnerPresent tells them apart.
        return valueResult(partner ? partner->absenceDuration : 0u);
    case FailoverId::PartnerVideoAbsence:
        return valueResult(partner ? partner->videoAbsenceDuration : 0u);
    case FailoverId::PartnerName:
        return valueResult(partner ? partner->name : QString());
    case FailoverId::PartnerSerial:
        return valueResult(partner ? partner->serial : QString());
    default:
        return EndPointResult();
    }
}

} // namespace

TransactionResult getNetworkBitDepth(const QVariant & /*key*/, EndPointId id)
{
    if (!isProjectLoaded())
        return TransactionResult(Code::NoProjectLoaded);
    // The project may be loaded and the video properties still not be available, so both are
    // tested and both give the same code.
    const std::shared_ptr<const VideoProperties> video = committedAs<VideoProperties>(videoPropertiesRef);
    if (!video)
        return TransactionResult(Code::NoProjectLoaded);
    return networkSingleResult(id, valueResult(int(video->outputBitDepth)));
}

TransactionResult setNetworkBitDepth(const QVariant & /*key*/, EndPointId id, const QVariant &value)
{
    if (!isProjectLoaded())
        return TransactionResult(Code::NoProjectLoaded);
    // Only a whole 8, 10 or 12 counts: 10.5 or 266 is refused, never cut to a depth.
    const std::optional<double> number = numberOf(value);
    // The comparison is made on the double, before any conversion, and a value that is no number
    // at all gets the same refusal as a wrong depth.
    const bool allowed = number && (*number == 8.0 || *number == 10.0 || *number == 12.0);
    if (!allowed)
        return TransactionResult(Code::BadParameterValue,
                                 QStringLiteral("Passed value not in allowed values: [8, 10, 12]"));
    // The cast is exact, since just 8, 10 and 12 get this far. The depth is checked before the
    // properties are fetched, so a bad value is reported as such even when they are missing.
    const int depth = int(*number);
    const std::shared_ptr<const VideoProperties> video = committedAs<VideoProperties>(videoPropertiesRef);
    if (!video)
        return TransactionResult(Code::NoProjectLoaded);
    if (int(video->outputBitDepth) == depth)
        return networkSingleResult(id, statusResult(Code::Ok));
    return networkSingleResult(id, commandResult(std::make_unique<SetOutputBitDepth>(depth)));
}

TransactionResult getCableRedundancyLoop(const QVariant &key, const EndPointIdSet &ids)
{
    if (!isProjectLoaded())
        return TransactionResult(Code::NoProjectLoaded);
    // Unlike the other committed objects here, a missing network state does not refuse the
    // request; it is replaced by an empty one further down.
    const std::shared_ptr<const PanelNetworkState> stored = committedAs<PanelNetworkState>(panelNetworkStateRef);
    const std::shared_ptr<const PlatformDefinition> platform = currentPlatform();
    if (!platform || !hasPlatformFeature(PlatformFeature::CableRedundancy))
        return transactionNotSupportedOnPlatform(cableRedundancyFeature());
    // A key that is no number converts to 0 and is caught by the lower bound. With four loops on
    // the platform, keys 1 to 4 pass, and 0 and 5 are refused.
    const quint32 loop = key.toUInt();
    if (loop < 1 || loop > platform->redundantLoopCount())
        return TransactionResult(Code::BadParameterValue, QStringLiteral("Loop number out of range for this platform"));
    // A network state not written yet has found no loops.
    const PanelNetworkState network = stored ? *stored : PanelNetworkState();
    return fetchSettings(ids, [&](ZentavoEndPointId id) {
        if (EndPointId(id) != cableLoopStateId)
            return EndPointResult();
        // Clients count loops from 1 and the platform from 0, so key 1 reads loop 0. The range
        // check above keeps the subtraction from wrapping.
        return valueResult(cableLoopText(*platform, loop - 1, network));
    });
}

TransactionResult listCableLoopKeys(QList<QVariant> &keys)
{
    if (!isProjectLoaded())
        return TransactionResult(Code::NoProjectLoaded);
    const std::shared_ptr<const PlatformDefinition> platform = currentPlatform();
    if (!platform || !hasPlatformFeature(PlatformFeature::CableRedundancy))
        return transactionNotSupportedOnPlatform(cableRedundancyFeature());
    // The keys run from 1 up to and including the count, exactly those getCableRedundancyLoop
    // accepts. A platform with no loops gives no keys and still Ok, and a refusal above leaves the
    // caller's list unchanged.
    for (quint32 loop = 1; loop <= platform->redundantLoopCount(); ++loop)
        keys << QVariant(loop);
    return TransactionResult(Code::Ok);
}

TransactionResult getFailoverSettings(const QVariant & /*key*/, const EndPointIdSet &ids)
{
    if (std::optional<TransactionResult> refusal = failoverRefusal())
        return *refusal;
    const std::shared_ptr<const FailoverProperties> properties = committedAs<FailoverProperties>(failoverPropertiesRef);
    if (!properties)
        return TransactionResult(Code::NoProjectLoaded);
    // The lambda borrows the local shared pointer, so it is valid just while this function runs.
    return fetchSettings(
        ids, [&properties](ZentavoEndPointId id) { return getFailoverSetting(*properties, EndPointId(id)); });
}

TransactionResult setFailoverSettings(const QVariant & /*key*/, const EndPointValueMap &values)
{
    if (std::optional<TransactionResult> refusal = failoverRefusal())
        return *refusal;
    const std::shared_ptr<const FailoverProperties> properties = committedAs<FailoverProperties>(failoverPropertiesRef);
    if (!properties)
        return TransactionResult(Code::NoProjectLoaded);
    // The object is fetched once for the whole request, so each entry is compared with the same
    // properties pointer and not with a newly fetched one.
    return applySettings(values, [&properties](ZentavoEndPointId id, const QVariant &value) {
        return setFailoverSetting(*properties, EndPointId(id), value);
    });
}

TransactionResult getFailoverRuntimeState(const QVariant & /*key*/, const EndPointIdSet &ids)
{
    if (std::optional<TransactionResult> refusal = failoverRefusal())
        return *refusal;
    const std::shared_ptr<const FailoverNetworkState> state =
        committedAs<FailoverNetworkState>(failoverNetworkStateRef);
    // With no observed state the request is refused as a whole, instead of being answered with the
    // fallbacks of getFailoverState.
    if (!state)
        return TransactionResult(Code::NoProjectLoaded);
    return fetchSettings(ids, [&state](ZentavoEndPointId id) { return getFailoverState(*state, EndPointId(id)); });
}

TransactionResult getFailoverRequest(const QVariant & /*key*/, EndPointId id)
{
    // Reading needs neither a project nor a partner. It gives a fixed text and starts nothing, so
    // the answer says nothing about whether a failover took place.
    if (!hasPlatformFeature(PlatformFeature::ProcessorRedundancy))
        return transactionNotSupportedOnPlatform(processorRedundancyFeature());
    return networkSingleResult(id, valueResult(QStringLiteral("Failover requested")));
}

// The value is not read: clients send an empty text.
TransactionResult setFailoverRequest(const QVariant & /*key*/, EndPointId /*id*/, const QVariant & /*value*/)
{
    if (!hasPlatformFeature(PlatformFeature::ProcessorRedundancy))
        return transactionNotSupportedOnPlatform(processorRedundancyFeature());
    // Without the settings or the observed state (no project) nothing can be requested.
    const std::shared_ptr<const FailoverProperties> properties = committedAs<FailoverProperties>(failoverPropertiesRef);
    const std::shared_ptr<const FailoverNetworkState> state =
        committedAs<FailoverNetworkState>(failoverNetworkStateRef);
    if (!properties || !state)
        return TransactionResult(Code::NoProjectLoaded);
    // The settings are judged before the partner, so with failover disabled and no partner the
    // client is told about the first.
    if (!properties->enabled)
        return TransactionResult(Code::BadOperation, QStringLiteral("Invalid request, failover is not enabled"));
    // The partner is tested before its absence is read, as the optional may be empty. The
    // condition is the reverse of what IsPartnerPresent reports, so a request gets past this point
    // exactly when that endpoint would read true.
    if (!state->partner || state->partner->absenceDuration != 0)
        return TransactionResult(Code::BadOperation, QStringLiteral("Invalid request, no partner present"));
    const RemoteIoController::RunningOperation *operation = RemoteIoController::running();
    // One branch makes a temporary, so the expression as a whole gives a temporary function
    // object, and binding it to a const reference keeps it alive to the end of the function. With
    // no running operation it is empty.
    const std::function<bool()> &request =
        operation ? operation->controller.services().requestFailover : std::function<bool()>();
    // The empty test must come first, because calling an empty std::function throws. A missing
    // callback and one that returns false give the client the same answer.
    if (!request || !request())
        return TransactionResult(Code::OperationFailed, QStringLiteral("Failover unsuccessful"));
    return TransactionResult(Code::Ok);
}

} // namespace RemoteApi
