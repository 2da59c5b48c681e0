#pragma once
// What one hardware model of the processing unit can do: how its panel-network outputs are
// organised (trunks, port kinds and names, cable-redundancy loops and how a discovered loop is
// judged), which video inputs and genlock sources it has, which frame rates, delays, stored frames
// and canvas capacities it allows, and which optional features it has (a 64-bit feature word) and
// which of them low-latency mode takes away (lowLatencyRestrictions, a subset of features).
//
// Each model has one concrete class; nothing else compares model numbers. A definition is made by
// its platform configuration, complete when its constructor returns and never changed afterwards,
// so every operation may be called from any thread without a lock. Nothing fails: questions about
// what the platform does not have get neutral answers (no kind, no port list, NoLoopFound, a null
// message). Port, trunk and loop numbers, masks and counts are unsigned 32-bit; enabledLoops has
// bit n set when loop n is switched on.

#include "zentavo_objects/CanvasCapacity.h"
#include "zentavo_objects/OutputPortKey.h"
#include "zentavo_objects/VideoInputKey.h"

#include <QMetaType>
#include <QString>
#include <QtGlobal>

#include <map>
#include <optional>
#include <vector>

class CanvasProperties;
class PanelNetworkState;

// The bits of PlatformDefinition::features and lowLatencyRestrictions. Bits 5, 9-13, 15, 17, 30
// and 40 are set in some models without a name here; they are stored as the models give them.
namespace PlatformFeature {
constexpr quint64 LowLatency = 0x1;
constexpr quint64 ViewportEditing = 0x2;
constexpr quint64 SourceScaling = 0x4;
constexpr quint64 PresetFadeTime = 0x8;
constexpr quint64 CrossFade = 0x10;
constexpr quint64 CanvasBackground = 0x40;
constexpr quint64 Rotation90 = 0x80;
constexpr quint64 FreeRotation = 0x100;
// The live-control sources the model offers: DMX input, Art-Net, sACN.
constexpr quint64 DmxLiveControl = 0x200;
constexpr quint64 ArtNetLiveControl = 0x400;
constexpr quint64 SacnLiveControl = 0x800;
constexpr quint64 FrameCapture = 0x4000;
constexpr quint64 InterlacedSources = 0x10000;
constexpr quint64 ColourCorrect = 0x40000;
constexpr quint64 ColourCurves = 0x80000;
constexpr quint64 Genlock = 0x100000;
constexpr quint64 CableRedundancy = 0x200000;
constexpr quint64 SubFixtures = 0x400000;
constexpr quint64 ProcessorRedundancy = 0x800000;
constexpr quint64 UltraLowLatency = 0x2000000;
constexpr quint64 FrameRateControl = 0x4000000;
constexpr quint64 Hdr = 0x8000000;
constexpr quint64 SpectrelSupport = 0x10000000;
constexpr quint64 FadeToBlackout = 0x20000000;
constexpr quint64 FrameRemapping = 0x80000000;
constexpr quint64 QuentSupport = 0x100000000;
constexpr quint64 Lut3d = 0x200000000;
constexpr quint64 CustomTestPatterns = 0x400000000;
constexpr quint64 ScrollingColourBars = 0x1000000000;
constexpr quint64 InterpolationMode = 0x2000000000;
constexpr quint64 FrameAlpha = 0x4000000000;
constexpr quint64 FrameScaling = 0x8000000000;
} // namespace PlatformFeature

// Value 5 belongs to no model. PC (4) has no platform definition of its own; the tables keyed by
// the model id keep its entries.
enum class PlatformType : quint32 { Casko = 0, Dunlo = 1, Ferro = 2, Varro = 3, PC = 4, Orlen = 6 };

enum class OutputPortKind : quint32 {
    TrunkOutput = 0, // an output reached through a trunk switch
    DirectOutput = 1, // an output of a platform without trunks
    TrunkDirectPort = 2, // the port through which a whole trunk is used as one port
    TrunkSwitchPort = 3, // a further port of a trunk, counted with the trunk's switched outputs
};

// How a port's panel chain was found in the discovered network. The remote-control interface
// names the values "loop-found", "no-loop-found", "incorrect-loop-found", "one-to-many-error".
enum class CableLoopState : quint8 {
    LoopFound = 0, // the chain returns on the port the platform pairs it with
    NoLoopFound = 1, // the chain was seen on no other port
    IncorrectLoopFound = 2, // the chain returns on a port that is not its partner
    OneToManyError = 3, // the chain was seen on more than one other port
};

// The state of a whole loop; empty when its ports disagree. Value byte, then presence byte.
using LoopCableRedundancyState = std::optional<CableLoopState>;
static_assert(sizeof(LoopCableRedundancyState) == 2, "a loop state is a value byte and a presence byte");

enum class PlatformMessage : quint32 { CanvasSizeLowLatency = 0, ScalerLowLatency = 1 };

struct CanvasCapacityPreset
{
    CanvasCapacity capacity;
    QString name; // empty for a nameless preset
};

struct CableRedundancyError
{
    OutputPortInfo connections;
    CableLoopState state = CableLoopState::NoLoopFound;

    bool operator==(const CableRedundancyError &other) const
    {
        return connections == other.connections && state == other.state;
    }
};

using CableRedundancyErrors = std::map<OutputPortKey, CableRedundancyError>;

class PlatformDefinition
{
public:
    virtual ~PlatformDefinition();

    virtual PlatformType platformType() const = 0;
    // The kind of the key's port (the sub-port plays no part).
    virtual std::optional<OutputPortKind> portKind(const OutputPortKey &key) const;
    // Empty for a port the platform does not have. Default: DirectOutput below outputCount.
    virtual std::optional<OutputPortKind> portKind(quint32 port) const;
    virtual quint32 outputCount() const = 0;
    virtual quint32 trunkCount() const; // 1
    virtual quint32 outputsPerTrunk() const; // outputCount
    virtual bool hasTrunks() const; // false
    virtual bool isTrunkPort(quint32 port) const; // a TrunkDirectPort; false
    // The ports of that kind on that trunk; empty for a kind or trunk the platform does not have.
    // Default: every port for DirectOutput, whatever the trunk.
    virtual std::optional<std::vector<quint32>> trunkPorts(OutputPortKind kind, quint32 trunk) const;
    virtual quint32 trunkOfPort(quint32 port) const; // 0
    virtual QString portName(quint32 port) const; // port + 1
    virtual QString trunkName(quint32 trunk) const; // empty
    virtual quint32 redundantLoopCount() const; // 0
    virtual quint32 loopOfTrunk(quint32 trunk) const; // the trunk
    virtual quint32 loopOfPort(quint32 port) const; // the port
    // Default: with a the port rounded down to even, "a + 1&a + 2".
    virtual QString loopName(quint32 port) const;
    // The port that stands for the port's loop when that loop is enabled; default the port.
    virtual quint32 primaryPort(quint32 port, quint32 enabledLoops) const;
    virtual quint32 primaryTrunk(quint32 trunk, quint32 enabledLoops) const;
    virtual quint32 secondaryPort(quint32 port) const;
    virtual quint32 secondaryTrunk(quint32 trunk) const;
    // The loop state of the key's record in the network state (an unknown key has an empty record).
    virtual CableLoopState loopState(const OutputPortKey &key, const PanelNetworkState &network) const;
    virtual bool isVideoInputSupported(const VideoInputKey &key) const = 0;
    virtual std::vector<VideoInputKey> videoInputs() const = 0; // in display order
    virtual VideoInputKey defaultVideoInput() const = 0;
    virtual double minimumFrameRate() const = 0; // effective rate, Hz
    virtual double maximumFrameRate() const = 0;
    // Pixels per second (canvas width × height × rate) up to which moving test patterns exist.
    virtual quint32 testPatternPixelRate() const = 0;
    virtual std::vector<VideoInputKey> genlockSources() const = 0; // besides Internal
    virtual VideoInputKey defaultGenlockSource() const = 0;
    virtual quint32 maximumFrameRateMultiplier() const = 0;
    // Default: defaultCanvasCapacity without a name.
    virtual std::vector<CanvasCapacityPreset> canvasCapacityPresets() const;
    // Default: presets only; above 60 Hz or with ultra low latency only with UltraLowLatency.
    virtual bool isCanvasCapacityAllowed(const CanvasCapacity &capacity) const;
    // Brings a custom capacity into the allowed range; default nothing.
    virtual void clampCanvasCapacity(CanvasCapacity &capacity) const;
    virtual CanvasCapacity defaultCanvasCapacity() const = 0;
    virtual bool isLowLatencyRequired(const CanvasProperties &canvas) const = 0;
    virtual quint32 maximumFrameDelay() const = 0; // frames
    virtual quint32 defaultTestPattern() const; // a TestPatternType value; SMPTE bars (22)
    virtual QString message(PlatformMessage message) const; // a null string
    virtual quint32 maximumStoredFrames() const = 0;
    // Every port in display order; default 0 to outputCount - 1.
    virtual std::vector<quint32> ports() const;
    // The loop state of a port from its record; default NoLoopFound.
    virtual CableLoopState loopState(const OutputPortKey &key, const OutputPortInfo &info) const;

    // 2 with FreeRotation, else 1 with Rotation90, else 0.
    quint32 rotationSupport() const;
    // 0 degrees always; any angle with FreeRotation; with Rotation90 angles whose whole-number part
    // is a multiple of 90.
    bool isRotationSupported(double degrees) const;
    bool isPrimaryPort(quint32 port, quint32 enabledLoops) const;
    bool isPrimaryTrunk(quint32 trunk, quint32 enabledLoops) const;
    // Internal always, and every genlock source.
    bool isGenlockSourceSupported(const VideoInputKey &key) const;
    // Equal to a preset in every field (a custom capacity is never a preset).
    bool isCanvasCapacityPreset(const CanvasCapacity &capacity) const;
    // The state of the loop over its ports in the map; NoLoopFound without ports, empty when they
    // disagree.
    LoopCableRedundancyState redundantLoopState(quint32 loop, const OutputPortMap &ports) const;
    // Enabled loops that are not wired correctly, and disabled loops on which a loop was found.
    CableRedundancyErrors redundancyErrors(quint32 enabledLoops, const OutputPortMap &ports) const;
    // Every port of the loop in the map with its connections and its state.
    CableRedundancyErrors loopPortStates(quint32 loop, const OutputPortMap &ports) const;

    quint64 features = 0;
    quint64 lowLatencyRestrictions = 0;

protected:
    PlatformDefinition() = default;

    // The loops of a platform without trunks: outputs 2n and 2n + 1 form loop n, the even one
    // stands for it.
    static quint32 pairedLoopOfPort(quint32 port) { return port / 2; }
    static quint32 pairedSecondaryPort(quint32 port) { return 2 * (port / 2) + 1; }
    static quint32 pairedPrimaryPort(quint32 port, quint32 enabledLoops);
    // True when loop is at most 31 and its bit is set.
    static bool isLoopEnabled(quint32 loop, quint32 enabledLoops) { return loop <= 31 && (enabledLoops >> loop) & 1; }
};

Q_DECLARE_METATYPE(LoopCableRedundancyState)

// The pair rule: NoLoopFound without connections, OneToManyError with more than one; with one,
// LoopFound when the two ports are 2n and 2n + 1, else IncorrectLoopFound. Sub-ports play no part.
CableLoopState pairLoopState(const OutputPortKey &key, const OutputPortInfo &info);

// Registers LoopCableRedundancyState with the Qt meta-type system under that name (for queued
// connections and property values); at start-up, before other threads use it.
void registerPlatformDefinitionMetaTypes();

// "<width> x <height>", or "<name> (<width> x <height>)", then " up to <rate>" (translated).
QString canvasCapacityPresetText(const CanvasCapacityPreset &preset);
