#pragma once
// The table of the per-fixture errors that the project's FixtureErrors object holds: one row per
// entry, sorted by fixture id, then kind; flat (only the root has rows). The platform
// configuration creates it and drives it: projectOpened re-reads the object, projectClosed
// empties the table and fixtureErrorsChanged applies each committed change as row insertions,
// removals and batched dataChanged, resetting only when the table or the new content is empty.
// Main thread.
//
// In its own namespace because the configuration's role of the same name (ItemModelRoles.h) is
// the interface it implements.

#include "models/AbstractErrorModel.h"
#include "models/ItemModelRoles.h"

#include "os/util/ModelHelper.h"
#include "zentavo_objects/FixtureErrors.h"

#include <map>

namespace ErrorModels {

class FixtureErrorModel : public AbstractErrorModel, public ModelHelper, public virtual ::FixtureErrorModel
{
    Q_OBJECT

public:
    using Entries = std::map<FixtureErrors::Key, QVariant>;

    explicit FixtureErrorModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Reads the project's FixtureErrors object; unchanged when there is none.
    void reload();
    void clear();
    // A change of the FixtureErrors object: merged into the rows when both the rows and the new
    // content are non-empty, else a reset. A removed object (or one of another class) empties
    // the table.
    void onFixtureErrorsChanged(const Archive::ObjectChangeSignal &change);
    // Replaces the whole content with a model reset; nothing when both are empty.
    void setErrors(const Entries &entries);

    const Entries &entries() const { return m_entries; }

    // The configuration's steps.
    void projectOpened() override { reload(); }
    void projectClosed() override { clear(); }
    void fixtureErrorsChanged(const Archive::ObjectChangeSignal &change) override { onFixtureErrorsChanged(change); }

protected:
    // ErrorValueRole, and the display role when the range reaches the value column.
    void emitDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight) override;

private:
    void merge(const Entries &entries);
    // The entry of a valid index of this model; null otherwise.
    const Entries::value_type *entryAt(const QModelIndex &index) const;

    Entries m_entries;
};

} // namespace ErrorModels
