/*
 * Keeps a working copy of the seams, modules and fixture item of each fixture and resolves item
 * ids against it. Entries are built by addFixture, reached from rebuild and applyItemChanges, and
 * kept current by updateFixture, which is also what fills the lists of selected and highlighted
 * items. Lookups divide an id to find its fixture, search that fixture's entry, and fall back to
 * shared static defaults. Ids number a fixture's items column by column while the stored index
 * runs row by row, so one cannot stand in for the other. The neighbour and offset queries rely on
 * the columns and rows saved with the entry.
 */
#include "mirel/MirelModeCache.h"

#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/MirelAdjacentFixtures.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ConstArrayIterator.h"
#include "vortan_core/Log.h"

namespace {

MirelModeCache *cacheInstance = nullptr;

constexpr qint32 SeamsPerFixture = MirelItems::MaxSeams;
constexpr qint32 ModulesPerFixture = MirelItems::MaxModules;
constexpr qint32 FirstModuleId = MirelItems::FirstModuleId;
constexpr qint32 FirstFixtureItemId = MirelItems::FirstPanelId;
// Four kind bits (4, 8, 16 and 32) all count as seams; a mask with at least one of them set takes
// the seam path, which is tested before the module bit in fixtureOfItem and offsetItem.
constexpr quint32 SeamKinds = 0x3C;
constexpr quint32 ModuleKind = 1;

bool excludedClass(const FixtureTemplate &fixtureTemplate)
{
    return fixtureTemplate.fixtureClass == FixtureClass::RootNode ||
        fixtureTemplate.fixtureClass == FixtureClass::Subdevice;
}

// Compares every seam field, not just the flags, so a difference in position or id also makes
// updateFixture run its seam pass.
bool sameSeam(const MirelSeam &a, const MirelSeam &b)
{
    return a.x == b.x && a.y == b.y && a.id == b.id && a.selected == b.selected && a.highlighted == b.highlighted &&
        a.vertical == b.vertical && a.visible == b.visible && a.enabled == b.enabled && a.panelEdge == b.panelEdge;
}

bool sameModule(const MirelModule &a, const MirelModule &b)
{
    return a.x == b.x && a.y == b.y && a.id == b.id && a.selected == b.selected && a.highlighted == b.highlighted;
}

// The order of the elements counts: the same items in another order are reported as different. The
// size test comes first, so b[k] stays in range.
template<class T, class Same> bool sameLists(const std::vector<T> &a, const std::vector<T> &b, Same same)
{
    if (a.size() != b.size())
        return false;
    for (size_t k = 0; k < a.size(); ++k)
        if (!same(a[k], b[k]))
            return false;
    return true;
}

} // namespace

MirelModeCache &MirelModeCache::instance()
{
    // Created on first use without a lock, which fits the rule that the cache belongs to the main
    // thread.
    if (!cacheInstance)
        cacheInstance = new MirelModeCache;
    return *cacheInstance;
}

void MirelModeCache::destroyInstance()
{
    delete cacheInstance;
    // Resetting the pointer lets a later instance() create a fresh, empty cache instead of
    // returning the deleted one. References obtained before this call are dangling afterwards.
    cacheInstance = nullptr;
}

const MirelModeCache::SeamInfo &MirelModeCache::defaultSeam()
{
    // There has to be exactly one such object: hasSeam recognises a miss by comparing addresses,
    // so returning a copy or a second default would make unknown seams look cached.
    static const SeamInfo seam;
    return seam;
}

void MirelModeCache::clear()
{
    m_entries.clear();
    m_selectedSeams.clear();
    m_highlightedSeams.clear();
    m_selectedModules.clear();
    m_highlightedModules.clear();
    m_selectedFixtures.clear();
    m_highlightedFixtures.clear();
    // Forgetting the refusals too means that an oversized fixture in the next project, or in the
    // same one reopened, is logged again.
    m_refused.clear();
}

void MirelModeCache::rebuild()
{
    // Walks the committed fixtures, not the item array, so the id passed on is a fixture id.
    // addFixture then looks for the items stored under that same id and skips fixtures that have
    // none.
    Archive::ConstArrayIterator fixtures = Archive::ConstArrayIterator::committed(FIXTURE_ARRAY_ID);
    while (fixtures.next()) {
        const auto *fixture = fixtures.object().as<Fixture>();
        if (!fixture)
            continue;
        const auto *fixtureTemplate =
            Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, fixture->templateId).as<FixtureTemplate>();
        if (fixtureTemplate && !excludedClass(*fixtureTemplate))
            addFixture(fixtures.id());
    }
}

void MirelModeCache::applyItemChanges(const Archive::ArrayChange<MirelItems> &change)
{
    for (const auto &added : change.added) {
        // The class is judged by the template id carried in the items; addFixture looks the
        // template up again through the fixture itself and takes the grid from there.
        const auto *fixtureTemplate =
            Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, added->fixtureTemplateId).as<FixtureTemplate>();
        if (fixtureTemplate && !excludedClass(*fixtureTemplate))
            addFixture(added->id());
    }
    for (const auto &removed : change.removed) {
        const quint32 fixtureId = removed->id();
        m_entries.erase(fixtureId);
        // The keys stay with empty lists: readers iterating them see the fixture emptied.
        m_selectedSeams[fixtureId].clear();
        m_highlightedSeams[fixtureId].clear();
        m_selectedModules[fixtureId].clear();
        m_highlightedModules[fixtureId].clear();
        m_selectedFixtures[fixtureId].clear();
        m_highlightedFixtures[fixtureId].clear();
    }
    for (const auto &changed : change.changed)
        updateFixture(*changed.oldObject, *changed.newObject);
}

// Builds the entry from the archive. It returns without an entry when the items, the fixture, its
// template or the canvas properties are absent, when the seam list is empty, or when the grid is
// too large. An entry that already exists is left untouched, so a template change has to go
// through removeFixture first.
void MirelModeCache::addFixture(quint32 fixtureId)
{
    const auto *items = Archive::getObject(MIREL_ITEMS_ARRAY_ID, fixtureId).as<MirelItems>();
    if (!items || items->seams.empty())
        return;
    const auto *fixture = Archive::getObject(FIXTURE_ARRAY_ID, fixtureId).as<Fixture>();
    if (!fixture)
        return;
    const auto *fixtureTemplate =
        Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, fixture->templateId).as<FixtureTemplate>();
    if (!fixtureTemplate || !Archive::getObject(canvasPropertiesRef).as<CanvasProperties>())
        return;
    const qint32 columns = fixtureTemplate->horizontalLdms;
    const qint32 rows = fixtureTemplate->verticalLdms;
    // A stored project may hold a grid the item numbering cannot take: its ids would address the
    // next fixture's panels.
    const qint64 seamCount = qint64(columns + 1) * rows + qint64(columns) * (rows + 1);
    // With limits of 1024 seams and 256 modules, a 16 x 16 grid has 17 x 16 + 16 x 17 = 544 seams
    // and exactly 256 modules and is accepted; 17 x 16 has 272 modules and is refused. The 64-bit
    // products keep a large stored grid from wrapping round to a small count.
    const qint64 moduleCount = qint64(columns) * rows;
    if (fixtureId >= MirelItems::FixtureCapacity || seamCount > SeamsPerFixture || moduleCount > ModulesPerFixture) {
        // insert reports whether the id was new, so the warning appears once per fixture until
        // clear() empties the set.
        if (m_refused.insert(fixtureId).second)
            logMessage(LogPriorities::Warning,
                       "MirelModeCache: fixture %u left out of seam adjustment: its template has %lld seams and "
                       "%lld modules (at most %d and %d)",
                       fixtureId, static_cast<long long>(seamCount), static_cast<long long>(moduleCount),
                       SeamsPerFixture, ModulesPerFixture);
        return;
    }
    if (m_entries.count(fixtureId))
        return;

    Entry entry;
    entry.columns = columns;
    entry.rows = rows;
    entry.seams.reserve(items->seams.size());
    for (const MirelSeam &seam : items->seams) {
        SeamInfo info;
        info.selected = seam.selected;
        info.highlighted = seam.highlighted;
        info.column = seam.x;
        info.row = seam.y;
        info.id = seam.id;
        // Row-major, unlike the id. In a grid of 4 columns and 3 rows the vertical seam at column
        // 3, row 1 has index 3 + 1 x 5 = 8, while its id is the fixture's first seam id plus 3 x 3
        // + 1 = 10.
        info.index = seam.vertical ? seam.x + seam.y * (columns + 1) : seam.x + seam.y * columns;
        info.edge = seam.panelEdge;
        // The item's own enabled flag comes in with its first change.
        info.enabled = 1;
        info.visible = seam.visible;
        info.vertical = seam.vertical;
        entry.seams.push_back(info);
    }
    entry.modules.reserve(items->modules.size());
    for (const MirelModule &module : items->modules) {
        ModuleInfo info;
        info.selected = module.selected;
        info.highlighted = module.highlighted;
        info.column = module.x;
        info.row = module.y;
        info.id = module.id;
        // Modules have no extra boundary, so a row advances by columns and not by columns + 1.
        info.index = module.x + module.y * columns;
        entry.modules.push_back(info);
    }
    entry.fixtureItem.selected = items->panelItem.selected;
    entry.fixtureItem.highlighted = items->panelItem.highlighted;
    entry.fixtureItem.id = items->panelItem.id;
    m_entries.emplace(fixtureId, std::move(entry));
}

// Drops the list keys as well, whereas applyItemChanges leaves them with empty lists when the
// items are removed.
void MirelModeCache::removeFixture(quint32 fixtureId)
{
    m_entries.erase(fixtureId);
    m_selectedSeams.erase(fixtureId);
    m_highlightedSeams.erase(fixtureId);
    m_selectedModules.erase(fixtureId);
    m_highlightedModules.erase(fixtureId);
    m_selectedFixtures.erase(fixtureId);
    m_highlightedFixtures.erase(fixtureId);
}

void MirelModeCache::updateFixture(const MirelItems &oldItems, const MirelItems &newItems)
{
    const quint32 fixtureId = newItems.id();
    // A new template can change the grid and with it each position, id and index, so nothing is
    // patched: the entry is thrown away and read again from the archive.
    if (oldItems.fixtureTemplateId != newItems.fixtureTemplateId) {
        removeFixture(fixtureId);
        addFixture(fixtureId);
        return;
    }
    // Flags only: positions, ids and indices change with the template alone.
    if (!sameLists(oldItems.seams, newItems.seams, sameSeam)) {
        // The references into the maps stay valid while other keys are inserted, as std::map does
        // not move its nodes.
        Entry &entry = m_entries[fixtureId];
        std::vector<SeamInfo> &selected = m_selectedSeams[fixtureId];
        std::vector<SeamInfo> &highlighted = m_highlightedSeams[fixtureId];
        selected.clear();
        highlighted.clear();
        // Items are matched by position in the list, which works because the entry was filled in
        // the order of the items. The second bound stops the loop when the entry holds fewer seams
        // than the new list.
        for (size_t k = 0; k < newItems.seams.size() && k < entry.seams.size(); ++k) {
            const MirelSeam &seam = newItems.seams[k];
            SeamInfo &info = entry.seams[k];
            info.selected = seam.selected;
            info.highlighted = seam.highlighted;
            info.enabled = seam.enabled;
            info.visible = seam.visible;
            // The lists hold copies of info, so the flags must be written first; pushing earlier
            // would store the old state. Both lists are rebuilt whole, which keeps them in seam
            // order without searching for what changed.
            if (info.highlighted)
                highlighted.push_back(info);
            if (info.selected)
                selected.push_back(info);
        }
    }
    if (!sameLists(oldItems.modules, newItems.modules, sameModule)) {
        Entry &entry = m_entries[fixtureId];
        std::vector<ModuleInfo> &selected = m_selectedModules[fixtureId];
        std::vector<ModuleInfo> &highlighted = m_highlightedModules[fixtureId];
        selected.clear();
        highlighted.clear();
        // Same scheme as for the seams: matched by position, flags updated first, then copied into
        // the lists.
        for (size_t k = 0; k < newItems.modules.size() && k < entry.modules.size(); ++k) {
            ModuleInfo &info = entry.modules[k];
            info.selected = newItems.modules[k].selected;
            info.highlighted = newItems.modules[k].highlighted;
            if (info.highlighted)
                highlighted.push_back(info);
            if (info.selected)
                selected.push_back(info);
        }
    }
    if (!sameModule(oldItems.panelItem, newItems.panelItem)) {
        std::vector<ModuleInfo> &selected = m_selectedFixtures[fixtureId];
        std::vector<ModuleInfo> &highlighted = m_highlightedFixtures[fixtureId];
        selected.clear();
        highlighted.clear();
        // Unlike the seam and module lists, which keep an empty list under the key, a fixture item
        // that is not flagged loses its key altogether. A key in these two maps after this step
        // therefore means a flagged fixture. The selected and highlighted references must not be
        // used after the erase.
        Entry &entry = m_entries[fixtureId];
        entry.fixtureItem.selected = newItems.panelItem.selected;
        entry.fixtureItem.highlighted = newItems.panelItem.highlighted;
        if (entry.fixtureItem.selected)
            selected.push_back(entry.fixtureItem);
        else
            m_selectedFixtures.erase(fixtureId);
        if (entry.fixtureItem.highlighted)
            highlighted.push_back(entry.fixtureItem);
        else
            m_highlightedFixtures.erase(fixtureId);
    }
}

const MirelModeCache::Entry &MirelModeCache::entry(quint32 fixtureId) const
{
    // Has 0 columns and 0 rows, which is why offsetItem answers -1 for a fixture that is not
    // cached.
    static const Entry empty;
    const auto found = m_entries.find(fixtureId);
    return found == m_entries.end() ? empty : found->second;
}

// The division picks the fixture, then its seams are searched one by one for the exact id. An id
// in the range of a cached fixture but beyond its last seam therefore gives the default and not a
// neighbour's seam.
const MirelModeCache::SeamInfo &MirelModeCache::seam(qint32 seamId) const
{
    const Entry &e = entry(quint32(seamId / SeamsPerFixture));
    for (const SeamInfo &s : e.seams)
        if (s.id == seamId)
            return s;
    return defaultSeam();
}

const MirelModeCache::ModuleInfo &MirelModeCache::module(qint32 moduleId) const
{
    static const ModuleInfo zero;
    const Entry &e = entry(quint32((moduleId - FirstModuleId) / ModulesPerFixture));
    for (const ModuleInfo &m : e.modules)
        if (m.id == moduleId)
            return m;
    return zero;
}

// With 1024 ids per fixture for seams and 256 for modules, seam 3077, module 2253573 and fixture
// item 2816003 all resolve to fixture 3. The result is not checked against the cache.
qint32 MirelModeCache::fixtureOfItem(qint32 id, quint32 kindMask)
{
    if (kindMask & SeamKinds)
        return id / SeamsPerFixture;
    if (kindMask & ModuleKind)
        return (id - FirstModuleId) / ModulesPerFixture;
    return id - FirstFixtureItemId;
}

qint32 MirelModeCache::fixtureOfItemId(qint32 id)
{
    return fixtureOfItem(id, quint32(mirelItemKindMask(id)));
}

// Turns the id back into column and row, adds the offsets, checks the bounds and encodes again.
// Within a fixture the vertical seams come first, (columns + 1) x rows of them, followed by the
// horizontal ones; both groups run down a column before moving to the next.
qint32 MirelModeCache::offsetItem(qint32 columnOffset, qint32 rowOffset, quint32 fixtureId, qint32 id, quint32 kindMask,
                                  bool perpendicular) const
{
    const Entry &e = entry(fixtureId);
    const qint32 columns = e.columns;
    const qint32 rows = e.rows;
    const qint32 firstSeam = qint32(fixtureId) * SeamsPerFixture;
    if (kindMask & SeamKinds) {
        const bool vertical = seam(id).vertical;
        const qint32 n = id - firstSeam;
        qint32 c = 0;
        qint32 r = 0;
        if (vertical) {
            if (rows == 0)
                return -1;
            // In a 4 x 3 grid, n = 7 is column 2, row 1. One column to the right gives 3 x 3 + 1 =
            // 10; the perpendicular seam without an offset is horizontal and gives 15 + 2 x 4 + 1
            // = 24.
            c = n / rows;
            r = n % rows;
        } else {
            const qint32 local = n - (columns + 1) * rows;
            c = local / (rows + 1);
            r = local % (rows + 1);
        }
        c += columnOffset;
        r += rowOffset;
        const bool resultVertical = perpendicular ? !vertical : vertical;
        if (resultVertical) {
            // The limits depend on the resulting orientation: a vertical seam has one more column
            // than the grid, a horizontal one one more row.
            if (c < 0 || c > columns || r < 0 || r > rows - 1)
                return -1;
            return firstSeam + c * rows + r;
        }
        if (c < 0 || c > columns - 1 || r < 0 || r > rows)
            return -1;
        return firstSeam + (columns + 1) * rows + c * (rows + 1) + r;
    }
    if (kindMask & ModuleKind) {
        if (rows == 0)
            return -1;
        const qint32 n = id - FirstModuleId - qint32(fixtureId) * ModulesPerFixture;
        const qint32 c = n / rows + columnOffset;
        const qint32 r = n % rows + rowOffset;
        if (c < 0 || c > columns - 1 || r < 0 || r > rows - 1)
            return -1;
        return FirstModuleId + qint32(fixtureId) * ModulesPerFixture + c * rows + r;
    }
    return columns >= 1 && rows >= 1 ? 0 : -1;
}

// Encodes in the same column-first order as offsetItem but checks no bounds, so the caller must
// pass a position inside the grid. When the mask names neither seams nor modules, the number is
// returned without a fixture base.
qint32 MirelModeCache::itemId(quint32 fixtureId, qint32 column, qint32 row, bool vertical, quint32 kindMask) const
{
    const Entry &e = entry(fixtureId);
    const qint32 firstSeam = qint32(fixtureId) * SeamsPerFixture;
    const qint32 firstModule = FirstModuleId + qint32(fixtureId) * ModulesPerFixture;
    if (vertical) {
        const qint32 local = column * e.rows + row;
        if (kindMask & SeamKinds)
            return firstSeam + local;
        if (kindMask & ModuleKind)
            return firstModule + local;
        return local;
    }
    if (kindMask & ModuleKind) {
        const qint32 local = column * e.rows + row;
        return (kindMask & SeamKinds) ? firstSeam + local : firstModule + local;
    }
    const qint32 local = (e.columns + 1) * e.rows + column * (e.rows + 1) + row;
    return (kindMask & SeamKinds) ? firstSeam + local : local;
}

// Yields a single edge bit. The position along the seam's own direction plays no part: a vertical
// seam in the top row is still InsideSeam unless its column is 0 or the last boundary.
quint32 MirelModeCache::seamEdge(const Entry &entry, const SeamInfo &seam)
{
    if (seam.vertical)
        return seam.column == 0 ? 4 : seam.column == entry.columns ? 8 : InsideSeam;
    return seam.row == 0 ? 1 : seam.row == entry.rows ? 2 : InsideSeam;
}

qint64 MirelModeCache::adjacentSeam(qint32 seamId) const
{
    const quint32 fixtureId = quint32(seamId / SeamsPerFixture);
    const Entry &e = entry(fixtureId);
    const SeamInfo &s = seam(seamId);
    // Always one bit, and compared for equality below, so a record whose ownEdges combines several
    // bits does not match.
    const quint32 edge = seamEdge(e, s);
    const auto *adjacent = Archive::getObject(mirelAdjacentFixturesRef).as<MirelAdjacentFixtures>();
    if (!adjacent)
        return -1;
    for (const MirelAdjacentFixtures::AdjacentEdge &record : adjacent->adjacentTo(fixtureId)) {
        if (quint32(record.ownEdges) != edge)
            continue;
        // The own counts: only a neighbour with the same grid has the seam there.
        qint32 column = 0;
        qint32 row = 0;
        // The seam continues on the opposite side of the neighbour: a left seam (4) meets the
        // neighbour's last column boundary, a right seam (8) its boundary 0, and top and bottom
        // likewise with rows. The position along the edge is kept.
        switch (edge) {
        case 4:
            column = e.columns;
            row = s.row;
            break;
        case 8:
            row = s.row;
            break;
        case 1:
            column = s.column;
            row = e.rows;
            break;
        case 2:
            column = s.column;
            break;
        default:
            break;
        }
        for (const SeamInfo &other : entry(record.fixtureId).seams) {
            if (other.column == column && other.row == row && other.vertical == s.vertical)
                return qint64(quint64(quint32(other.id)) << 32 | record.fixtureId);
        }
    }
    return -1;
}

void MirelModeCache::edgeSeamItems(std::vector<qint32> &ids, quint32 fixtureId, quint32 edges) const
{
    const auto found = m_entries.find(fixtureId);
    if (found == m_entries.end())
        return;
    const Entry &e = found->second;
    // Left and top lie at boundary 0, right at columns and bottom at rows. For edges 8 in a 4 x 3
    // grid this selects the vertical seams of column 4, the local numbers 12, 13 and 14. An edge
    // mask of 15 ignores both values and uses the stored edge bits.
    const qint32 bound = (edges & 8) ? e.columns : (edges & 2) ? e.rows : 0;
    const bool wantVertical = (edges & 0xC) != 0;
    for (const SeamInfo &s : e.seams) {
        if (edges == 15) {
            if (s.edge)
                ids.push_back(s.id);
        } else if (bool(s.vertical) == wantVertical && (s.vertical ? s.column : s.row) == bound) {
            ids.push_back(s.id);
        }
    }
}
