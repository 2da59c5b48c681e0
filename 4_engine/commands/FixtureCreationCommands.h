#pragma once
// The undoable creation of fixtures: one with the fixture painter, or a grid, circle or radial
// array with an optional group of its own. The template is copied into the project on first use
// (and the canvas pitch may change with it); each fixture gets its adjustment items, is counted,
// listed in its layer and wired behind the fixture it continues. All fixtures of one command share
// the next stacking order number, which then advances once. Undo takes everything away and keeps
// it; a later redo puts the very same objects back, so ids stay stable. Main thread only.

#include "command_helpers/CanvasPitchChange.h"
#include "command_helpers/ProjectTemplates.h"
#include "commands/ArchiveCommand.h"
#include "commands/ArrayTopology.h"

#include "zentavo_objects/FixTemplateKey.h"
#include "zentavo_objects/PositionPreset.h"

#include "archive/ObjectHandle.h"
#include "os/util/Bitvector.h"

#include <QPointF>
#include <QRectF>

#include <vector>

// True while an array creation command redoes, so the painter tells array fixtures from single
// ones.
bool arrayCreationInProgress();

// Adds a new fixture of the project template at the position, rotation, layer, stacking order and
// node address, with its parameter defaults and (when asked) its adjustment items; counts it and
// lists it in its layer. Inside the open transaction. Returns its id.
quint32 addNewFixture(quint32 templateId, const QPointF &position, double rotation, quint32 layerId, qint32 order,
                      bool withItems, quint64 nodeAddress = 0);

// What an undo of a creation took away, for the next redo to put back under the same ids.
class CreatedFixturesRecord
{
public:
    // Removes the fixtures (their adjustment items, wires into them, tracker counts, layer entries
    // and errors) and then the templates no fixture uses any more. Inside the open transaction.
    void remove(const Bitvector &fixtureIds);
    // Puts back everything remove took, then empties the record.
    void restore();
    bool empty() const { return m_fixtures.empty() && m_templates.empty(); }

private:
    struct Kept
    {
        Archive::ConstObjectPtr fixture;
        Archive::ConstObjectPtr items;
    };
    struct Wire
    {
        quint32 source;
        quint8 linkPoint;
        quint32 target;
    };
    std::vector<Kept> m_fixtures;
    std::vector<Wire> m_wires;
    RemovedTemplates m_templates;
};

class CreateFixtureCommand : public ArchiveCommand
{
public:
    // A fixture of the template at the position and rotation on the layer, wired from the
    // upstream fixture's link point (upstream INVALID_OBJECT: not wired).
    CreateFixtureCommand(const FixTemplateKey &templateKey, const QPointF &position, double rotation, quint32 layerId,
                         quint32 upstreamId, quint8 upstreamLinkPoint, QUndoCommand *parent = nullptr);

    // Refuses an unknown template or a position or rotation that is not finite silently, a
    // project without room with the capacity message.
    bool prepare() override;
    // INVALID_OBJECT until the first redo.
    quint32 createdFixture() const { return m_createdId; }
    const QPointF &position() const { return m_position; }

protected:
    void redoApply() override;
    void undoApply() override;
    void beforeApply() override;

private:
    CanvasPitchChange m_pitchChange;
    FixTemplateKey m_templateKey;
    QPointF m_position;
    double m_rotation;
    quint32 m_layerId;
    quint32 m_upstreamId;
    quint8 m_upstreamLinkPoint;
    quint32 m_createdId = Archive::INVALID_OBJECT;
    CreatedFixturesRecord m_removed;
};

// The shared frame of the array shapes; each shape lays out its cells.
class CreateFixturesCommand : public ArchiveCommand
{
public:
    // maximumCount 0xFFFFFFFF: no limit. The shapes take the same arguments.
    CreateFixturesCommand(const FixTemplateKey &templateKey, quint32 layerId, ArrayTopology topology,
                          const FixtureArrayProperties &properties, quint32 upstreamId, quint8 upstreamLinkPoint,
                          quint32 maximumCount);

    // Refuses an unknown or root-node template, an array without cells or with geometry that is
    // not finite silently, a project without room with the capacity message.
    bool prepare() override;

    const Bitvector &createdFixtures() const { return m_created; }
    quint32 arrayGroup() const { return m_groupId; }
    const QRectF &bounds() const { return m_bounds; }
    // The arguments as given: the fixture the first cell is joined to, its link point and the
    // maximum count.
    quint32 upstreamId() const { return m_upstreamId; }
    quint8 upstreamLinkPoint() const { return m_upstreamLinkPoint; }
    quint32 maximumCount() const { return m_maximumCount; }

protected:
    void redoApply() override;
    void undoApply() override;
    void beforeApply() override;
    void afterApply() override;

    // The cells the shape has before the maximum count (64 bits: the counts' product may not fit
    // 32).
    virtual quint64 shapeCellCount() const = 0;
    virtual ArrayTopologyIterator cells() const = 0;
    // The cell's position and rotation for a template rectangle of the size.
    virtual void placeCell(const ArrayTopologyIterator &cell, const QSizeF &size, QPointF &position,
                           double &rotation) const = 0;
    // Whether fixtures of the template class get adjustment items.
    virtual bool hasAdjustmentItems(int fixtureClass) const;

    // The fixtures the array makes: the smaller of its cells and the maximum count.
    quint64 fixtureCount() const;
    // Checks the room for the fixtures and the group; may set the error text.
    virtual bool checkArrayCapacity();
    // Creates the fixtures of the shape inside the open transaction.
    virtual void createArrayFixtures();

    const FixtureArrayProperties &properties() const { return m_properties; }
    ArrayTopology topology() const { return m_topology; }

private:
    CanvasPitchChange m_pitchChange;
    FixTemplateKey m_templateKey;
    quint32 m_layerId;
    ArrayTopology m_topology;
    quint32 m_upstreamId;
    quint8 m_upstreamLinkPoint;
    quint32 m_maximumCount;
    QRectF m_bounds;
    FixtureArrayProperties m_properties;
    Bitvector m_created;
    quint32 m_groupId = Archive::INVALID_OBJECT;
    Archive::ConstObjectPtr m_removedGroup;
    GroupPlacement m_removedPlacement;
    CreatedFixturesRecord m_removed;
};

class CreateGridFixturesCommand : public CreateFixturesCommand
{
public:
    using CreateFixturesCommand::CreateFixturesCommand;

protected:
    quint64 shapeCellCount() const override;
    ArrayTopologyIterator cells() const override;
    void placeCell(const ArrayTopologyIterator &cell, const QSizeF &size, QPointF &position,
                   double &rotation) const override;
};

class CreateCircleFixturesCommand : public CreateFixturesCommand
{
public:
    using CreateFixturesCommand::CreateFixturesCommand;

protected:
    quint64 shapeCellCount() const override;
    ArrayTopologyIterator cells() const override;
    void placeCell(const ArrayTopologyIterator &cell, const QSizeF &size, QPointF &position,
                   double &rotation) const override;
};

class CreateRadialFixturesCommand : public CreateFixturesCommand
{
public:
    using CreateFixturesCommand::CreateFixturesCommand;

protected:
    quint64 shapeCellCount() const override;
    ArrayTopologyIterator cells() const override;
    void placeCell(const ArrayTopologyIterator &cell, const QSizeF &size, QPointF &position,
                   double &rotation) const override;
    // Radial arrays of sub-fixtures get adjustment items too.
    bool hasAdjustmentItems(int fixtureClass) const override;
};
