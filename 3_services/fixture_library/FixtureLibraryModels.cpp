/*
 * Builds the library's item models as a chain and keeps them in step. The tree of all packs is the
 * source; the library view and the per-pack content models filter it, and the flat list reads the
 * library view. Resets therefore start at the tree. The lookup at the end goes from a key through
 * the tree's rows to a row of a proxy.
 */
#include "fixture_library/FixtureLibraryModels.h"

#include "fixture_library/FixtureLibrary.h"

FixtureLibraryModels::FixtureLibraryModels(const FixtureLibrary &library)
    : m_allFixPacks(
          std::make_unique<AllFixPacksModel>(library.fixtureCache(), library.manufacturers(), library.libraryData())),
      m_libraryModel(std::make_unique<FixtureLibraryModel>(m_allFixPacks.get(), library.libraryData())),
      m_packHeaders(std::make_unique<FixturePackHeadersModel>(library.libraryData())),
      m_fixtureList(std::make_unique<FixtureListModel>(m_libraryModel.get(), library))
{ }

FixtureLibraryModels::~FixtureLibraryModels()
{
    // The list goes before the view it points to, and the proxies before the tree: as QObject
    // parent of m_libraryModel, the tree would otherwise delete it under its unique_ptr.
    m_fixtureList.reset();
    m_contentModels.clear();
    m_packHeaders.reset();
    m_libraryModel.reset();
    m_allFixPacks.reset();
}

void FixtureLibraryModels::resetModels()
{
    m_allFixPacks->resetModel();
    m_libraryModel->invalidate();
    m_packHeaders->resetModel();
}

void FixtureLibraryModels::addPackContentModel(const FixturePack::Id &id)
{
    if (m_contentModels.count(id) == 0)
        m_contentModels.emplace(id, std::make_unique<FixturePackContentModel>(m_allFixPacks.get(), id));
}

void FixtureLibraryModels::removePackContentModel(const FixturePack::Id &id)
{
    m_contentModels.erase(id);
}

void FixtureLibraryModels::clearPackContentModels()
{
    m_contentModels.clear();
}

void FixtureLibraryModels::rebuildPackContentModels(const FixturePackIdVec &order)
{
    clearPackContentModels();
    for (const FixturePack::Id &id : order)
        addPackContentModel(id);
}

FixturePackContentModel *FixtureLibraryModels::packContentModel(const FixturePack::Id &id) const
{
    // The map keeps ownership, so the pointer ends with removal, clearing or rebuilding.
    const auto found = m_contentModels.find(id);
    return found == m_contentModels.end() ? nullptr : found->second.get();
}

QModelIndex indexOfFixture(const QSortFilterProxyModel &proxy, const FixTemplateKey &key, int column)
{
    const auto *source = qobject_cast<const AllFixPacksModel *>(proxy.sourceModel());
    if (!source)
        return QModelIndex();
    for (const QModelIndex &index : source->indexesOfFixture(key, column)) {
        // If packs A and B both list the key and B wins, the library view rejects A's row and B's
        // is mapped.
        const auto *filter = qobject_cast<const AllPacksFilterModel *>(&proxy);
        const bool accepted =
            filter ? filter->filterAcceptsRow(index.row(), index.parent()) : proxy.mapFromSource(index).isValid();
        if (accepted)
            return proxy.mapFromSource(index);
    }
    return QModelIndex();
}
