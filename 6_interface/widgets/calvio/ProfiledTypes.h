#pragma once
// The manufacturers and fixture types that have at least one Calvio profile, as a two-level tree
// for picking a type filter: manufacturer rows, each with the type rows of its keys, in order of
// first appearance. Column 0 only; Qt::DisplayRole gives the name and FixTemplateKeyRole the key
// (a manufacturer row's key has family and product 0xFF). Each type row counts its profiles and
// goes with its last one; a manufacturer row goes with its last type row. Main thread only.

#include "archive/ArrayChange.h"
#include "zentavo_objects/CachedProfile.h"

#include <QAbstractItemModel>
#include <QPointer>
#include <QString>

#include <vector>

class FixtureLibrary;

namespace Calvio::Models {

class ProfiledTypes : public QAbstractItemModel
{
    Q_OBJECT

public:
    // The internal id of a manufacturer index; a type index holds its manufacturer's row.
    static constexpr quintptr ManufacturerMarker = 0xFFFFFFFFu;

    struct TypeRow
    {
        FixTemplateKey key;
        QString name;
        int profileCount = 0;
    };
    struct ManufacturerRow
    {
        quint16 manufacturerId = 0xFFFF;
        QString name;
        std::vector<TypeRow> types;
    };

    // Builds the rows from the current database. The library is not owned; once it is gone, names
    // are the keys' texts.
    explicit ProfiledTypes(FixtureLibrary *library, QObject *parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Counts one more profile of the key, adding its rows as needed.
    void addKey(const FixTemplateKey &key);
    // Counts one profile of the key less, removing its rows at zero; an unknown key does nothing.
    void releaseKey(const FixTemplateKey &key);
    // The added keys first, then the removed ones.
    void applyChanges(const Archive::ArrayChange<CachedProfile> &changes);
    // Re-reads every manufacturer and type name.
    void refreshNames();

    const std::vector<ManufacturerRow> &manufacturers() const { return m_manufacturers; }

private:
    QPointer<FixtureLibrary> m_library; // null once the library is gone
    std::vector<ManufacturerRow> m_manufacturers;
};

} // namespace Calvio::Models
