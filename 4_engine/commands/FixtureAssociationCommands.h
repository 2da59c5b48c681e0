#pragma once
// The undoable binding of fixtures to the panels that topology discovery found, by node address
// (the panel's MAC address shifted left by 16, a sub-device slot in the low 16 bits; 0: not bound).
// A node address belongs to one fixture: binding it unbinds its other holder, and unbinding a root
// node unbinds the fixtures wired behind its ports. Binding a wired root node gives the fixtures
// on its ports their sub-device slots. An association may also create new fixtures bound from the
// start, with groups of their own, and wire them into a chain. Main thread only.

#include "command_helpers/CanvasPitchChange.h"
#include "commands/ArchiveCommand.h"
#include "commands/FixtureCreationCommands.h"
#include "commands/FixtureTopologyCommands.h"

#include "zentavo_objects/FixTemplateKey.h"
#include "zentavo_objects/PositionPreset.h"

#include "archive/ObjectHandle.h"
#include "os/util/Bitvector.h"

#include <boost/variant.hpp>

#include <QPointF>

#include <list>
#include <map>
#include <set>
#include <vector>

// Fixture id -> node address to swap in.
using NodeAddressChanges = std::map<quint32, quint64>;

// Inside the open transaction: swaps each fixture's node address with the held one and keeps the
// fixture usage tracker's node index in step, so that applying the same map again undoes it.
void swapNodeAddresses(NodeAddressChanges &addresses);

class AbstractSetFixtureAssociationCommand : public ArchiveCommand
{
public:
    bool prepare() override { return !m_addresses.empty(); }
    const NodeAddressChanges &addresses() const { return m_addresses; }

protected:
    using ArchiveCommand::ArchiveCommand;

    void redoApply() override;
    void undoApply() override;

    NodeAddressChanges m_addresses;
};

// Unbinds the fixtures, and behind a root node every fixture of its ports' chains.
class DisassociateFixturesCommand : public AbstractSetFixtureAssociationCommand
{
public:
    explicit DisassociateFixturesCommand(const Bitvector &fixtureIds, QUndoCommand *parent = nullptr);
};

class AssociateFixturesCommand : public ArchiveCommand
{
public:
    struct ExistingFixture
    {
        quint32 fixtureId;
        quint64 nodeAddress;
    };
    struct NewFixture
    {
        FixTemplateKey templateKey;
        quint32 layerId;
        // -1: no group; groups count up from 0.
        int groupIndex;
        QPointF position;
        double rotation;
        quint64 nodeAddress;
    };
    using Input = boost::variant<ExistingFixture, NewFixture>;

    // join: wire the listed fixtures into one chain, from the root port whose first slot the
    // first one takes.
    AssociateFixturesCommand(const std::list<Input> &fixtures, bool join, QUndoCommand *parent = nullptr);

    bool prepare() override;

    const NodeAddressChanges &addresses() const { return m_addresses; }
    // The new fixtures' ids, set by the first redo.
    Bitvector newFixtures() const;

protected:
    void redoApply() override;
    void undoApply() override;
    void beforeApply() override;

private:
    struct Item
    {
        quint32 fixtureId = 0xFFFFFFFF;
        bool isNew = false;
        NewFixture fixture{};
        int kind = 0;
    };
    struct Chain
    {
        quint32 upstreamId;
        quint8 linkPoint;
        std::vector<size_t> items;
    };
    struct KeptGroup
    {
        quint32 groupId = 0xFFFFFFFF;
        Archive::ConstObjectPtr group;
        GroupPlacement placement;
    };

    size_t addExisting(quint32 fixtureId, quint64 nodeAddress);
    void addNew(const NewFixture &fixture);
    void assignSubDevices(quint32 rootId, quint64 nodeAddress);
    // The new fixtures of the group index.
    Bitvector groupMembers(int groupIndex) const;
    void createNewFixtures();

    std::vector<Item> m_items;
    NodeAddressChanges m_addresses;
    std::vector<Chain> m_chains;
    FixtureLinkChanges m_wiring;
    quint32 m_newFixtureCount = 0;
    quint32 m_newRootNodeCount = 0;
    quint32 m_newGroupCount = 0;
    std::set<FixTemplateKey> m_newTemplates;
    double m_finestPitch;
    std::vector<KeptGroup> m_groups;
    CreatedFixturesRecord m_removed;
    CanvasPitchChange m_pitchChange;
};
