#pragma once
// Keeps the distribution units of the panel network and the project in step. Each unit panel in
// the panel array gets a DorskFixture; each unit reports the link state of the outputs of its
// trunk (copied into PanelNetworkState) and its own settings (copied into DorskConfiguration);
// each configured unit is sent its trunk, its place on its port, the project name, its settings
// and the network load of every output of its trunk, and each again when it changes (loads at
// most once a second).
//
// Handlers only record work: four single-shot timers (0, 0, 1000 and 0 ms) and posted calls turn
// one event-loop pass into one edit transaction or one batch of writes, which leave through the
// application's setPanelParameters with checkValid false. A failed transaction is rolled back and
// its work dropped. Before a platform is set the handlers do nothing. Main thread only.

#include "topology/ConfiguredFixturesChangeSet.h"

#include "zentavo_objects/DorskPosition.h"
#include "zentavo_objects/DorskProperties.h"
#include "zentavo_objects/NodeAddress.h"
#include "zentavo_objects/Panel.h"
#include "zentavo_objects/ParameterWriteList.h"

#include "archive/ArrayChange.h"
#include "archive/ObjectChangeSignal.h"
#include "os/util/Bitvector.h"

#include <QObject>
#include <QTimer>
#include <QtGlobal>

#include <map>
#include <memory>
#include <vector>

class FixtureTemplate;
class NetworkLoadCalculator;
class PanelTopology;
class PlatformDefinition;

class DorskManager : public QObject
{
public:
    // What is still to be sent to a unit.
    enum SendFlag : quint32 {
        SendTrunk = 1, // its trunk index and the load of every output of the trunk
        SendLocation = 2, // its sub-port and the highest sub-port on its port
        SendProjectName = 4,
        SendConfiguration = 8, // its settings
    };

    struct PositionOrder
    {
        bool operator()(const DorskPosition &a, const DorskPosition &b) const
        {
            return a.output != b.output ? a.output < b.output : a.index < b.index;
        }
    };

    struct DorskEntry
    {
        DorskPosition position; // output = trunk, index = sub-port
        quint32 flags = 0;
        Bitvector pendingLoadOutputs; // by output index within the trunk
    };

    // The longest name a unit takes: one length byte counts the name and its 0 byte, and a length
    // byte of 0xFF marks an error item on the wire, so a value holds at most 254 bytes.
    static constexpr int MaxNameBytes = 253;
    static constexpr quint32 PanelCapacity = 2048;

    DorskManager(PanelTopology *panelTopology, NetworkLoadCalculator *loadCalculator);
    ~DorskManager() override;

    void setPlatformDefinition(std::shared_ptr<const PlatformDefinition> platformDefinition);
    // The project closed: every unit panel is let go, all pending work dropped.
    void reset();

    void applyPanelChanges(const Archive::ArrayChange<Panel> &changes);
    void applyConfiguredFixtureChanges(const ConfiguredFixturesChangeSet &changes);
    void onConfigurationChanged(const Archive::ObjectChangeSignal &change);
    void onLoadsChanged(const Bitvector &outputIndexes);

    const std::map<quint32, DorskEntry> &entries() const { return m_entries; }
    // Latin-1, cut to MaxNameBytes, then a 0 byte.
    static QByteArray nameBytes(const QString &name);

private:
    quint32 outputsPerTrunk() const;
    quint32 trunkOfOutput(qint32 output) const;
    void addRemovePendingFixtures();
    void commitPendingDorskConfiguration();
    void checkDorskConfiguration(const DorskPosition &position, const Panel &previous, const Panel &current,
                                 const FixtureTemplate *unitTemplate);
    void checkLinkStates(const Panel &previous, const Panel &current, const FixtureTemplate *unitTemplate, bool force);
    void clearLinkStates();
    bool markTrunks(const Bitvector &trunks);
    void sendDirtyUnits();
    void sendLoads();
    void appendLoadWrite(quint32 output, quint16 instance, std::vector<std::pair<PID, QByteArray>> &writes) const;
    void appendConfigurationWrites(const Panel &panel, const DorskProperties &properties,
                                   ParameterWriteList &writes) const;
    static void startTimer(QTimer &timer);

    std::shared_ptr<const PlatformDefinition> m_platformDefinition;
    std::map<quint32, DorskEntry> m_entries;
    std::vector<NodeAddress> m_pendingAdditions;
    std::vector<quint32> m_pendingRemovals;
    std::map<Panel::Interface, bool> m_pendingLinkStates;
    std::vector<Panel::Interface> m_removedInterfaces;
    Bitvector m_dirtyPanels;
    std::map<DorskPosition, DorskProperties, PositionOrder> m_pendingConfiguration;
    bool m_committingConfiguration = false;
    QTimer m_fixtureTimer;
    QTimer m_sendTimer;
    QTimer m_loadTimer;
    QTimer m_commitTimer;
    PanelTopology *m_panelTopology;
    NetworkLoadCalculator *m_loadCalculator;
};
