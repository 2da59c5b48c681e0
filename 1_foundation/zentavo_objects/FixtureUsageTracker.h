#pragma once
// The index of the project's fixtures by template (usage_tracker array 11, object 1): how many
// fixtures and root nodes the project holds against its capacities, which template object holds
// each template key and how many fixtures use it, the index of each key's per-template state
// objects, the distinct pixel pitches, the root-node templates and the fixture of each associated
// panel-network node. The edit commands keep it current in the transactions in which they change
// fixtures and templates; it never scans the arrays itself, except to look up one template.
//
// Stream form (every version): uint16 fixtureCount, uint16 rootNodeCount; a map block of key
// (block 149) to usage (block 171); a map block of key (block 149) to int32 index; the root-node
// templates as a bitvector; a map block of uint64 node address to uint32 fixture id; a set block
// of doubles. Reading empties every container first and keeps the value read last of a repeated
// key; the root-node set is brought back to its 128 bits whatever size the stream states.
//
// A plain value owned by the project database, used under its rules. addFixture, removeFixture
// and isTemplateInUse look templates up in the calling thread's view of the current database.

#include "zentavo_objects/FixTemplateKey.h"

#include "archive/ObjectBase.h"
#include "os/util/Bitvector.h"

#include <QtGlobal>

#include <map>
#include <memory>
#include <set>

class BaseFixture;
class FixtureTemplate;
class FixtureTemplateState;
class InStream;
class OutStream;

// How the fixtures of a project use one template key. In a stream: a block of 171 holding uint32
// templateObjectId, uint32 useCount, double horizontalPitch, double verticalPitch.
struct TemplateUsage
{
    static constexpr uint32_t staticTypeId() { return 171; }
    uint32_t typeId() const { return staticTypeId(); }

    bool operator==(const TemplateUsage &other) const
    {
        return templateObjectId == other.templateObjectId && useCount == other.useCount &&
            horizontalPitch == other.horizontalPitch && verticalPitch == other.verticalPitch;
    }
    bool operator!=(const TemplateUsage &other) const { return !(*this == other); }

    quint32 templateObjectId = 0xFFFFFFFF; // in the fixture template array (1)
    quint32 useCount = 0;
    double horizontalPitch = 0.0;
    double verticalPitch = 0.0;
};

InStream &operator>>(InStream &in, TemplateUsage &usage);
OutStream &operator<<(OutStream &out, const TemplateUsage &usage);

class FixtureUsageTracker : public Archive::ObjectBase
{
public:
    static constexpr uint32_t staticTypeId() { return 142; }
    // Fixtures that are not root nodes, and root nodes (together the 2200 fixture slots).
    static constexpr int FixtureCapacity = 2000;
    static constexpr int RootNodeCapacity = 200;
    // One bit per slot of the fixture template array.
    static constexpr size_t TemplateSlots = 128;

    FixtureUsageTracker();

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    uint32_t typeId() const override { return staticTypeId(); }
    std::unique_ptr<Archive::ObjectBase> clone() const override;

    // Registers a template the project holds under its key: its object id and pitches replace
    // those of an earlier registration, the use count stays.
    void addTemplate(const FixtureTemplate &fixtureTemplate);
    // Forgets the key's usage; its template index stays.
    void removeTemplate(const FixtureTemplate &fixtureTemplate);
    // Counts a fixture whose template is registered; the template is looked up as the open
    // transaction sees it (it may have been added in the same transaction).
    void addFixture(const BaseFixture &fixture);
    // Uncounts it, looking the template up as committed (it may be removed in the same
    // transaction). A count that would drop below zero stays at zero and is logged.
    void removeFixture(const BaseFixture &fixture);
    // Moves the node entry of the fixture: the old address is dropped only when it maps to this
    // fixture; 0 stands for no address on either side.
    void moveFixtureNode(quint32 fixtureId, quint64 oldAddress, quint64 newAddress);

    void setTemplateIndex(const FixtureTemplateState &state);
    // -1 when the key has none.
    qint32 templateIndex(const FixTemplateKey &key) const;
    // -1 when the key is not registered.
    qint32 templateObjectId(const FixTemplateKey &key) const;
    bool isTemplateKeyUsed(const FixTemplateKey &key) const;
    // A root node (class 1) is in use while a fixture uses it or any of its sub-device keys; any
    // other template while a fixture uses its key. False when the template does not exist.
    bool isTemplateInUse(quint32 templateId) const;
    Bitvector rootNodeTemplatesNotInUse() const;
    bool isRootNodeTemplate(quint32 templateId) const { return rootNodeTemplates.test(templateId); }

    int remainingFixtureCapacity() const { return FixtureCapacity - int(fixtureCount); }
    int remainingRootNodeCapacity() const { return RootNodeCapacity - int(rootNodeCount); }
    // INVALID_OBJECT (-1) when no fixture is associated with the address.
    quint32 fixtureOfNode(quint64 nodeAddress) const;

    quint16 fixtureCount = 0;
    quint16 rootNodeCount = 0;
    std::map<FixTemplateKey, TemplateUsage> templateUsage;
    std::map<FixTemplateKey, qint32> templateIndices;
    std::set<double> pitches; // non-zero only
    Bitvector rootNodeTemplates;
    std::map<quint64, quint32> nodeFixtures;
};
