#pragma once
// Every fixture of every loaded pack as a two-level tree: one top-level row per manufacturer (in
// the manufacturers' order), one child row per (panel type, pack) source in the sources' order
// (by key, then pack position), seven columns. Reads the stores in place on every call, so it is
// consistent only between the library's change signals, which reset it. The library's thread.

#include "fixture_library/FixturePack.h"

#include <QAbstractItemModel>
#include <QModelIndexList>

class FixTemplateCache;
class FixtureLibraryData;
class ManusContainer;

class AllFixPacksModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum Column {
        TypeColumn,
        FirmwareColumn,
        StatusColumn,
        ConfigVersionColumn,
        SourcePackColumn,
        ResolutionColumn,
        MaximumFrameRateColumn,
        ColumnCount
    };
    // The internal id of a manufacturer index; a source index holds its manufacturer's row.
    static constexpr quintptr ManufacturerId = 0xFFFFFFFF;

    AllFixPacksModel(const FixTemplateCache &templates, const ManusContainer &manufacturers,
                     const FixtureLibraryData &data);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The manufacturer row of a manufacturer-level key (family or product 0xFF, or manufacturer
    // 0xFFFF), else the rows of every source of the key; empty for an unknown manufacturer.
    QModelIndexList indexesOfFixture(const FixTemplateKey &key, int column) const;
    void resetModel();

private:
    QVariant sourceData(int manufacturerRow, int sourceRow, int column, int role) const;

    const FixTemplateCache &m_templates;
    const ManusContainer &m_manufacturers;
    const FixtureLibraryData &m_data;
};
