#pragma once
// The table of the Calvio profiles the unit holds: one row per Calvio::CachedProfile of array
// "calvio_profiles" of the current database, in ascending object id at construction and in the
// order of their arrival afterwards. Six columns: name, creation date, fixture type, version and
// firmware ("2.1 4.3 r12"), the fixture type's operating modes the profile misses, notes (also the
// tool tip). Rows change only through applyChanges; the fixture type names are re-read when the
// library's fixtures change or the language does. No sorting. Main thread only.

#include "archive/ArrayChange.h"
#include "zentavo_objects/CachedProfile.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class FixtureLibrary;

namespace Calvio::Models {

// The 32-bit value of a key: manufacturer << 16 | family << 8 | product.
quint32 fixTemplateKeyValue(const FixTemplateKey &key);
FixTemplateKey fixTemplateKeyFromValue(quint32 value);

class AvailableProfiles : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { NameColumn, CreationDateColumn, FixtureTypeColumn, FirmwareColumn, MissingModesColumn, NotesColumn };
    static constexpr int ColumnCount = 6;

    struct Entry
    {
        std::shared_ptr<const CachedProfile> profile; // keeps the object alive
        QString fixtureTypeName;
        QString missingModes; // ", "-joined, or "Unknown" for a type the library does not know
    };

    // Builds the rows from the current database (none when it has no such array). The library is
    // not owned; once it is gone, names are the keys' texts.
    explicit AvailableProfiles(FixtureLibrary *library, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Null for an index that names no entry.
    const Entry *entryAt(const QModelIndex &index) const;
    std::shared_ptr<const CachedProfile> profileAt(const QModelIndex &index) const;
    // The library the names come from; not owned.
    // Null once the library is gone.
    FixtureLibrary *library() const;

    // Appends the added profiles, then removes the rows of the removed ones; modifications are
    // not looked at.
    void applyChanges(const Archive::ArrayChange<CachedProfile> &changes);
    // Re-reads column 2 of every row (column 4 stays).
    void refreshFixtureNames();

signals:
    // For every entry added, with its profile's key value, just before the entry is appended.
    void newProfile(quint32 profileFixTemplateKey);

private:
    void addEntry(std::shared_ptr<const CachedProfile> profile);

    QPointer<FixtureLibrary> m_library; // null once the library is gone
    std::vector<Entry> m_entries;
};

} // namespace Calvio::Models
