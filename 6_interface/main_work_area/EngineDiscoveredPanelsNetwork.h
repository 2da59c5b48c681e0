/*
 * Lets the browser work against the abstract DiscoveredPanelsNetwork, with the engine's types
 * confined to this subclass. It declares no signals; the notifications are those of the base
 * class. Construct it once the engine's topology and tool set exist, then call
 * setPlatformConfiguration for each newly selected platform. Beyond the engine reference it keeps
 * just the definition and the output model, and the private accessors fetch the other engine
 * objects anew for each call.
 */
#pragma once
// The panel network of the discovered-panels browser over the application engine: the platform
// definition and output settings of the current platform configuration, the engine's panel
// topology, the project's panels and templates, and the tool set's highlight, association and
// accelerated association tools. What is missing (no configuration yet, no tool set) reads as
// empty, and what would use it does nothing.
//
// The engine outlives this object; the output settings model dies with its configuration and is
// held weakly. Main thread.

#include "widgets/devices/DiscoveredPanelsNetwork.h"

#include <QPointer>

#include <memory>

class AbstractPropertyModel;
class AcceleratedAssociationTool;
class AssociationTool;
class HighlightTool;
class PanelTopology;
class PlatformConfiguration;
class PlatformDefinition;
struct ZentavoAppEngine;

class EngineDiscoveredPanelsNetwork : public DiscoveredPanelsNetwork
{
    Q_OBJECT

public:
    explicit EngineDiscoveredPanelsNetwork(ZentavoAppEngine &engine, QObject *parent = nullptr);
    ~EngineDiscoveredPanelsNetwork() override;

    // Not part of the base interface, so the caller must hold this concrete type. Passing null
    // returns the platform answers to their fallbacks.
    void setPlatformConfiguration(const std::shared_ptr<PlatformConfiguration> &configuration);

    quint32 platformModelId() const override;
    quint32 trunkCount() const override;
    QString trunkName(quint32 trunk) const override;
    quint32 platformOutputCount() const override;
    quint32 outputsPerTrunk() const override;
    QString outputName(quint32 output) const override;
    QString outputPairLabel(quint32 output) const override;
    quint32 redundancyPairIndex(quint32 output) const override;
    std::optional<int> distributionMode(quint32 trunk) const override;
    quint32 distributedOutputCount(quint32 trunk) const override;
    // The selector is the number of an OutputPortKind; one outside the accepted range gives an
    // empty list.
    std::vector<quint32> outputList(int selector, quint32 trunk) const override;

    bool hasOutputSettings() const override;
    // From the output settings, unlike platformOutputCount, which comes from the platform
    // definition; the two may differ.
    quint32 outputCount() const override;
    quint32 redundantPairCount() const override;
    bool isRedundantPair(quint32 pairIndex) const override;

    unsigned fixtureCountForTrunk(quint32 trunk) const override;
    unsigned stringCountForTrunk(quint32 trunk) const override;
    unsigned fixtureCountForOutput(quint32 output) const override;
    unsigned stringCountForOutput(quint32 output) const override;
    std::vector<StringRecord> onlineStrings(quint32 output) const override;
    unsigned subFixtureCount(quint32 rootId) const override;
    quint16 stringCode(quint32 rootId) const override;
    unsigned stringCodeLength() const override;
    ChainInfo chainInfo(quint32 panelId) const override;
    unsigned presentSubDeviceCount(quint32 panelId) const override;
    // Gives PanelTopology::NoId for a count of 256 or more, or without a topology.
    quint32 subDevicePanelId(quint32 panelId, quint16 index, quint16 count) const override;
    std::vector<quint32> onlineTrunks() const override;
    std::vector<quint32> onlineOutputs(std::optional<quint32> trunk) const override;
    DeviceDescription device(quint32 panelId) const override;

    void lockHighlight() override;
    void unlockHighlight() override;
    void highlightOutputs(const OutputColours &colours) override;
    void highlightStrings(quint32 output) override;
    void highlightRootNodeDevices(quint32 rootId) override;
    void highlightDevicePorts(quint32 panelId) override;
    void highlightString(quint32 panelId, const QColor &colour) override;
    void setActiveString(qint32 panelId) override;
    void hoverPanel(qint32 panelId) override;
    void hoverString(qint32 panelId) override;
    // This and the next two return an invalid QColor when the panel has no colour, so test isValid
    // before painting.
    QColor stringColour(quint32 rootId) const override;
    QColor deviceColour(quint32 panelId) const override;
    QColor portColour(quint32 panelId) const override;
    void clearOutputColours() override;
    void clearStringColours() override;
    void clearDeviceColours() override;
    void clearPortColours() override;
    bool isBlind() const override;

    // On false no association was started by this call, so do not wait for associationEnded.
    bool beginAssociation(quint32 panelId) override;
    void cancelAssociation() override;
    std::vector<AssociationRun> associationRuns() const override;
    quint64 currentNodeAddress() const override;
    QString currentSerialNumber() const override;
    bool clearCode() override;
    void finish() override;

private:
    // This and the next three may return null and must be tested at each use. Do not keep the
    // pointer beyond the call, since the engine may release the object.
    PanelTopology *topology() const;
    HighlightTool *highlight() const;
    AssociationTool *association() const;
    AcceleratedAssociationTool *codes() const;
    QVariant outputValue(int property) const;

    ZentavoAppEngine &m_engine;
    // Shared ownership, so names and counts stay readable after the configuration that supplied
    // the definition is destroyed.
    std::shared_ptr<const PlatformDefinition> m_definition;
    // Null before the first configuration and again once the model is destroyed, which is what
    // hasOutputSettings reports.
    QPointer<AbstractPropertyModel> m_outputModel;
};
