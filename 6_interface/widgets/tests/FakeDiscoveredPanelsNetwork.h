/*
 * Lets a test script the panel network without hardware. The const queries read the public fields
 * afresh at each call, while the highlight, lock and association commands append to one shared
 * list, so a test can compare the order of calls across these groups. Keys missing from a map give
 * zero, an empty list, an invalid colour or a default-constructed record, so a test fills in just
 * what it needs. Nothing keeps the fields in step: counts, lists and maps that belong together
 * must be made to agree by the test.
 */
#pragma once
// A panel network for the discovered-panels browser in tests and benchmarks: every answer is a
// field to set, and every highlight, association and lock call is recorded as a short text.
//
// Main thread.

#include "widgets/devices/DiscoveredPanelsNetwork.h"

#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

class FakeDiscoveredPanelsNetwork : public DiscoveredPanelsNetwork
{
public:
    // The value 3 also changes outputList, which then gives listedOutputs for any selector.
    quint32 modelId = 1;
    quint32 trunks = 1;
    QStringList trunkNames;
    // Independent of outputs below: the two feed different queries, so a test that changes one may
    // have to change the other.
    quint32 platformOutputs = 8;
    quint32 perTrunk = 8;
    std::optional<int> mode;
    quint32 distributed = 0;
    std::vector<quint32> listedOutputs{0, 1, 2, 3, 4, 5, 6, 7};
    bool outputSettings = true;
    quint32 outputs = 8;
    quint32 pairs = 0;
    // Holds pair indices as redundancyPairIndex computes them, not output numbers: outputs 4 and 5
    // share index 2. The size of the set does not feed redundantPairCount, which reads pairs.
    std::set<quint32> pairFlags;

    std::map<quint32, unsigned> trunkFixtures, trunkStrings, outputFixtures, outputStrings;
    std::map<quint32, std::vector<StringRecord>> strings;
    std::map<quint32, unsigned> subFixtures;
    std::map<quint32, quint16> codes;
    unsigned codeLength = 3;
    std::map<quint32, ChainInfo> chains;
    std::map<quint32, unsigned> presentSubDevices;
    std::map<quint32, DeviceDescription> devices;
    std::vector<quint32> trunksOnline;
    std::vector<quint32> outputsOnline;
    std::map<quint32, QColor> stringColours, deviceColours, portColours;

    bool blind = false;
    // When false, beginAssociation still records its call but skips onBegin and reports failure.
    bool associationStarts = true;
    std::vector<AssociationRun> runs;
    // Emitted from inside beginAssociation, as the association tool does.
    std::function<void()> onBegin;
    quint64 nodeAddress = 0;
    QString serial;
    bool codeTyped = false;

    QStringList calls;
    // The colours of the latest highlightOutputs call; the text in calls carries no colours, so
    // earlier sets are lost.
    OutputColours outputColours;
    int finishes = 0;

    quint32 platformModelId() const override { return modelId; }
    quint32 trunkCount() const override { return trunks; }
    QString trunkName(quint32 trunk) const override
    {
        // A trunk without an entry gets a null name, so trunks may be larger than the list of
        // names.
        return trunk < quint32(trunkNames.size()) ? trunkNames[int(trunk)] : QString();
    }
    quint32 platformOutputCount() const override { return platformOutputs; }
    quint32 outputsPerTrunk() const override { return perTrunk; }
    QString outputName(quint32 output) const override { return QString::number(output + 1); }
    QString outputPairLabel(quint32 output) const override
    {
        // Both outputs of a pair give the same one-based label. For the zero-based outputs 4 and
        // 5, output | 1 is 5 and (output & ~1) + 2 is 6, so each reads "5&6".
        return QStringLiteral("%1&%2").arg((output | 1u)).arg((output & ~1u) + 2);
    }
    quint32 redundancyPairIndex(quint32 output) const override { return output / 2; }
    std::optional<int> distributionMode(quint32) const override { return mode; }
    quint32 distributedOutputCount(quint32) const override { return distributed; }
    std::vector<quint32> outputList(int selector, quint32) const override
    {
        // The condition groups as (selector == 1 || modelId == 3); otherwise the list is empty,
        // whatever listedOutputs holds.
        return selector == 1 || modelId == 3 ? listedOutputs : std::vector<quint32>();
    }
    bool hasOutputSettings() const override { return outputSettings; }
    quint32 outputCount() const override { return outputs; }
    quint32 redundantPairCount() const override { return pairs; }
    bool isRedundantPair(quint32 pairIndex) const override { return pairFlags.count(pairIndex) > 0; }

    static unsigned at(const std::map<quint32, unsigned> &map, quint32 key)
    {
        // Uses find because operator[] is not available on a const map and would insert the
        // missing key.
        const auto found = map.find(key);
        return found == map.end() ? 0 : found->second;
    }
    unsigned fixtureCountForTrunk(quint32 trunk) const override { return at(trunkFixtures, trunk); }
    unsigned stringCountForTrunk(quint32 trunk) const override { return at(trunkStrings, trunk); }
    unsigned fixtureCountForOutput(quint32 output) const override { return at(outputFixtures, output); }
    unsigned stringCountForOutput(quint32 output) const override { return at(outputStrings, output); }
    std::vector<StringRecord> onlineStrings(quint32 output) const override
    {
        const auto found = strings.find(output);
        return found == strings.end() ? std::vector<StringRecord>() : found->second;
    }
    unsigned subFixtureCount(quint32 rootId) const override { return at(subFixtures, rootId); }
    quint16 stringCode(quint32 rootId) const override
    {
        const auto found = codes.find(rootId);
        return found == codes.end() ? 0 : found->second;
    }
    unsigned stringCodeLength() const override { return codeLength; }
    ChainInfo chainInfo(quint32 panelId) const override
    {
        const auto found = chains.find(panelId);
        return found == chains.end() ? ChainInfo() : found->second;
    }
    unsigned presentSubDeviceCount(quint32 panelId) const override { return at(presentSubDevices, panelId); }
    // Makes predictable ids: panel 7 with index 2 becomes 7002. Ids stay distinct while index is
    // below 1000 and the product fits in 32 bits; the last argument is ignored.
    quint32 subDevicePanelId(quint32 panelId, quint16 index, quint16) const override { return panelId * 1000 + index; }
    std::vector<quint32> onlineTrunks() const override { return trunksOnline; }
    // The filter argument is ignored, so a test that depends on it must set outputsOnline to the
    // filtered result itself.
    std::vector<quint32> onlineOutputs(std::optional<quint32>) const override { return outputsOnline; }
    DeviceDescription device(quint32 panelId) const override
    {
        const auto found = devices.find(panelId);
        return found == devices.end() ? DeviceDescription() : found->second;
    }

    void lockHighlight() override { calls << QStringLiteral("lock"); }
    void unlockHighlight() override { calls << QStringLiteral("unlock"); }
    void highlightOutputs(const OutputColours &colours) override
    {
        outputColours = colours;
        calls << QStringLiteral("highlightOutputs");
    }
    void highlightStrings(quint32 output) override { calls << QStringLiteral("highlightStrings %1").arg(output); }
    void highlightRootNodeDevices(quint32 rootId) override
    {
        calls << QStringLiteral("highlightRootNodeDevices %1").arg(rootId);
    }
    void highlightDevicePorts(quint32 panelId) override
    {
        calls << QStringLiteral("highlightDevicePorts %1").arg(panelId);
    }
    void highlightString(quint32 panelId, const QColor &colour) override
    {
        // HexArgb keeps the alpha in the text, so opaque red is recorded as "#ffff0000" and
        // differs from a translucent red.
        calls << QStringLiteral("highlightString %1 %2").arg(panelId).arg(colour.name(QColor::HexArgb));
    }
    // The id is signed here and in the hover calls, so a negative value is recorded with its minus
    // sign.
    void setActiveString(qint32 panelId) override { calls << QStringLiteral("setActiveString %1").arg(panelId); }
    void hoverPanel(qint32 panelId) override { calls << QStringLiteral("hoverPanel %1").arg(panelId); }
    void hoverString(qint32 panelId) override { calls << QStringLiteral("hoverString %1").arg(panelId); }
    static QColor colourAt(const std::map<quint32, QColor> &map, quint32 key)
    {
        const auto found = map.find(key);
        return found == map.end() ? QColor() : found->second;
    }
    QColor stringColour(quint32 rootId) const override { return colourAt(stringColours, rootId); }
    QColor deviceColour(quint32 panelId) const override { return colourAt(deviceColours, panelId); }
    QColor portColour(quint32 panelId) const override { return colourAt(portColours, panelId); }
    void clearOutputColours() override { calls << QStringLiteral("clearOutputColours"); }
    void clearStringColours() override { calls << QStringLiteral("clearStringColours"); }
    void clearDeviceColours() override { calls << QStringLiteral("clearDeviceColours"); }
    void clearPortColours() override { calls << QStringLiteral("clearPortColours"); }
    bool isBlind() const override { return blind; }

    bool beginAssociation(quint32 panelId) override
    {
        // Recorded before onBegin runs, so calls made from inside the callback follow it in the
        // list.
        calls << QStringLiteral("beginAssociation %1").arg(panelId);
        // An unset std::function throws when called, hence the test of onBegin.
        if (associationStarts && onBegin)
            onBegin();
        return associationStarts;
    }
    void cancelAssociation() override { calls << QStringLiteral("cancelAssociation"); }
    std::vector<AssociationRun> associationRuns() const override { return runs; }
    quint64 currentNodeAddress() const override { return nodeAddress; }
    QString currentSerialNumber() const override { return serial; }
    // Answers whether a code was there and forgets it, so a second call in a row returns false.
    bool clearCode() override
    {
        const bool had = codeTyped;
        codeTyped = false;
        return had;
    }
    // Counted rather than added to calls, so its order relative to the other commands is not
    // visible to a test.
    void finish() override { ++finishes; }
};
