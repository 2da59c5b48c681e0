#pragma once
// The errors that the panels' receiver cards report, one row per panel and error parameter (PID),
// the rows of each panel kept together in panel-id order. Besides the table it keeps in step: a
// log line and a device-error notification event for every error that appears or clears, one
// on-screen notification per panel with warnings or errors, and the sets of panels with warnings
// and with errors, whose changes errorsChanged announces. The platform configuration creates it
// and drives it (projectOpened, projectClosed, each change of the Panel array). Main thread.
//
// In its own namespace because the configuration's role of the same name (ItemModelRoles.h) is
// the interface it implements.

#include "models/AbstractErrorModel.h"
#include "models/ItemModelRoles.h"

#include "appengine/notifications/Notification.h"
#include "archive/ArrayChange.h"
#include "os/util/Bitvector.h"
#include "zentavo_objects/PID.h"

#include <QByteArray>
#include <QDateTime>
#include <QSortFilterProxyModel>
#include <QVariant>

#include <map>
#include <optional>
#include <vector>

class Panel;

namespace ErrorModels {

struct PanelErrorEntry
{
    quint32 panelId = 0;
    PID error;
    // The decoded value; invalid when the parameter has none.
    QVariant value;
    // As the panel reported it, to tell a real change of value from a repeat.
    QByteArray raw;
};

class PanelErrorModel : public AbstractErrorModel, public virtual ::PanelErrorModel
{
    Q_OBJECT

public:
    // The panel array holds at most this many panels, ids 0 to 2047.
    static constexpr size_t MaxPanels = 2048;

    explicit PanelErrorModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Rebuilds the rows from the committed panels; the panel sets are left as they are.
    void reload();
    // Empties the rows and both panel sets; on-screen notifications stay.
    void clear();
    void onPanelArrayChange(const Archive::ArrayChange<Panel> &change);

    // The on-screen notification of a panel whose worst error is a warning or an error.
    std::optional<Notification> createNotification(const Panel &panel) const;
    // True when some panel has the error with instance 0.
    bool containsError(quint16 errorId) const;

    // The text of an error parameter, "%1" filled with the instance plus one where the text
    // names one; "Unknown error" for a parameter the table does not know.
    static QString errorText(const PID &error);

    const std::vector<PanelErrorEntry> &entries() const { return m_rows; }
    const Bitvector &warningPanels() const { return m_warningPanels; }
    const Bitvector &errorPanels() const { return m_errorPanels; }

    // The configuration's steps.
    void projectOpened() override { reload(); }
    void projectClosed() override { clear(); }
    // Reads the named panels as committed.
    void panelsChanged(const PanelChanges &changes) override;

signals:
    // Each a MaxPanels-bit set of panel ids.
    void errorsChanged(const Bitvector &panelIdsClearedWarning, const Bitvector &panelIdsSetWarning,
                       const Bitvector &panelIdsClearedError, const Bitvector &panelIdsSetError);

private:
    using Row = std::vector<PanelErrorEntry>::iterator;

    // Announced as an insertion unless the caller resets the model around it.
    void addPanelErrors(const Panel &panel, bool announce);
    void removePanelErrors(quint32 panelId, Bitvector &goneRows);
    void markClearedErrors(const Panel &panel, Bitvector &goneRows);
    void removeMarkedRows(const Bitvector &goneRows);
    void updatePanelErrors(const Panel &panel);
    void insertError(const Panel &panel, const PID &error, const QByteArray &raw);
    void updateErrorValue(int row, const QByteArray &raw);
    PanelErrorEntry makeEntry(const Panel &panel, const PID &error, const QByteArray &raw);
    void postErrorCleared(quint32 panelId, const PID &error);
    // The time stamp of the events of the change being applied, read once per change.
    const QDateTime &eventTime();
    void updateNotification(const Panel &panel);
    void removeNotification(quint32 panelId);
    void setPanelBits(const Panel &panel);

    // The rows of the panel: [first, second).
    std::pair<int, int> panelRows(quint32 panelId) const;

    std::vector<PanelErrorEntry> m_rows;
    Bitvector m_warningPanels;
    Bitvector m_errorPanels;
    std::map<quint32, NotificationId> m_notificationIds;
    std::optional<QDateTime> m_eventTime;

    // Forgets the change's time stamp when the change has been applied.
    struct EventTimeScope
    {
        explicit EventTimeScope(std::optional<QDateTime> &time) : time(time) { }
        ~EventTimeScope() { time.reset(); }
        std::optional<QDateTime> &time;
    };
};

// One panel's rows (panel id -1: none), errors before warnings, then by error id and instance.
class PanelErrorFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit PanelErrorFilterModel(QObject *parent = nullptr);

    void setPanelId(qint32 panelId);
    qint32 panelId() const { return m_panelId; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    qint32 m_panelId = -1;
};

} // namespace ErrorModels
