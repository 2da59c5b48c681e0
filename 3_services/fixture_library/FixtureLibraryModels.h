#pragma once
// The item models of the fixture library: the tree of every source of every pack, the library
// view over it (each panel type from its winning pack), one content model per loaded pack, the
// flat list of the winning templates and the pack headers. The library resets them at the
// beginning and at the end of every change of its stores, and adds and removes the content
// models as its packs come and go. Built with the library, after its stores, and destroyed in
// reverse order (each proxy before its source). The library's thread only.

#include "fixture_library/AllFixPacksModel.h"
#include "fixture_library/FixtureLibraryModel.h"
#include "fixture_library/FixtureListModel.h"
#include "fixture_library/FixturePack.h"
#include "fixture_library/FixturePackContentModel.h"
#include "fixture_library/FixturePackHeadersModel.h"
#include "fixture_library/FixturePackOrderStreamer.h"

#include <QObject>

#include <map>
#include <memory>

class FixtureLibrary;
class QAbstractProxyModel;

class FixtureLibraryModels : public QObject
{
    Q_OBJECT

public:
    // Reads the library's stores; the list model asks the library for templates and names.
    explicit FixtureLibraryModels(const FixtureLibrary &library);
    ~FixtureLibraryModels() override;

    // Resets the tree (and with it every proxy and the list), the library view and the headers.
    void resetModels();
    // A second model for an id is discarded; removing one that is not there does nothing.
    void addPackContentModel(const FixturePack::Id &id);
    void removePackContentModel(const FixturePack::Id &id);
    void clearPackContentModels();
    // Deletes every content model and makes one per id of the order.
    void rebuildPackContentModels(const FixturePackIdVec &order);
    // Null when the pack has none.
    FixturePackContentModel *packContentModel(const FixturePack::Id &id) const;

    AllFixPacksModel &allFixPacksModel() { return *m_allFixPacks; }
    FixtureLibraryModel &fixtureLibraryModel() { return *m_libraryModel; }
    FixturePackHeadersModel &packHeadersModel() { return *m_packHeaders; }
    FixtureListModel &fixtureListModel() { return *m_fixtureList; }

private:
    std::unique_ptr<AllFixPacksModel> m_allFixPacks;
    // Owned by its source as the QObject parent; destroyed here first.
    std::unique_ptr<FixtureLibraryModel> m_libraryModel;
    std::unique_ptr<FixturePackHeadersModel> m_packHeaders;
    std::map<FixturePack::Id, std::unique_ptr<FixturePackContentModel>> m_contentModels;
    std::unique_ptr<FixtureListModel> m_fixtureList;
};

// The proxy's index of the first of the key's source rows (AllFixPacksModel::indexesOfFixture)
// that the proxy accepts: with the library view, the row of the key's winning pack. Invalid when
// the proxy's source is no AllFixPacksModel or no row is accepted.
QModelIndex indexOfFixture(const QSortFilterProxyModel &proxy, const FixTemplateKey &key, int column);
