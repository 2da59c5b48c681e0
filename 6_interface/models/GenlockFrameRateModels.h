#pragma once
// The frame rates the genlock settings offer. GenlockFrameRateModel lists the 32 standard rates
// and, while the canvas runs at a rate outside that list, one last row for the canvas rate;
// GenlockFrameRateProxyModel hides the rates faster than the canvas (never less than 60 Hz).
// Each row shows FrameRate::toString and carries the FrameRate in FrameRateRole. Both read the
// project's CanvasProperties when a project opens and follow its change signals; the custom row
// goes when the project closes. Without a readable CanvasProperties nothing changes.
// Main thread.
//
// In the item models' namespace because the configuration's roles of the same names
// (ItemModelRoles.h) are the interfaces they implement.

#include "models/ItemModelRoles.h"

#include "zentavo_objects/FrameRate.h"

#include <QSortFilterProxyModel>
#include <QStandardItemModel>

class CanvasProperties;

namespace ItemModels {

class GenlockFrameRateModel : public QStandardItemModel, public virtual ::GenlockFrameRateModel
{
    Q_OBJECT

public:
    static constexpr int FrameRateRole = Qt::UserRole;

    explicit GenlockFrameRateModel(QObject *parent = nullptr);

    // Reads the project's canvas and updates the custom row.
    void refresh();
    void updateCustomRow(const CanvasProperties &canvas);
    void removeCustomRow();
    bool hasCustomRow() const { return m_custom != nullptr; }

    void projectOpened() override { refresh(); }
    void projectClosed() override { removeCustomRow(); }
    void canvasPropertiesChanged(const Archive::ObjectChangeSignal &change) override;

private:
    QStandardItem *m_custom = nullptr;
};

class GenlockFrameRateProxyModel : public QSortFilterProxyModel, public virtual ::GenlockFrameRateProxyModel
{
    Q_OBJECT

public:
    explicit GenlockFrameRateProxyModel(QObject *parent = nullptr);

    void refresh();
    void updateMaximum(const CanvasProperties &canvas);
    FrameRate maximum() const { return m_maximum; }

    void projectOpened() override { refresh(); }
    void canvasPropertiesChanged(const Archive::ObjectChangeSignal &change) override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    FrameRate m_maximum{60.0, false};
};

} // namespace ItemModels
