#pragma once
// The errors of each panel from both sources joined: the codes the panel reports (the panel error
// table) and the per-fixture errors of the fixture configured to it (the fixture error table,
// relabelled with the fixture's panel). CombinedPanelErrorModel concatenates the two and keeps
// every panel's worst severity, announcing changes with errorSeverityChanged; the canvas and the
// panel table read errorSeverity. CombinedPanelErrorFilterModel shows one panel's rows, worst
// first, fixture errors before panel codes of the same severity. Main thread.
//
// In its own namespace because the configuration's role of the same name (ItemModelRoles.h) is
// the interface it implements.

#include "models/ItemModelRoles.h"

#include "archive/ObjectHandle.h"
#include "os/util/Bitvector.h"
#include "zentavo_objects/SeverityLevel.h"

#include <QConcatenateTablesProxyModel>
#include <QSortFilterProxyModel>

#include <map>

class ConfiguredFixtures;
class Panel;

namespace ErrorModels {

// The fixture error rows of configured fixtures only, each with the id of its fixture's panel as
// ObjectIdRole (0xFFFFFFFF when it has none).
class ConfiguredFixtureErrorModel : public QSortFilterProxyModel
{
public:
    ConfiguredFixtureErrorModel(QAbstractItemModel *fixtureErrors, QObject *parent);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // ConfiguredFixtures::NoFixture when there is no ConfiguredFixtures object or no fixture.
    quint32 fixtureOfPanel(quint32 panelId) const;

    // Reads the project's ConfiguredFixtures and re-filters.
    void reload();
    // Forgets the object: no row passes.
    void clear();
    // Reads the object again; re-filters only when fixtures were configured or unconfigured.
    void onConfiguredFixturesChanged(const ConfiguredFixtureChanges &changes);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    void fetch();
    const ConfiguredFixtures *configured() const;

    Archive::ConstObjectPtr m_configuredFixtures;
};

class CombinedPanelErrorModel : public QConcatenateTablesProxyModel, public virtual ::CombinedPanelErrorModel
{
    Q_OBJECT

public:
    using Severities = std::map<Archive::ObjectId, SeverityLevel>;

    // The sources: the panel error table, then the fixture error table (through the configured
    // fixture filter, which this model owns).
    CombinedPanelErrorModel(QAbstractItemModel *panelErrors, QAbstractItemModel *fixtureErrors,
                            QObject *parent = nullptr);

    void reload();
    void clear();
    void onConfiguredFixturesChanged(const ConfiguredFixtureChanges &changes);

    // None when the panel has no entry.
    SeverityLevel errorSeverity(Archive::ObjectId panelId) const;
    // The worst of the panel's own codes and, unless that is already Error, its fixture's errors.
    SeverityLevel panelSeverity(const Panel &panel) const;
    // None when no Panel has the id.
    SeverityLevel panelSeverityOfId(Archive::ObjectId panelId) const;

    const ConfiguredFixtureErrorModel &configuredFixtureErrors() const { return *m_configuredErrors; }

    // The configuration's steps.
    void projectOpened() override { reload(); }
    void projectClosed() override { clear(); }
    void configuredFixtureChangesChanged(const ConfiguredFixtureChanges &changes) override
    {
        onConfiguredFixturesChanged(changes);
    }

signals:
    void errorSeverityChanged(const std::map<Archive::ObjectId, SeverityLevel> &changes);

private:
    Bitvector panelIdsOfRows(int first, int last) const;
    void onRowsInserted(int first, int last);
    void onRowsAboutToBeRemoved(int first, int last);
    void onRowsRemoved();
    void onModelReset();

    ConfiguredFixtureErrorModel *m_configuredErrors;
    Bitvector m_pendingPanelIds;
    Severities m_severities;
};

class CombinedPanelErrorFilterModel : public QSortFilterProxyModel
{
public:
    explicit CombinedPanelErrorFilterModel(QAbstractItemModel *source, QObject *parent = nullptr);

    // -1: no panel, no rows.
    void setPanelId(qint32 panelId);
    qint32 panelId() const { return m_panelId; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    qint32 m_panelId = -1;
};

} // namespace ErrorModels
