#pragma once
// The seam engine's in-memory copy of every fixture's adjustment items ("mirel_items" array 12):
// per fixture its seams, modules and the fixture item with their flags and grid positions, and
// the lists of those selected or highlighted. Readers resolve item ids without touching the
// database.
//
// Item ids: seams fixture x 1024 + n, modules 2252800 + fixture x 256 + n, fixture items
// 2816000 + fixture. A fixture whose template has more than 1024 seams or 256 modules gets no
// entry: its ids would run into the next fixture's.
//
// One process-wide object; the application object fills it when a project is opened
// (`rebuild`), feeds it every change of the array (`applyItemChanges`) and empties it when the
// project closes (`clear`). References returned stay valid until the next change of the cache.
// Main thread only.

#include "zentavo_objects/MirelItems.h"

#include "archive/ArrayChange.h"

#include <QObject>

#include <map>
#include <set>
#include <vector>

class MirelModeCache : public QObject
{
public:
    // Edge bits of a seam: 1 top, 2 bottom, 4 left, 8 right of the fixture outline, 16 inside.
    static constexpr quint32 InsideSeam = 16;

    struct SeamInfo
    {
        quint8 selected = 0;
        quint8 highlighted = 0;
        qint32 column = 0; // vertical seams: the column boundary 0..columns
        qint32 row = 0; // horizontal seams: the row boundary 0..rows
        qint32 id = 0;
        // Row-major: vertical column + row x (columns + 1), horizontal column + row x columns;
        // the instance of the seam's parameters on the receiver card.
        qint32 index = 0;
        quint8 edge = 0;
        quint8 enabled = 1;
        quint8 visible = 1;
        quint8 vertical = 0;
    };

    struct ModuleInfo
    {
        quint8 selected = 0;
        quint8 highlighted = 0;
        qint32 column = 0;
        qint32 row = 0;
        qint32 id = 0;
        qint32 index = 0; // column + row x columns
    };

    struct Entry
    {
        std::vector<SeamInfo> seams; // in the order of MirelItems
        std::vector<ModuleInfo> modules;
        ModuleInfo fixtureItem;
        qint32 columns = 0;
        qint32 rows = 0;
    };

    using SeamLists = std::map<quint32, std::vector<SeamInfo>>;
    using ModuleLists = std::map<quint32, std::vector<ModuleInfo>>;

    static MirelModeCache &instance();
    static void destroyInstance();

    void clear();
    // Adds an entry for every fixture of the committed project whose template is of neither class
    // 1 nor 2; existing entries stay as they are.
    void rebuild();
    void applyItemChanges(const Archive::ArrayChange<MirelItems> &change);

    // The empty default entry, the default seam (enabled and visible) or the zero module when the
    // fixture or the item is not cached.
    const Entry &entry(quint32 fixtureId) const;
    const std::vector<SeamInfo> &seams(quint32 fixtureId) const { return entry(fixtureId).seams; }
    const std::vector<ModuleInfo> &modules(quint32 fixtureId) const { return entry(fixtureId).modules; }
    const ModuleInfo &fixtureItem(quint32 fixtureId) const { return entry(fixtureId).fixtureItem; }
    const SeamInfo &seam(qint32 seamId) const;
    const ModuleInfo &module(qint32 moduleId) const;
    // Whether seam(seamId) names a cached seam rather than the default.
    bool hasSeam(qint32 seamId) const { return &seam(seamId) != &defaultSeam(); }

    // The fixture of an id of the kind the mask names (0x3C seams, 1 modules, else fixture items).
    static qint32 fixtureOfItem(qint32 id, quint32 kindMask);
    static qint32 fixtureOfItemId(qint32 id);

    // The id of the item dc columns and dr rows away (a seam turned to the other orientation when
    // perpendicular); -1 outside the fixture's grid. Other kinds: 0 for a fixture with a grid.
    qint32 offsetItem(qint32 columnOffset, qint32 rowOffset, quint32 fixtureId, qint32 id, quint32 kindMask,
                      bool perpendicular) const;
    qint32 itemId(quint32 fixtureId, qint32 column, qint32 row, bool vertical, quint32 kindMask) const;
    static quint32 seamEdge(const Entry &entry, const SeamInfo &seam);
    // (neighbour seam id << 32) | neighbour fixture id of the seam of a touching fixture with the
    // same grid that continues the seam; -1 when there is none.
    qint64 adjacentSeam(qint32 seamId) const;
    // Appends the ids of the seams on the outline edge (1, 2, 4, 8; 15: every outline seam once),
    // in seam list order, which runs along the edge.
    void edgeSeamItems(std::vector<qint32> &ids, quint32 fixtureId, quint32 edges) const;

    const std::map<quint32, Entry> &entries() const { return m_entries; }
    const SeamLists &selectedSeams() const { return m_selectedSeams; }
    const SeamLists &highlightedSeams() const { return m_highlightedSeams; }
    const ModuleLists &selectedModules() const { return m_selectedModules; }
    const ModuleLists &highlightedModules() const { return m_highlightedModules; }
    const ModuleLists &selectedFixtures() const { return m_selectedFixtures; }
    const ModuleLists &highlightedFixtures() const { return m_highlightedFixtures; }

private:
    MirelModeCache() = default;
    ~MirelModeCache() override = default;

    static const SeamInfo &defaultSeam();
    void addFixture(quint32 fixtureId);
    void removeFixture(quint32 fixtureId);
    void updateFixture(const MirelItems &oldItems, const MirelItems &newItems);

    std::map<quint32, Entry> m_entries;
    SeamLists m_selectedSeams;
    SeamLists m_highlightedSeams;
    ModuleLists m_selectedModules;
    ModuleLists m_highlightedModules;
    ModuleLists m_selectedFixtures;
    ModuleLists m_highlightedFixtures;
    // Fixtures already logged for an oversized template, so that a rebuild logs each once.
    std::set<quint32> m_refused;
};
