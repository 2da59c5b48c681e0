#pragma once
// The adjustable items of one fixture ("mirel_items" array 12, under the fixture's object id):
// every seam segment and module of the fixture's module grid, and the whole fixture as one item.
//
// Item ids are unique across the project and tell the item kind: seams fixture id x 1024 + seam
// ordinal (up to 2252799), modules 2252800 + fixture id x 256 + module ordinal (below 2816000),
// the panel 2816000 + fixture id. So a fixture id must be below 2200 (the fixture array's
// capacity) and a template may have at most 1024 seams and 256 modules; the builders refuse
// anything larger rather than give ids that run into another fixture's.
//
// Edit it only as the copy of an open transaction; main thread.

#include "zentavo_objects/MirelModule.h"
#include "zentavo_objects/MirelSeam.h"

#include "archive/ObjectBase.h"

#include <QSize>
#include <QtGlobal>

#include <vector>

class MirelItems : public Archive::ObjectBase
{
public:
    static constexpr uint32_t staticTypeId() { return 144; }
    static constexpr quint32 FixtureCapacity = 2200;
    static constexpr int MaxSeams = 1024;
    static constexpr int MaxModules = 256;
    static constexpr qint32 FirstModuleId = qint32(FixtureCapacity) * MaxSeams;
    static constexpr qint32 FirstPanelId = FirstModuleId + qint32(FixtureCapacity) * MaxModules;

    MirelItems() = default;
    // The items of a grid of columns x rows modules: first, line by line from the left edge, the
    // vertical seams of each module row, each followed by the module to its right; then, column
    // by column, the horizontal seams of each line from the top edge. Throws std::range_error
    // naming the fixture when the fixture id or the grid does not fit the numbering.
    MirelItems(quint32 fixtureId, quint32 templateId, int columns, int rows);
    // The same for the module grid of the template (array 1) as the calling thread's open
    // transaction sees it, in the current database. Throws std::runtime_error when there is no
    // such template.
    MirelItems(quint32 fixtureId, quint32 templateId);
    MirelItems(const MirelItems &) = default;
    MirelItems &operator=(const MirelItems &) = default;

    // Streams before version 404 hold the empty base block first.
    void read(InStream &in) override;
    void write(OutStream &out) const override;
    uint32_t typeId() const override { return staticTypeId(); }
    std::unique_ptr<Archive::ObjectBase> clone() const override;

    // The listed seams (modules), in list order; ids that are not this fixture's are skipped.
    std::vector<MirelSeam> seamsById(const std::vector<qint32> &ids) const;
    std::vector<MirelModule> modulesById(const std::vector<qint32> &ids) const;
    // By the kind of the first id: the listed seams as {x, y, id, selected, highlighted}, the
    // listed modules, or the panel item; ids that are not this fixture's are skipped.
    std::vector<MirelModule> itemsById(const std::vector<qint32> &ids) const;
    std::vector<qint32> seamIds() const;
    std::vector<qint32> moduleIds() const;

    quint32 fixtureTemplateId = 0xFFFFFFFF;
    std::vector<MirelSeam> seams;
    std::vector<MirelModule> modules;
    MirelModule panelItem;

private:
    MirelItems(quint32 fixtureId, quint32 templateId, const QSize &grid);
};

// The selection-mask bits of the item kind an id names: 0x3C (every seam kind) for seam ids, 1
// for module ids, 2 for panel ids.
qint32 mirelItemKindMask(qint32 id);
