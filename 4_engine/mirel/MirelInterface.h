#pragma once
// The engine side of the on-screen seam and module adjustment (Mirel). Every adjustment request
// of the operator (from the unit's own controls or packets 181 to 187 of the connected client)
// becomes at most one ParameterWriteList, handed to the application object's panel parameter
// hooks (PanelParameterHooks). The targets are the selection of the mode cache.
//
// It also keeps one drawing shape per fixture in step with the project (fixtures, layers,
// adjustment items, the active preset), and transmits the seam links that the adjacency manager
// publishes: it reads both seams of each new pair from the receiver cards, writes their average
// to both, writes the unlinked value 0x7FFF to seams that lost their partner, and counts every
// seam done in MirelAdjacentFixtures.
//
// Panel parameter values are two bytes, signed big-endian; a seam's or module's parameters use
// its index as the instance.
//
// One instance per process, owned by the application engine record. Main thread only, the read
// callback included (panel control delivers it there).

#include "mirel/MirelFixtureShape.h"
#include "mirel/MirelImageRedraw.h"

#include "mirel/PanelParameterHooks.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/MirelAdjacentFixtures.h"
#include "zentavo_objects/MirelItems.h"
#include "zentavo_objects/ParameterWriteList.h"

#include "archive/ArrayChange.h"

#include <QObject>
#include <QPointF>
#include <QString>
#include <QTimer>

#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

class MirelModeState;
class PanelTopology;
class Preset;

namespace Zentavo {

// The adjustable quantities of the seam, module and reset requests.
enum class MirelAdjustmentType : qint32 {
    Hue = 0, // of one of the six colours
    Saturation = 1,
    Luminance = 2,
    WhiteLuminance = 3,
    WhiteRedGain = 4,
    WhiteGreenGain = 5,
    WhiteBlueGain = 6,
    MasterLuminance = 7,
    MasterRedGain = 8,
    MasterGreenGain = 9,
    MasterBlueGain = 10,
    SeamLuminance = 11,
    SeamStartLuminance = 12, // top end of a vertical seam, left end of a horizontal one
    SeamEndLuminance = 13,
};

} // namespace Zentavo

struct MirelRedrawRequest
{
    QPointF cursorPoint; // canvas coordinates; negative or non-finite ones keep the previous point
    qint32 red = -1;
    qint32 green = -1;
    qint32 blue = -1;
    bool bandActive = false;
    bool cursorHidden = false;
    double cursorPitch = -1.0; // -1.0: none given
};

// The module whose colour adjustments a copy reads: its receiver card and the PIDs of its 26
// stored colour values (ids 520 to 545, instance = the module's index).
struct MirelCopySource
{
    quint64 nodeAddress = 0;
    std::set<PID> pids;
};

// Where a paste writes: card node address -> the selected module indexes on it, in selection order.
using MirelPasteTargets = std::map<quint64, std::vector<quint32>>;

struct MirelModeParameterRequest
{
    std::set<quint32> fixtureIds; // empty: every fixture
    bool seamSwitch = false; // PID 516 (seam correction), else 580 (module colour correction)
    quint8 value = 0;
};

class MirelInterface : public QObject
{
    Q_OBJECT

public:
    static constexpr int AdjacencyGetMs = 1000;
    static constexpr int AdjacencySetMs = 500;
    static constexpr quint32 SeamsOnly = 0x3C;

    explicit MirelInterface(PanelTopology *topology, QObject *parent = nullptr);
    ~MirelInterface() override;

    // Requests.
    void redraw(const MirelRedrawRequest &request);
    void applySeamAdjustment(qint32 value, quint16 type);
    void applyModuleAdjustment(qint32 value, quint16 type, qint32 red, qint32 green, qint32 blue);
    void finaliseAdjustment(bool commit);
    void resetAdjustment(qint32 type, qint32 red, qint32 green, qint32 blue);
    void reset(bool seams);
    void interrupt(bool enable);
    void sendModeParameter(const MirelModeParameterRequest &request);

    // The stored colour values of a module, in the order they are copied (520 to 545).
    static const std::set<quint16> &copyParameterIds();
    // The one selected module of the mode cache (whatever the adjustment mode). Refused (nullopt,
    // the message in error) when not exactly one module is selected in the project, or when its
    // fixture no longer exists.
    static std::optional<MirelCopySource> copyParameters(QString &error);
    // The selected modules of every existing fixture, by node address; a fixture whose entry is
    // empty is listed with an empty list.
    static MirelPasteTargets pasteParameters();
    // At project close: the seam link state (queues, reads, values and both timers) and the
    // shapes are dropped, so that nothing of the old project reaches the next one.
    void clear();

    // The shape table.
    void rebuildShapes();
    void updateFixtureShape(const Fixture &fixture);
    void onFixturesChanged(const Archive::ArrayChange<Fixture> &change);
    void onMirelItemsChanged(const Archive::ArrayChange<MirelItems> &change);
    void onLayersChanged(const Archive::ArrayChange<Layer> &change);
    // A null side (or one of another class) is ignored.
    void onPresetChanged(const Preset *previous, const Preset *current);
    bool markShapeDirty(quint32 fixtureId);

    // Seam link transmission. A null current object does nothing; a null previous one compares
    // against empty lists.
    void onAdjacentFixturesChanged(const MirelAdjacentFixtures *previous, const MirelAdjacentFixtures *current);
    void onParameterRead(quint64 nodeAddress, quint32 packedPid, quint32 status);

    void setImageEnabled(bool enabled);
    // A new mode clears the whole image before the redraw: only dirty fixtures get their marks back.
    void setAdjustmentMode(quint32 mode);
    // The Mirel-mode flag of MirelModeState turns the image on or off (a missing side counts as
    // the flag clear).
    void onMirelModeStateChange(const MirelModeState *previous, const MirelModeState *current);

    const std::map<quint32, MirelFixtureShape> &shapes() const { return m_shapes; }
    QPointF cursorPoint() const { return m_cursorPoint; }
    double cursorPitch() const { return m_cursorPitch; }
    double previousPitch() const { return m_previousPitch; }
    bool bandActive() const { return m_bandActive; }
    bool imageEnabled() const { return m_imageEnabled; }
    bool cursorHidden() const { return m_cursorHidden; }
    quint32 adjustmentMode() const { return m_adjustmentMode; }
    const QTimer &adjacencyGetTimer() const { return m_adjacencyGetTimer; }
    const QTimer &adjacencySetTimer() const { return m_adjacencySetTimer; }
    size_t pendingLinkCount() const { return m_pendingLinks.size(); }
    size_t pendingUnlinkCount() const { return m_pendingUnlinks.size(); }

public slots:
    void onAdjacencyGetTimerTimeout();
    void onAdjacencySetTimerTimeout();
    // Draws the adjustment image; the drawing joins with the image itself.
    void redrawImage();

private:
    using SeamPair = std::pair<quint64, quint64>;
    using Grouping = std::map<quint32, std::vector<quint64>>;
    using DoneList = std::vector<std::pair<quint32, qint32>>;

    // Module targets: fixture id -> its modules, by the adjustment mode.
    std::map<quint32, std::vector<qint32>> moduleTargets() const;
    std::vector<std::pair<quint32, std::vector<std::pair<bool, qint32>>>> seamTargets() const;
    void handOver(const ParameterWriteList &list) const;
    void requestSeamValues(const Grouping &grouping, bool write);
    void equalise(quint16 readId, quint16 writeId, quint64 a, quint64 b, ParameterWriteList &list);
    void markLinksTransmitted(const DoneList &done);
    static void readTrampoline(void *context, quint64 nodeAddress, quint32 packedPid, quint32 status);

    PanelTopology *m_topology;
    MirelImageRedraw m_imageRedraw;
    std::map<quint32, MirelFixtureShape> m_shapes;
    QPointF m_cursorPoint;
    double m_cursorPitch = -1.0;
    double m_previousPitch = -1.0;
    bool m_bandActive = false;
    QPointF m_bandAnchor;
    bool m_imageEnabled = false;
    bool m_cursorHidden = false;
    quint32 m_adjustmentMode = SeamsOnly;
    QTimer m_adjacencyGetTimer;
    QTimer m_adjacencySetTimer;
    ParameterReadCallback m_readCallback;
    std::map<std::pair<quint64, quint32>, quint64> m_readRoutes;
    std::map<quint64, std::map<quint16, qint16>> m_seamValues;
    std::vector<SeamPair> m_linkQueue;
    std::vector<SeamPair> m_pendingLinks;
    std::vector<quint64> m_pendingUnlinks;
};
