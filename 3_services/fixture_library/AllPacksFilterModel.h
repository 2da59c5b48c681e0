#pragma once
// A sorted, filtered view of AllFixPacksModel: a subclass decides which (panel type, pack) source
// rows show; a manufacturer row shows when at least one of its sources does. Rows sort by their
// display text in natural order, case folded. The set of shown manufacturers is rebuilt when the
// source resets or gains or loses rows, so a new proxy shows no rows until the source's next
// reset. Lives with its source on the library's thread.

#include "fixture_library/FixturePack.h"

#include <QSortFilterProxyModel>

#include <set>

class AllFixPacksModel;

class AllPacksFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    // The source is the proxy's QObject parent.
    explicit AllPacksFilterModel(AllFixPacksModel *source);

    // Whether the source row at the index (a source row of the AllFixPacksModel) is accepted.
    bool acceptsFixtureIndex(const QModelIndex &sourceIndex) const;
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
    virtual bool acceptsFixture(const FixTemplateKey &key, const FixturePack::Id &packId,
                                FixtureClass fixtureClass) const = 0;

private:
    // With a reset of this model of its own, and with the set alone.
    void rebuildVisibleManufacturers();
    void collectVisibleManufacturers();

    std::set<quint16> m_visibleManufacturers;
};
