#pragma once
// Processor redundancy (property model 25, Varro only): the failover settings of the project
// (FailoverProperties), the state the redundancy manager publishes (FailoverNetworkState) and the
// lock of this unit's current video input, with a derived status for each processor and for each
// one's video. Properties 10 to 13 always describe the primary processor and 14 to 17 the backup,
// whichever of the two this unit is. Edits are the failover commands; action 0 requests a
// failover, action 1 resets the settings to their defaults. While both processors of a working
// pair hold the same role the model posts the duplicate-role notification.
//
// Both actions are children of the model. The newest model's failover action is also reachable
// through currentFailoverAction, which is null once that model is gone. Main thread only.

#include "property_models/PropertyModelRoles.h"

#include "zentavo_objects/FailoverRole.h"

#include "archive/ObjectHandle.h"
#include "os/threads/ClockTimer.h"
#include "os/threads/WaitClock.h"

#include <QMetaObject>
#include <QPixmap>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class ArchiveCommand;
class CurrentInputLockSource;

// The status of a processor: 0 nothing to show (failover off), 1 offline (no partner known),
// 2 standby, 3 active, 4 offline for a time (the partner absent for some seconds). Of a
// processor's video: 0 nothing to show, 3 the source is fine, 4 lost for a time.
enum class FailoverProcessorStatus : quint32 { None = 0, Offline = 1, Standby = 2, Active = 3, Absent = 4 };

Q_DECLARE_METATYPE(FailoverProcessorStatus)
Q_DECLARE_METATYPE(FailoverMode)

class FailoverPropertyModel : public FailoverModelRole
{
    Q_OBJECT

public:
    enum Property {
        VariantFlag = 0, // unsigned, read only
        FailoverEnabled = 1, // bool
        Role = 2, // FailoverRole
        FirstMode = 3, // 3 to 6: the FailoverMode flags in their order; 6 reads false on the backup
        PartnerTimeout = 7, // seconds, 1 to 65535
        PartnerVideoTimeout = 8, // seconds, 1 to 65535
        PartnerText = 9, // "name (serial)" while enabled with a partner, else invalid
        PrimaryStatus = 10,
        PrimaryAbsence = 11, // seconds
        PrimaryVideoStatus = 12,
        PrimaryVideoAbsence = 13, // seconds
        BackupStatus = 14,
        BackupAbsence = 15,
        BackupVideoStatus = 16,
        BackupVideoAbsence = 17,
    };

    // Asks the application object for a failover; false when it cannot.
    using RequestFailover = std::function<bool()>;
    // Asks the user whether to switch failover off although the partner is present.
    using Confirmation = std::function<bool()>;

    // The lock source (the preset editor) may be null: the input then counts as unlocked from the
    // first refresh. The clock times the loss of video.
    FailoverPropertyModel(bool variant, CurrentInputLockSource *lockSource, RequestFailover requestFailover,
                          QObject *parent = nullptr, WaitClock &clock = systemWaitClock());
    ~FailoverPropertyModel() override;

    QString title() const override;
    QVariant value(int property) const override;
    // 1: a bool; 2: a FailoverRole or 0/1; 3 to 6: a bool; 7 and 8: a whole number of seconds of
    // 1 to 65535. Anything else, or a value that does not fit, is refused without a command.
    bool setValue(int property, const QVariant &value) override;
    // 6 is disabled while this processor is the backup.
    Flags flags(int property) const override;
    // 0 the failover action, 1 the reset action.
    QAction *action(int property) override;
    void retranslate() override;
    void refresh() override;
    // Stops following the input lock and the video loss timer and removes the notification; the
    // mirrored settings and state stay.
    void projectClosed() override;

    void failoverPropertiesChanged(const Archive::ObjectChangeSignal &change) override;
    void failoverNetworkStateChanged(const Archive::ObjectChangeSignal &change) override;

    // Replaces the message box of the disable confirmation (tests).
    void setDisableConfirmation(Confirmation confirmation) { m_confirmation = std::move(confirmation); }

    static QAction *currentFailoverAction();

public slots:
    void inputLockChanged(bool locked);

private:
    bool isBackup() const { return m_role == FailoverRole::Backup; }
    void applyProperties(const Archive::ConstObjectPtr &object);
    void applyNetworkState(const Archive::ConstObjectPtr &object);
    void updateProcessorStatus();
    bool updatePartnerStatus();
    void updateVideoStatus();
    void updatePartnerVideoStatus();
    void updateFailoverAction();
    void refreshDuplicateRoleNotification();
    void videoLossTick();
    bool confirmDisable() const;
    bool execute(std::unique_ptr<ArchiveCommand> command);

    const bool m_variant;
    CurrentInputLockSource *m_lockSource;
    RequestFailover m_requestFailover;
    Confirmation m_confirmation;
    WaitClock &m_clock;

    bool m_enabled = false;
    FailoverRole m_role = FailoverRole::Primary;
    std::array<bool, 4> m_modes{};
    quint32 m_partnerTimeout = 1;
    quint32 m_partnerVideoTimeout = 1;

    bool m_stateValid = false;
    bool m_active = false;
    bool m_partnerPresent = false;
    FailoverRole m_partnerRole = FailoverRole::Primary;
    QString m_partnerSerial;
    QString m_partnerName;
    QString m_partnerText;
    quint32 m_partnerAbsence = 0;
    quint32 m_partnerVideoAbsence = 0;

    FailoverProcessorStatus m_status = FailoverProcessorStatus::None;
    FailoverProcessorStatus m_partnerStatus = FailoverProcessorStatus::None;
    FailoverProcessorStatus m_videoStatus = FailoverProcessorStatus::None;
    FailoverProcessorStatus m_partnerVideoStatus = FailoverProcessorStatus::None;

    bool m_inputLocked = false;
    uint64_t m_videoLossStartMs = 0;
    quint32 m_videoAbsence = 0;
    ClockTimer m_videoLossTimer;
    QMetaObject::Connection m_lockConnection;

    QPixmap m_leftArrow;
    QPixmap m_rightArrow;
    QAction *m_failoverAction;
    QAction *m_resetAction;
};
