#pragma once
// Highlighting on the LED wall while discovered panels are added to the project: which panels
// belong to which output port, string or sub-device, which panel is under the pointer and which one
// the association tool wants next. The tool writes temporary parameters to the receiver cards (a
// test pattern with a colour gain, and the string and panel codes of accelerated association),
// keeps what is shown as four layers of per-panel state (colours, identified panels, string codes,
// panel codes), writes only the differences of every change, collects the writes of one operation
// into one batch, re-sends the layers once a second, and restores every panel it touched when the
// mode ends. Blind mode takes everything off the wall without forgetting it.
//
// Active only while its observer state (a child of the add-online-fixtures state) is active; no
// write is recorded while inactive or blind, but the layers still follow every change. Writes
// leave through ManagementApp::setPanelParameters with checkValid set. Main thread only; the
// topology's changes arrive queued.

#include "topology/PanelTopology.h"

#include "zentavo_objects/NodeAddress.h"
#include "zentavo_objects/OutputPortKey.h"
#include "zentavo_objects/PID.h"
#include "zentavo_objects/Panel.h"

#include "archive/ArrayChange.h"
#include "os/threads/ScopeLockable.h"

#include <QByteArray>
#include <QColor>
#include <QObject>
#include <QTimer>

#include <map>
#include <set>

class PanelOsdController;
class QAction;
class QState;
struct PanelVersionInfo;

class HighlightTool : public QObject, public ScopeLockable
{
public:
    static constexpr PID TestPatternPid{7, 0};
    static constexpr PID TestPatternGainPid{8, 0};
    static constexpr PID ChainCodePid{23, 0};
    static constexpr PID PanelCodePid{24, 0};

    using NodeColours = std::map<quint64, QColor>;
    using NodeCodes = std::map<quint64, quint16>;
    using PanelColours = std::map<quint32, QColor>;
    // By output port (output -1: every port) and sub-port.
    using PortColours = std::map<OutputPortKey, QColor>;

    // Checkable "Blind mode", created by the tool (its parent); null without a tool.
    static QAction *blindModeAction;

    // addOnlineFixtureState: the state the highlight state observes. None is owned.
    HighlightTool(QState *addOnlineFixtureState, PanelOsdController *osdController, PanelTopology *topology,
                  QObject *parent = nullptr);
    ~HighlightTool() override;

    void retranslate();

    // The identify layer holds the last request only; -1 (or node 0) empties it.
    void identifyChain(qint32 panelId);
    void identifyPanel(qint32 panelId);
    void identifyNode(quint64 nodeAddress);
    // -1: string codes on every string; otherwise panel codes along that panel's chain.
    void setCodePanel(qint32 panelId);
    // Forgets every highlight and restores the panels.
    void clear();
    // The project's panel array changed: pattern choice of added panels, removed panels forgotten.
    void applyPanelChanges(const Archive::ArrayChange<Panel> &change);

    // Colour assignment.
    QColor colourForPanel(quint32 panelId) const;
    void setPortColours(const PortColours &colours);
    void showPortChains(const OutputPortKey &key, bool include);
    void showSubFixturePanels(qint32 panelId);
    void showSubDevices(qint32 panelId);
    void addChain(qint32 panelId, const QColor &colour);
    // The colours assigned to strings (showPortChains), to the root nodes of one string
    // (showSubFixturePanels) and to the sub-devices of one device (showSubDevices); a panel
    // without an entry has none.
    const PanelColours &chainColours() const { return m_chainColours; }
    const PanelColours &subFixtureColours() const { return m_subFixtureColours; }
    const PanelColours &subDeviceColours() const { return m_subDeviceColours; }
    // Forget one level's colours and what they were assigned for, so that showing the level again
    // assigns fresh ones. What the wall shows changes with the next show.
    void forgetPortChains();
    void forgetSubFixturePanels();
    void forgetSubDevices();

    // Whether a panel of that firmware version takes highlight pattern 6 (else 2).
    static bool takesNewPattern(const PanelVersionInfo &version);

    bool isActive() const { return m_active; }
    bool isBlind() const { return m_blind; }
    const NodeColours &nodeColours() const { return m_nodeColours; }
    const std::set<quint64> &identifiedNodes() const { return m_identifiedNodes; }
    const NodeCodes &stringCodes() const { return m_stringCodes; }
    const NodeCodes &panelCodes() const { return m_panelCodes; }
    const std::set<quint64> &newPatternNodes() const { return m_newPatternNodes; }
    QState *highlightState() const { return m_highlightState; }

    void setBlindMode(bool checked);
    void refresh();
    void updateStringCodes(bool force);

protected:
    void onReleased() override { flush(); }

private:
    void applyColourLayer(const NodeColours &oldLayer, const NodeColours &newLayer);
    // An identified node leaving the layer falls back to its entry in fallback.
    void applyIdentifyLayer(const std::set<quint64> &oldLayer, const std::set<quint64> &newLayer,
                            const NodeColours &fallback);
    void applyStringCodeLayer(const NodeCodes &oldLayer, const NodeCodes &newLayer);
    void applyPanelCodeLayer(const NodeCodes &oldLayer, const NodeCodes &newLayer);
    void replaceIdentified(std::set<quint64> nodes);
    // Every layer as it is now; the codes of the current code mode.
    void showLayers();
    bool recording() const { return m_active && !m_blind; }
    void record(quint64 node, const PID &pid, const QByteArray &value);
    void recordHighlightOn(quint64 node);
    void recordHighlightOff(quint64 node);
    void recordGain(quint64 node, const QColor &colour);
    void flush();
    void onHighlightStateEntered();
    void onHighlightStateExited();

    // Colour assignment.
    void assignChainColours(const OutputPortKey &key, bool include);
    void pruneAssociatedChains();
    void assignSubFixtureColours(qint32 panelId);
    void assignSubDeviceColours(qint32 panelId);
    void colourChain(quint32 panelId, const QColor &colour, bool gradient);
    void colourChain(const PanelTopology::PanelInfo &info, const QColor &colour, bool gradient);
    void colourPanelNode(quint32 panelId, const QColor &colour);
    void colourSubDevices(quint32 panelId, const QColor &colour, PanelColours &map);
    // Moves the colour layer out and returns it; the layer is empty afterwards.
    NodeColours takeColours();

    bool m_active = false;
    bool m_blind = false;
    PortColours m_portColours;
    PanelColours m_chainColours;
    PanelColours m_subFixtureColours;
    PanelColours m_subDeviceColours;
    OutputPortKey m_lastPortKey;
    qint32 m_lastIncludeMode = 2;
    qint32 m_subFixturePanelId = -1;
    qint32 m_subDevicePanelId = -1;
    qint32 m_codePanelId = -1;
    NodeColours m_nodeColours;
    std::set<quint64> m_identifiedNodes;
    NodeCodes m_stringCodes;
    NodeCodes m_panelCodes;
    std::map<quint64, std::map<PID, QByteArray>> m_pendingWrites;
    std::set<quint64> m_newPatternNodes;
    QTimer m_refreshTimer;
    PanelOsdController *m_osdController;
    PanelTopology *m_topology;
    QState *m_highlightState = nullptr;
};
