#pragma once
// The fifty frame user numbers as a list for the frame store panel's number grid: row r stands
// for user number r + 1, shows that number, and tells whether a stored frame holds it (InUseRole)
// and, as its tool tip, which one. Read-only: numbers are given by SetFrameUserNumber.
//
// Empty until the first projectOpened; from then on always 50 rows, rebuilt (one model reset)
// from the frame-store directory at every project load and every directory change. Closing the
// project keeps the rows. A directory entry whose frame metadata is missing is not in use. The
// tool tip reads the frame's current name when it is asked for. Main thread only.
//
// In its own namespace because the configuration's role of the same name (ItemModelRoles.h) is
// the interface it implements.

#include "models/ItemModelRoles.h"

#include "command_helpers/FrameStoreDirectory.h"

#include <QAbstractListModel>

#include <map>

// Row r of the list is user number r + 1.
constexpr int rowToFrameUserNumber(int row)
{
    return row + 1;
}
constexpr int frameUserNumberToRow(int number)
{
    return number - 1;
}

namespace ItemModels {

class FrameUserNumberModel : public QAbstractListModel, public ::FrameUserNumberModel
{
    Q_OBJECT

public:
    enum Role { InUseRole = Qt::UserRole };

    explicit FrameUserNumberModel(QObject *parent);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    // Display: the user number; tool and status tip: "Number in use by frame "<name>"" or empty;
    // InUseRole: bool. Invalid for any other role and index.
    QVariant data(const QModelIndex &index, int role) const override;

    // Rebuilds from the project's directory.
    void projectOpened() override;
    // Rebuilds from the changed directory (none when the object is not one).
    void frameImagesChanged(const Archive::ObjectChangeSignal &change) override;

    // Null: no directory, every number free.
    void rebuild(const FrameStoreDirectory *directory);

private:
    struct Entry
    {
        quint32 frameId = 0;
        bool inUse = false;
    };

    std::map<int, Entry> m_rows;
};

} // namespace ItemModels
