/*
 * Numbers, streams and looks up the adjustable items of a fixture. Building starts from a fixture
 * id and a template id: the module grid is read from the pending template and handed to the
 * constructor that checks the limits and numbers the seams, modules and panel. Because ids are
 * handed out without gaps in vector order, the lookups turn an id into an index by subtraction
 * instead of searching. Reordering the vectors or removing an item from the middle would break
 * them.
 */
#include "zentavo_objects/MirelItems.h"

#include "zentavo_objects/CopyWithoutId.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/ValueStreams.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/CountedBlock.h"
#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "archive/TypeCodes.h"

#include <stdexcept>
#include <string>

namespace {

using Archive::minimumBytes;
using Archive::TypeBlock;

// A seam block (position, id, six flags) and a module block (position, id, two flags).
constexpr uint64_t SeamBytes = minimumBytes<TypeBlock, qint32, qint32, qint32, bool, bool, bool, bool, bool, bool>();
constexpr uint64_t ModuleBytes = minimumBytes<TypeBlock, qint32, qint32, qint32, bool, bool>();

// The index of the item with that id in a vector numbered from the first item's id, or -1.
template<class Item> int indexOf(const std::vector<Item> &items, qint32 id)
{
    if (items.empty())
        return -1;
    // The difference is taken in 64 bits so that ids far apart cannot overflow. With a first id of
    // 3072, id 3074 gives index 2, while 3071 gives -1 and is rejected along with anything past
    // the end.
    const qint64 index = qint64(id) - items.front().id;
    return index >= 0 && index < qint64(items.size()) ? int(index) : -1;
}

template<class Item> std::vector<Item> itemsWithIds(const std::vector<Item> &items, const std::vector<qint32> &ids)
{
    std::vector<Item> found;
    for (qint32 id : ids) {
        const int index = indexOf(items, id);
        if (index >= 0)
            found.push_back(items[size_t(index)]);
    }
    return found;
}

template<class Item> std::vector<qint32> idsOf(const std::vector<Item> &items)
{
    std::vector<qint32> ids;
    ids.reserve(items.size());
    for (const Item &item : items)
        ids.push_back(item.id);
    return ids;
}

template<class Item> void readItems(InStream &in, std::vector<Item> &items, uint64_t minimumItemBytes)
{
    items.clear();
    Archive::readCountedBlock(in, Archive::TypeCode::Vector, minimumItemBytes, [&] {
        Item item;
        readValueBlock(in, item);
        items.push_back(item);
    });
}

template<class Item> void writeItems(OutStream &out, const std::vector<Item> &items)
{
    Archive::writeCountedBlock(out, Archive::TypeCode::Vector, items,
                               [&](const Item &item) { writeValueBlock(out, item); });
}

[[noreturn]] void refuse(quint32 fixtureId, const std::string &why)
{
    throw std::range_error("Cannot number the adjustment items of fixture " + std::to_string(fixtureId) + ": " + why);
}

} // namespace

// Fixture 3 with 2 columns and 1 row, for example, gets vertical seams 3072 to 3074, horizontal
// seams 3075 to 3078, modules 2253568 and 2253569, and panel 2816003.
MirelItems::MirelItems(quint32 fixtureId, quint32 templateId, int columns, int rows) : fixtureTemplateId(templateId)
{
    // This check comes before the id arithmetic below: the last accepted id, 2199, gives seam ids
    // up to 2252799, one short of the first module id.
    if (fixtureId >= FixtureCapacity)
        refuse(fixtureId, "fixture ids end at " + std::to_string(FixtureCapacity - 1));
    if (columns < 0 || rows < 0)
        refuse(fixtureId, "its template has a negative module grid");
    // There is one more vertical line than columns and one more horizontal line than rows, so 2 x
    // 1 modules have 3 + 4 = 7 seams.
    const qint64 seamCount = qint64(columns + 1) * rows + qint64(columns) * (rows + 1);
    const qint64 moduleCount = qint64(columns) * rows;
    if (seamCount > MaxSeams)
        refuse(fixtureId,
               "its template has " + std::to_string(seamCount) + " seams, more than the " + std::to_string(MaxSeams) +
                   " a fixture may have");
    // A grid of 16 x 16 just fits with 256 modules; 17 x 16 has only 577 seams but 272 modules and
    // is refused here.
    if (moduleCount > MaxModules)
        refuse(fixtureId,
               "its template has " + std::to_string(moduleCount) + " modules, more than the " +
                   std::to_string(MaxModules) + " a fixture may have");

    const qint32 firstSeamId = qint32(fixtureId) * MaxSeams;
    const qint32 firstModuleId = FirstModuleId + qint32(fixtureId) * MaxModules;
    seams.reserve(size_t(seamCount));
    modules.reserve(size_t(moduleCount));
    auto addSeam = [&](int x, int y, bool vertical, bool panelEdge) {
        MirelSeam seam;
        seam.x = x;
        seam.y = y;
        // The size before the append is the ordinal, which keeps ids and vector positions in step
        // as indexOf needs.
        seam.id = firstSeamId + qint32(seams.size());
        seam.vertical = vertical;
        seam.panelEdge = panelEdge;
        seams.push_back(seam);
    };
    for (int x = 0; x <= columns; ++x) {
        for (int y = 0; y < rows; ++y) {
            addSeam(x, y, true, x == 0 || x == columns);
            if (x < columns) {
                MirelModule module;
                module.x = x;
                module.y = y;
                module.id = firstModuleId + qint32(modules.size());
                modules.push_back(module);
            }
        }
    }
    for (int x = 0; x < columns; ++x)
        for (int y = 0; y <= rows; ++y)
            addSeam(x, y, false, y == 0 || y == rows);
    panelItem.id = FirstPanelId + qint32(fixtureId);
}

namespace {

// The module grid of the template: columns in width, rows in height.
QSize moduleGridOf(quint32 fixtureId, quint32 templateId)
{
    const Archive::ConstObjectPtr object = Archive::getPendingObject(FIXTURE_TEMPLATE_ARRAY_ID, templateId);
    const FixtureTemplate *fixtureTemplate = object.as<FixtureTemplate>();
    if (!fixtureTemplate)
        throw std::runtime_error("Cannot build the adjustment items of fixture " + std::to_string(fixtureId) +
                                 ": template " + std::to_string(templateId) + " is missing");
    return QSize(fixtureTemplate->horizontalLdms, fixtureTemplate->verticalLdms);
}

} // namespace

MirelItems::MirelItems(quint32 fixtureId, quint32 templateId)
    : MirelItems(fixtureId, templateId, moduleGridOf(fixtureId, templateId))
{ }

// Takes the grid as one value so that the template is looked up once, not separately for width and
// height.
MirelItems::MirelItems(quint32 fixtureId, quint32 templateId, const QSize &grid)
    : MirelItems(fixtureId, templateId, grid.width(), grid.height())
{ }

void MirelItems::read(InStream &in)
{
    readBaseBlock(in);
    in >> fixtureTemplateId;
    readItems(in, seams, SeamBytes);
    readItems(in, modules, ModuleBytes);
    panelItem = MirelModule();
    readValueBlock(in, panelItem);
}

void MirelItems::write(OutStream &out) const
{
    out << fixtureTemplateId;
    writeItems(out, seams);
    writeItems(out, modules);
    writeValueBlock(out, panelItem);
}

std::unique_ptr<Archive::ObjectBase> MirelItems::clone() const
{
    return copyWithoutId(*this);
}

std::vector<MirelSeam> MirelItems::seamsById(const std::vector<qint32> &ids) const
{
    return itemsWithIds(seams, ids);
}

std::vector<MirelModule> MirelItems::modulesById(const std::vector<qint32> &ids) const
{
    return itemsWithIds(modules, ids);
}

std::vector<MirelModule> MirelItems::itemsById(const std::vector<qint32> &ids) const
{
    if (ids.empty())
        return {};
    // The first id alone chooses the kind. In a list led by a seam id, a module id lies beyond the
    // end of the seams and is skipped.
    switch (mirelItemKindMask(ids.front())) {
    case 1:
        return modulesById(ids);
    case 2:
        return {panelItem};
    default:
        break;
    }
    // Seams are reshaped into the module struct, so their vertical, visible, enabled and panelEdge
    // flags are dropped; the id still tells that they are seams.
    std::vector<MirelModule> items;
    for (const MirelSeam &seam : seamsById(ids)) {
        MirelModule item;
        item.x = seam.x;
        item.y = seam.y;
        item.id = seam.id;
        item.selected = seam.selected;
        item.highlighted = seam.highlighted;
        items.push_back(item);
    }
    return items;
}

std::vector<qint32> MirelItems::seamIds() const
{
    return idsOf(seams);
}

std::vector<qint32> MirelItems::moduleIds() const
{
    return idsOf(modules);
}

qint32 mirelItemKindMask(qint32 id)
{
    // The ranges are tested in ascending order: 2252799 is still a seam id, 2252800 the first
    // module id and 2816000 the first panel id. Nothing here checks that such an item exists.
    if (id < MirelItems::FirstModuleId)
        return 0x3C;
    return id < MirelItems::FirstPanelId ? 1 : 2;
}
