#pragma once
// The notification settings page's condition table over the unit's NotificationsSettings: one row
// per condition of the settings' map (the row number is the condition number), with its name, its
// notify-after delay in seconds (time-based conditions only), its notify-on-error-cleared check
// box (reversible conditions only) and one check box per e-mail recipient (column 3 + i for
// recipient i). Edits change the settings in place and are committed 1.5 s after the last one, or
// at once when the model goes. It also imports and exports the settings file.
//
// The recipient columns follow the recipient list of the e-mail model: the page announces them
// with insertColumns and removeColumns, which change no data.
//
// Main thread only.

#include "appengine/notifications_settings/NotificationsSettings.h"
#include "os/threads/ClockTimer.h"

#include <QAbstractTableModel>

class NotificationSettingsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int CommitDelayMs = 1500;

    // The commit delay counts on the clock (tests hand a manual one).
    NotificationSettingsModel(NotificationsSettings *settings, QObject *parent = nullptr,
                              WaitClock &clock = systemWaitClock());
    // Commits a pending edit at once.
    ~NotificationSettingsModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool insertColumns(int column, int count, const QModelIndex &parent = QModelIndex()) override;
    bool removeColumns(int column, int count, const QModelIndex &parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Loads the file and, when it loaded without a single message, takes it over (mirror and file
    // written); false, with a warning and nothing changed, otherwise.
    bool importFile(const QString &fileName);
    void exportFile(const QString &fileName) const;

    const ClockTimer &commitTimer() const { return m_commitTimer; }

private:
    std::optional<Condition> conditionOfRow(int row) const;

    const int m_notifyOnErrorClearedColumn = 2;
    const int m_firstEmailColumn = 3;
    const int m_notifyAfterColumn = 1;
    NotificationsSettings *m_settings;
    ClockTimer m_commitTimer;
};
