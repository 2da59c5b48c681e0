/*
 * Supplies the answers that hardware models share: neutral defaults for a platform without trunks
 * or loops, which a model overrides where it differs, and fixed rules built on top of them. The
 * fixed rules ask the virtual methods, so overriding loopOfPort, loopState, genlockSources or
 * canvasCapacityPresets also changes the loop reports, the genlock check and the preset check. The
 * feature word steers rotation and canvas capacity. Loop state flows from a port's record through
 * loopState into one state per loop or a map of ports.
 */
#include "platform_definitions/PlatformDefinition.h"

#include "zentavo_objects/PanelNetworkState.h"
#include "zentavo_objects/RedundantLoop.h"
#include "zentavo_objects/TestPatternType.h"

#include <QCoreApplication>

#include <cmath>

PlatformDefinition::~PlatformDefinition() = default;

std::optional<OutputPortKind> PlatformDefinition::portKind(const OutputPortKey &key) const
{
    return portKind(quint32(key.output));
}

std::optional<OutputPortKind> PlatformDefinition::portKind(quint32 port) const
{
    if (port < outputCount())
        return OutputPortKind::DirectOutput;
    return std::nullopt;
}

quint32 PlatformDefinition::trunkCount() const
{
    return 1;
}

quint32 PlatformDefinition::outputsPerTrunk() const
{
    return outputCount();
}

bool PlatformDefinition::hasTrunks() const
{
    return false;
}

bool PlatformDefinition::isTrunkPort(quint32) const
{
    return false;
}

std::optional<std::vector<quint32>> PlatformDefinition::trunkPorts(OutputPortKind kind, quint32) const
{
    if (kind == OutputPortKind::DirectOutput)
        return ports();
    return std::nullopt;
}

quint32 PlatformDefinition::trunkOfPort(quint32) const
{
    return 0;
}

QString PlatformDefinition::portName(quint32 port) const
{
    // Widened before adding, so the highest 32-bit port number does not wrap to 0.
    return QString::number(quint64(port) + 1);
}

QString PlatformDefinition::trunkName(quint32) const
{
    return QString(QLatin1String(""));
}

quint32 PlatformDefinition::redundantLoopCount() const
{
    return 0;
}

quint32 PlatformDefinition::loopOfTrunk(quint32 trunk) const
{
    return trunk;
}

quint32 PlatformDefinition::loopOfPort(quint32 port) const
{
    return port;
}

QString PlatformDefinition::loopName(quint32 port) const
{
    // Clearing the lowest bit gives both ports of a pair the same name: ports 4 and 5 both yield
    // first = 4 and "5&6".
    const quint64 first = port & ~1u;
    return QString::number(first + 1) + QLatin1Char('&') + QString::number(first + 2);
}

quint32 PlatformDefinition::primaryPort(quint32 port, quint32) const
{
    return port;
}

quint32 PlatformDefinition::primaryTrunk(quint32 trunk, quint32) const
{
    return trunk;
}

quint32 PlatformDefinition::secondaryPort(quint32 port) const
{
    return port;
}

quint32 PlatformDefinition::secondaryTrunk(quint32 trunk) const
{
    return trunk;
}

CableLoopState PlatformDefinition::loopState(const OutputPortKey &key, const PanelNetworkState &network) const
{
    // Fetches the record and hands over to the virtual overload that judges it, so a model that
    // overrides only that one changes this answer as well.
    return loopState(key, network.portInfo(key));
}

std::vector<CanvasCapacityPreset> PlatformDefinition::canvasCapacityPresets() const
{
    return {CanvasCapacityPreset{defaultCanvasCapacity(), QString()}};
}

bool PlatformDefinition::isCanvasCapacityAllowed(const CanvasCapacity &capacity) const
{
    // A preset of up to 60 Hz without ultra low latency needs no feature bit. A rate that is not a
    // number fails this comparison and falls through to the stricter test below.
    if (!capacity.ultraLowLatency && capacity.frameRate.actualRate() <= 60.0)
        return isCanvasCapacityPreset(capacity);
    return (features & PlatformFeature::UltraLowLatency) && isCanvasCapacityPreset(capacity);
}

void PlatformDefinition::clampCanvasCapacity(CanvasCapacity &) const { }

quint32 PlatformDefinition::defaultTestPattern() const
{
    return quint32(TestPatternType::SmpteBars);
}

QString PlatformDefinition::message(PlatformMessage) const
{
    return QString();
}

std::vector<quint32> PlatformDefinition::ports() const
{
    const quint32 count = outputCount();
    std::vector<quint32> all;
    all.reserve(count);
    for (quint32 port = 0; port < count; port++)
        all.push_back(port);
    return all;
}

CableLoopState PlatformDefinition::loopState(const OutputPortKey &, const OutputPortInfo &) const
{
    return CableLoopState::NoLoopFound;
}

quint32 PlatformDefinition::rotationSupport() const
{
    // FreeRotation is tested first because it outranks Rotation90 when both bits are set.
    if (features & PlatformFeature::FreeRotation)
        return 2;
    return (features & PlatformFeature::Rotation90) ? 1 : 0;
}

bool PlatformDefinition::isRotationSupported(double degrees) const
{
    if (degrees == 0.0)
        return true;
    if (features & PlatformFeature::FreeRotation)
        return true;
    if (!(features & PlatformFeature::Rotation90))
        return false;
    // Only the whole-number part counts; an angle beyond any integer (or NaN) is no multiple.
    const double whole = std::trunc(std::fabs(degrees));
    // With Rotation90, 450.7 is cut to 450 and accepted, while 89.9 becomes 89 and is refused. The
    // sign plays no part, so -90 passes too.
    return std::isfinite(whole) && std::fmod(whole, 90.0) == 0.0;
}

bool PlatformDefinition::isPrimaryPort(quint32 port, quint32 enabledLoops) const
{
    return primaryPort(port, enabledLoops) == port;
}

bool PlatformDefinition::isPrimaryTrunk(quint32 trunk, quint32 enabledLoops) const
{
    return primaryTrunk(trunk, enabledLoops) == trunk;
}

bool PlatformDefinition::isGenlockSourceSupported(const VideoInputKey &key) const
{
    // Internal is accepted before the list is searched, because genlockSources names only the
    // sources besides it.
    if (key == VideoInputKey{VideoInputKey::Internal, VideoInputKey::InternalSource})
        return true;
    for (const VideoInputKey &source : genlockSources()) {
        if (source == key)
            return true;
    }
    return false;
}

bool PlatformDefinition::isCanvasCapacityPreset(const CanvasCapacity &capacity) const
{
    for (const CanvasCapacityPreset &preset : canvasCapacityPresets()) {
        if (preset.capacity == capacity)
            return true;
    }
    return false;
}

LoopCableRedundancyState PlatformDefinition::redundantLoopState(quint32 loop, const OutputPortMap &ports) const
{
    LoopCableRedundancyState state;
    for (const auto &[key, info] : ports) {
        if (loopOfPort(quint32(key.output)) != loop)
            continue;
        const CableLoopState portState = loopState(key, info);
        // The first port of the loop sets the state and each later one must match it. Two ports
        // with LoopFound give LoopFound; LoopFound followed by NoLoopFound ends the search with an
        // empty result.
        if (!state)
            state = portState;
        else if (*state != portState)
            return std::nullopt;
    }
    // An empty result is kept for disagreement, so a loop with no ports in the map reports
    // NoLoopFound instead.
    return state ? state : CableLoopState::NoLoopFound;
}

CableRedundancyErrors PlatformDefinition::redundancyErrors(quint32 enabledLoops, const OutputPortMap &ports) const
{
    CableRedundancyErrors errors;
    for (const auto &[key, info] : ports) {
        const quint32 loop = loopOfPort(quint32(key.output));
        const bool enabled = (enabledLoops >> (loop % 32)) & 1;
        const CableLoopState state = loopState(key, info);
        // An enabled loop is in order only with LoopFound, a disabled one only with NoLoopFound.
        // IncorrectLoopFound and OneToManyError are therefore reported whether the loop is enabled
        // or not.
        if (enabled ? state == CableLoopState::LoopFound : state == CableLoopState::NoLoopFound)
            continue;
        // The connections are stored with the state, so the entry stays complete after the port
        // map changes.
        errors.emplace(key, CableRedundancyError{info, state});
    }
    return errors;
}

CableRedundancyErrors PlatformDefinition::loopPortStates(quint32 loop, const OutputPortMap &ports) const
{
    CableRedundancyErrors states;
    for (const auto &[key, info] : ports) {
        // Unlike redundancyErrors, this keeps ports whose state is in order too.
        if (loopOfPort(quint32(key.output)) == loop)
            states.emplace(key, CableRedundancyError{info, loopState(key, info)});
    }
    return states;
}

quint32 PlatformDefinition::pairedPrimaryPort(quint32 port, quint32 enabledLoops)
{
    // Port 5 belongs to loop 2: with enabledLoops = 4 that bit is set and port 4 stands for it,
    // with enabledLoops = 0 port 5 stands for itself. An even port gets itself either way.
    return isLoopEnabled(port / 2, enabledLoops) ? 2 * (port / 2) : port;
}

CableLoopState pairLoopState(const OutputPortKey &key, const OutputPortInfo &info)
{
    // The object model's classification of a loop is the same rule; its states are numbered alike.
    switch (classifyRedundantLoop(key, info)) {
    // The two enumerations name the outcomes differently: a loop without redundancy means the
    // chain does return on its partner port, so it counts as found.
    case RedundantLoopState::LoopWithoutRedundancy:
        return CableLoopState::LoopFound;
    case RedundantLoopState::NoLoopWithRedundancy:
        return CableLoopState::NoLoopFound;
    case RedundantLoopState::IncorrectLoop:
        return CableLoopState::IncorrectLoopFound;
    case RedundantLoopState::OneToMany:
        return CableLoopState::OneToManyError;
    }
    // Reached only by a value that no case names; it is treated as a wiring fault rather than as a
    // good loop.
    return CableLoopState::IncorrectLoopFound;
}

void registerPlatformDefinitionMetaTypes()
{
    qRegisterMetaType<LoopCableRedundancyState>("LoopCableRedundancyState");
}

QString canvasCapacityPresetText(const CanvasCapacityPreset &preset)
{
    const QSize size = preset.capacity.resolution;
    QString resolution = QString::number(size.width()) + QLatin1String(" x ") + QString::number(size.height());
    QString text =
        preset.name.isEmpty() ? resolution : preset.name + QLatin1String(" (") + resolution + QLatin1Char(')');
    // The rate is inserted after translation, so a translated text can place %1 where its grammar
    // needs it. The literal is the lookup key; rewording it loses existing translations.
    return text + QLatin1Char(' ') +
        QCoreApplication::translate("QObject", "up to %1").arg(preset.capacity.frameRate.toString());
}
