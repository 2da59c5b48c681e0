#pragma once
// The settings page's table of e-mail recipients over the unit's NotificationsSettings: one row
// per recipient with its SMTP server, its address and a test column (setting data there asks for
// a test e-mail to a valid recipient). Invalid or duplicate cells are shown on dark red. Edits
// change the settings in place and are committed 1.5 s after the last one, or at once when the
// model goes; refused edits are reported through invalidDataEntered.
//
// Main thread only.

#include "appengine/notifications_settings/NotificationsSettings.h"

#include "os/threads/ClockTimer.h"

#include <QAbstractTableModel>

#include <optional>

class EmailSettingsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using ErrorType = NotificationsSettings::ErrorType;
    static constexpr int CommitDelayMs = 1500;
    enum Column { SmtpServerColumn = 0, AddressColumn = 1, TestColumn = 2, ColumnCount = 3 };

    // The commit delay counts on the clock (tests hand a manual one).
    EmailSettingsModel(NotificationsSettings *settings, QObject *parent = nullptr,
                       WaitClock &clock = systemWaitClock());
    // Commits a pending edit at once.
    ~EmailSettingsModel() override;

    // A copy of the row's recipient, none outside the list.
    std::optional<EmailSettings> emailSettingsAt(int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    // One row at a time: an empty recipient at the end, or a copy of a valid recipient placed
    // after it under a new address.
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

    const ClockTimer &commitTimer() const { return m_commitTimer; }

signals:
    void testNotificationEventRequested(QString smtpServer, QString emailAddress);
    void invalidDataEntered(NotificationsSettings::ErrorType error);

private:
    // Resets the model unless the conditions and the recipients are the same.
    void onSettingsChanged(const NotificationsSettingsData &oldData, const NotificationsSettingsData &newData);
    bool isInside(const QModelIndex &index) const;

    NotificationsSettings *m_settings;
    ClockTimer m_commitTimer;
};
