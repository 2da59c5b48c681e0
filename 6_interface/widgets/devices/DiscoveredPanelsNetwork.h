#pragma once
// What the discovered-panels browser reads and drives: the platform's trunks and outputs, the
// output settings (counts and redundancy pairs), the panel topology, the project's devices, the
// highlight tool that lights the wall, the association tool and the typed string code. The
// program implements it over its engine; tests over a fake. Panel ids are the topology's.
//
// Main thread. The signals are the engine's events the browser follows; topologyChanged reaches
// the browser queued.

#include <QColor>
#include <QObject>
#include <QString>

#include <cstddef>
#include <map>
#include <optional>
#include <vector>

class DiscoveredPanelsNetwork : public QObject
{
    Q_OBJECT

public:
    // One string (online root device) of an output.
    struct StringRecord
    {
        quint32 rootId = 0;
        unsigned fixtureCount = 0;
        // The one template name of its devices; none when they differ or the template is unknown.
        std::optional<QString> typeName;
    };
    // A device of the project as the browser names it.
    struct DeviceDescription
    {
        bool exists = false;
        bool templateFound = false;
        QString rootNodeName;
        QString templateName;
        QString serialNumber;
        quint16 subDeviceCount = 0;
    };
    // A device list of one string or sub-device chain.
    struct ChainInfo
    {
        std::vector<quint32> devices;
        unsigned fixtureCount = 0;
        std::optional<QString> typeName;
    };
    // A run of consecutive devices of one template that the association tool associates.
    struct AssociationRun
    {
        unsigned length = 0;
        std::optional<QString> typeName;
    };
    // Output colours by output (sub-port 0).
    using OutputColours = std::map<quint32, QColor>;

    using QObject::QObject;

    // Platform; everything is empty or zero before a platform is known.
    virtual quint32 platformModelId() const = 0;
    virtual quint32 trunkCount() const = 0;
    virtual QString trunkName(quint32 trunk) const = 0;
    virtual quint32 platformOutputCount() const = 0;
    virtual quint32 outputsPerTrunk() const = 0;
    virtual QString outputName(quint32 output) const = 0;
    virtual QString outputPairLabel(quint32 output) const = 0;
    virtual quint32 redundancyPairIndex(quint32 output) const = 0;
    // Distribution mode of the trunk in the project (platform model 3); none when unknown.
    virtual std::optional<int> distributionMode(quint32 trunk) const = 0;
    virtual quint32 distributedOutputCount(quint32 trunk) const = 0;
    virtual std::vector<quint32> outputList(int selector, quint32 trunk) const = 0;

    // Output settings; false while no output settings are known.
    virtual bool hasOutputSettings() const = 0;
    virtual quint32 outputCount() const = 0;
    virtual quint32 redundantPairCount() const = 0;
    virtual bool isRedundantPair(quint32 pairIndex) const = 0;

    // Topology.
    virtual unsigned fixtureCountForTrunk(quint32 trunk) const = 0;
    virtual unsigned stringCountForTrunk(quint32 trunk) const = 0;
    virtual unsigned fixtureCountForOutput(quint32 output) const = 0;
    virtual unsigned stringCountForOutput(quint32 output) const = 0;
    virtual std::vector<StringRecord> onlineStrings(quint32 output) const = 0;
    virtual unsigned subFixtureCount(quint32 rootId) const = 0;
    virtual quint16 stringCode(quint32 rootId) const = 0;
    virtual unsigned stringCodeLength() const = 0;
    virtual ChainInfo chainInfo(quint32 panelId) const = 0;
    virtual unsigned presentSubDeviceCount(quint32 panelId) const = 0;
    virtual quint32 subDevicePanelId(quint32 panelId, quint16 index, quint16 count) const = 0;
    virtual std::vector<quint32> onlineTrunks() const = 0;
    // Outputs with online devices; of every trunk when trunk is none.
    virtual std::vector<quint32> onlineOutputs(std::optional<quint32> trunk) const = 0;
    virtual DeviceDescription device(quint32 panelId) const = 0;

    // Highlighting; changes made while locked apply together at unlock.
    virtual void lockHighlight() = 0;
    virtual void unlockHighlight() = 0;
    virtual void highlightOutputs(const OutputColours &colours) = 0;
    virtual void highlightStrings(quint32 output) = 0;
    virtual void highlightRootNodeDevices(quint32 rootId) = 0;
    virtual void highlightDevicePorts(quint32 panelId) = 0;
    virtual void highlightString(quint32 panelId, const QColor &colour) = 0;
    virtual void setActiveString(qint32 panelId) = 0;
    // -1 ends the identification.
    virtual void hoverPanel(qint32 panelId) = 0;
    virtual void hoverString(qint32 panelId) = 0;
    // The colour the wall shows for the string, device or port; invalid when it has none.
    virtual QColor stringColour(quint32 rootId) const = 0;
    virtual QColor deviceColour(quint32 panelId) const = 0;
    virtual QColor portColour(quint32 panelId) const = 0;
    virtual void clearOutputColours() = 0;
    // Also forgets the output shown and that string colours were assigned.
    virtual void clearStringColours() = 0;
    virtual void clearDeviceColours() = 0;
    virtual void clearPortColours() = 0;
    virtual bool isBlind() const = 0;

    // Association.
    virtual bool beginAssociation(quint32 panelId) = 0;
    virtual void cancelAssociation() = 0;
    virtual std::vector<AssociationRun> associationRuns() const = 0;
    virtual quint64 currentNodeAddress() const = 0;
    virtual QString currentSerialNumber() const = 0;
    // Clears a partly typed string code: true when there was one.
    virtual bool clearCode() = 0;
    // Ends adding fixtures from the network.
    virtual void finish() = 0;

signals:
    void topologyChanged();
    void stringSelected(quint32 rootId);
    void progress(size_t currentInBlock, size_t blockSize, size_t blockIndex, size_t blockCount);
    // The associate-fixture mode was left.
    void associationEnded();
    void blindModeToggled(bool blind);
};
