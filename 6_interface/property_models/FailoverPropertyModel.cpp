/*
 * Mirrors two committed objects and the input lock into member fields, derives statuses from them
 * and announces what changed. Reads through value() are answered from those mirrored fields, while
 * setValue only builds a command, so an edit becomes visible when the changed object comes back
 * through applyProperties. Statuses are kept as "this unit" and "the partner", and are mapped to
 * the primary and backup properties only when read or announced, which is why a role change
 * announces both sides again. The derived steps have an order: the processor and partner statuses
 * must be up to date before the failover action and the duplicate-role notification are refreshed
 * from them. refresh() loads everything and starts following the lock, and projectClosed() stops
 * that following.
 */
#include "property_models/FailoverPropertyModel.h"

#include "property_models/PropertyValues.h"

#include "appengine/drawing/DrawingUtilities.h"
#include "appengine/notifications/NotificationController.h"
#include "appengine/selection/PropertyWidgetList.h"
#include "appengine/tools/CurrentInputLockSource.h"
#include "commands/CommandExecutor.h"
#include "commands/FailoverCommands.h"
#include "models/CommittedObjects.h"
#include "zentavo_objects/FailoverNetworkState.h"
#include "zentavo_objects/FailoverProperties.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_session_data/ProcessorProperties.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QIcon>
#include <QLineF>
#include <QMessageBox>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QPushButton>

#include <chrono>
#include <cmath>

namespace {

// The newest model's failover action; cleared by the model that set it when it goes.
QAction *s_failoverAction = nullptr;

// Wraps the status under its own enum type, not as a plain number, so a reader has to unpack it as
// FailoverProcessorStatus.
QVariant statusValue(FailoverProcessorStatus status)
{
    return QVariant::fromValue(status);
}

// True for the two statuses of a processor that is taking part in the pair. None, Offline and
// Absent all give false, which blocks both the failover action and the duplicate-role
// notification.
bool isStandbyOrActive(FailoverProcessorStatus status)
{
    return status == FailoverProcessorStatus::Standby || status == FailoverProcessorStatus::Active;
}

// A horizontal arrow from start to end along the middle row of a transparent square of the
// given side: a line with one filled head at its end.
QPixmap arrowPixmap(int side, bool pointsRight)
{
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    const QColor colour(192, 192, 192);
    // Whole-number division picks the row: a side of 16 gives 8, and a side of 17 also gives 8.
    const double y = side / 2;
    const QPointF start(pointsRight ? 0 : side - 1, y);
    const QPointF end(pointsRight ? side - 1 : 0, y);
    const double headLength = dpiScaled(7);
    const double headWidth = dpiScaled(9);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, dpiScaled(3), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(colour);
    // Points from the tip back towards the tail. For a right arrow of side 16 with unscaled sizes,
    // the tip is at x 15 and the base of the head at 15 - 7 = 8.
    const double direction = pointsRight ? -1 : 1;
    const QPointF headBase(end.x() + direction * headLength, y);
    // The line stops at the base of the head and not at the tip, because a thick line with square
    // caps would blunt the point.
    painter.drawLine(start, headBase);
    painter.drawPolygon(
        QPolygonF({end, QPointF(headBase.x(), y - headWidth / 2), QPointF(headBase.x(), y + headWidth / 2)}));
    return pixmap;
}

} // namespace

// The model keeps the clock by reference and the lock source as a plain pointer, so the clock must
// outlive the model and the lock source must still exist at each refresh. Nothing is read from the
// project here; the fields keep their defaults until refresh() or a change signal arrives.
FailoverPropertyModel::FailoverPropertyModel(bool variant, CurrentInputLockSource *lockSource,
                                             RequestFailover requestFailover, QObject *parent, WaitClock &clock)
    : FailoverModelRole(parent),
      m_variant(variant),
      m_lockSource(lockSource),
      m_requestFailover(std::move(requestFailover)),
      m_clock(clock),
      m_videoLossTimer(clock),
      m_failoverAction(new QAction(this)),
      m_resetAction(new QAction(this))
{
    qRegisterMetaType<FailoverRole>("FailoverRole");
    qRegisterMetaType<FailoverMode>("FailoverMode");
    qRegisterMetaType<FailoverProcessorStatus>("FailoverProcessorStatus");

    // Both arrows are drawn once and kept, and must exist before the failover action takes its
    // first icon below. updateFailoverAction later switches between them.
    const int side = int(dpiScaled(16));
    m_leftArrow = arrowPixmap(side, false);
    m_rightArrow = arrowPixmap(side, true);

    m_failoverAction->setObjectName(QStringLiteral("failoverAction"));
    m_failoverAction->setEnabled(false);
    m_failoverAction->setIcon(QIcon(m_leftArrow));
    // QAction::trigger also fires a disabled action.
    connect(m_failoverAction, &QAction::triggered, this, [this] {
        // The second test matters because calling an empty std::function throws. The answer of the
        // request is not used.
        if (m_failoverAction->isEnabled() && m_requestFailover)
            m_requestFailover();
    });
    // Replaces the action of an earlier model, if there is one; that model's destructor then
    // leaves this pointer alone.
    s_failoverAction = m_failoverAction;

    m_resetAction->setObjectName(QStringLiteral("resetFailoverAction"));
    m_resetAction->setIcon(iconFromFiles({QStringLiteral(":/icons/reset_to_defaults_16x16.png")}));
    connect(m_resetAction, &QAction::triggered, this,
            [this] { execute(std::make_unique<ResetFailoverToDefaultsCommand>()); });

    // Repeats every second until stopped, so the shown loss time keeps counting. The seconds come
    // from the clock and not from the number of ticks, so a late tick does not make them drift.
    m_videoLossTimer.setInterval(1000);
    m_videoLossTimer.setSingleShot(false);
    connect(&m_videoLossTimer, &ClockTimer::timeout, this, &FailoverPropertyModel::videoLossTick);
    retranslate();
}

FailoverPropertyModel::~FailoverPropertyModel()
{
    // Cleared only if it is still this model's action. If model A is followed by model B,
    // destroying A must not take away B's action.
    if (s_failoverAction == m_failoverAction)
        s_failoverAction = nullptr;
    // Cut here, while the members still exist; QObject would drop the connection only after they
    // have been destroyed.
    disconnect(m_lockConnection);
}

// There is no fallback to an older model: once the newest one is destroyed this returns null, even
// if an earlier model is still alive.
QAction *FailoverPropertyModel::currentFailoverAction()
{
    return s_failoverAction;
}

QString FailoverPropertyModel::title() const
{
    return tr("Failover");
}

// For the status properties the role decides which set of fields answers. On a backup unit,
// PrimaryStatus reads the partner's status and BackupStatus this unit's own; on a primary unit it
// is the other way round. An unknown id gives an invalid value.
QVariant FailoverPropertyModel::value(int property) const
{
    const bool backup = isBackup();
    switch (property) {
    case VariantFlag:
        return QVariant::fromValue(quint32(m_variant ? 1 : 0));
    case FailoverEnabled:
        return m_enabled;
    case Role:
        return QVariant::fromValue(m_role);
    case FirstMode:
    case FirstMode + 1:
    case FirstMode + 2:
        return m_modes[size_t(property - FirstMode)];
    case FirstMode + 3:
        // Masks the flag on the backup without changing the stored one, so the project's value
        // shows again when the role returns to primary.
        return !backup && m_modes[3];
    case PartnerTimeout:
        return QVariant::fromValue(m_partnerTimeout);
    case PartnerVideoTimeout:
        return QVariant::fromValue(m_partnerVideoTimeout);
    case PartnerText:
        return m_enabled && m_partnerPresent ? QVariant(m_partnerText) : QVariant();
    case PrimaryStatus:
        return statusValue(backup ? m_partnerStatus : m_status);
    case PrimaryAbsence:
        // A processor is not absent from itself, so the side that is this unit reads 0 and only
        // the partner's side carries seconds.
        return QVariant::fromValue(backup ? m_partnerAbsence : quint32(0));
    case PrimaryVideoStatus:
        return statusValue(backup ? m_partnerVideoStatus : m_videoStatus);
    case PrimaryVideoAbsence:
        return QVariant::fromValue(backup ? m_partnerVideoAbsence : m_videoAbsence);
    case BackupStatus:
        return statusValue(backup ? m_status : m_partnerStatus);
    case BackupAbsence:
        return QVariant::fromValue(backup ? quint32(0) : m_partnerAbsence);
    case BackupVideoStatus:
        return statusValue(backup ? m_videoStatus : m_partnerVideoStatus);
    case BackupVideoAbsence:
        return QVariant::fromValue(backup ? m_videoAbsence : m_partnerVideoAbsence);
    default:
        return QVariant();
    }
}

// No mirrored field is written here. The answer is that of the executor, and the new value is
// announced once the committed object reaches applyProperties.
bool FailoverPropertyModel::setValue(int property, const QVariant &value)
{
    bool flag = false;
    switch (property) {
    case FailoverEnabled:
        if (!PropertyValues::readBool(value, flag))
            return false;
        // The question is passed along as a callback, so reading the value opens no message box by
        // itself.
        return execute(std::make_unique<SetFailoverEnabled>(flag, [this] { return confirmDisable(); }));
    case Role: {
        FailoverRole role = FailoverRole::Primary;
        // The highest accepted number is that of Backup, so a larger one is refused before it is
        // turned into a role.
        if (!PropertyValues::readEnum(value, quint32(FailoverRole::Backup), role))
            return false;
        return execute(std::make_unique<SetFailoverRole>(role));
    }
    case FirstMode:
    case FirstMode + 1:
    case FirstMode + 2:
    case FirstMode + 3:
        if (!PropertyValues::readBool(value, flag))
            return false;
        // The offset from FirstMode is the number of the mode: property 5 gives 5 - 3 = 2.
        return execute(std::make_unique<SetFailoverModeEnabled>(FailoverMode(property - FirstMode), flag));
    case PartnerTimeout:
    case PartnerVideoTimeout: {
        // Stored in 16 bits; 0 s would take over at once.
        quint32 seconds = 0;
        if (!PropertyValues::readNumber(value, 1, 65535, seconds))
            return false;
        if (property == PartnerTimeout)
            return execute(std::make_unique<SetFailoverPartnerTimeout>(std::chrono::seconds(seconds)));
        return execute(std::make_unique<SetFailoverPartnerVideoTimeout>(std::chrono::seconds(seconds)));
    }
    default:
        return false;
    }
}

AbstractPropertyModel::Flags FailoverPropertyModel::flags(int property) const
{
    if (property == FirstMode + 3 && isBackup())
        return Visible;
    return Enabled | Visible;
}

QAction *FailoverPropertyModel::action(int property)
{
    switch (property) {
    case 0:
        return m_failoverAction;
    case 1:
        return m_resetAction;
    default:
        return nullptr;
    }
}

// Also called at the end of the constructor, so both actions must have been created before it
// runs.
void FailoverPropertyModel::retranslate()
{
    m_failoverAction->setText(tr("Failover"));
    m_resetAction->setText(tr("Reset To Defaults"));
    m_resetAction->setToolTip(tr("Reset the failover settings to defaults"));
    m_resetAction->setStatusTip(tr("Reset the failover settings to defaults"));
}

// May run repeatedly. If the project lacks one of the objects, the fields mirrored from it keep
// their last values.
void FailoverPropertyModel::refresh()
{
    applyProperties(ItemModels::committedObject(failoverPropertiesRef));
    applyNetworkState(ItemModels::committedObject(failoverNetworkStateRef));
    // Without a lock source this passes false, which starts the loss timer just as a real loss of
    // lock does.
    inputLockChanged(m_lockSource && m_lockSource->isCurrentInputLocked());
    // Dropping the previous connection first keeps a single one; otherwise each refresh would add
    // another delivery of the same lock change.
    disconnect(m_lockConnection);
    if (m_lockSource)
        m_lockConnection = connect(m_lockSource, &CurrentInputLockSource::currentInputLockChanged, this,
                                   &FailoverPropertyModel::inputLockChanged);
}

// The fields are reset directly and not through inputLockChanged(false), because that would start
// the loss timer again. With the timer stopped, the next refresh on an unlocked input starts
// counting from zero.
void FailoverPropertyModel::projectClosed()
{
    disconnect(m_lockConnection);
    m_inputLocked = false;
    m_videoLossStartMs = 0;
    m_videoAbsence = 0;
    m_videoLossTimer.stop();
    NotificationController::remove(duplicateRoleNotificationId);
}

void FailoverPropertyModel::failoverPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    // A change that brings no object of this type is ignored, so the last known settings stay.
    if (change.newObject.as<FailoverProperties>())
        applyProperties(change.newObject);
}

void FailoverPropertyModel::failoverNetworkStateChanged(const Archive::ObjectChangeSignal &change)
{
    if (change.newObject.as<FailoverNetworkState>())
        applyNetworkState(change.newObject);
}

// A loss is timed from its first report: a repeated "unlocked" finds the timer active and leaves
// the start time alone. Regaining the lock stops the timer and clears the seconds, so the next
// loss counts from 0.
void FailoverPropertyModel::inputLockChanged(bool locked)
{
    m_inputLocked = locked;
    if (locked) {
        if (m_videoLossTimer.isActive()) {
            m_videoLossTimer.stop();
            m_videoLossStartMs = 0;
            m_videoAbsence = 0;
        }
    } else if (!m_videoLossTimer.isActive()) {
        m_videoLossStartMs = m_clock.nowMs();
        m_videoAbsence = 0;
        m_videoLossTimer.start();
    }
    // Must come after the fields above are set, as the status is derived from m_inputLocked and
    // its announcement makes readers fetch the loss time.
    updateVideoStatus();
}

// Each field is compared before it is stored, so an unchanged setting sends no signal. If both the
// enabled flag and the role change, the first block still works with the old role; the role block
// then announces both sides and sets the action again.
void FailoverPropertyModel::applyProperties(const Archive::ConstObjectPtr &object)
{
    const auto *properties = object.as<FailoverProperties>();
    if (properties) {
        if (properties->enabled != m_enabled) {
            m_enabled = properties->enabled;
            updateProcessorStatus();
            updatePartnerStatus();
            updateVideoStatus();
            updatePartnerVideoStatus();
            updateFailoverAction();
            for (int property : {FailoverEnabled, PartnerText, PrimaryStatus, BackupStatus})
                emitValueChanged(property);
        }
        if (properties->role != m_role) {
            m_role = properties->role;
            emitValueChanged(Role);
            // The last mode is masked and disabled on the backup, so its value and its flags
            // depend on the role even when the stored flag has not changed.
            emitValueChanged(FirstMode + 3);
            emitFlagsChanged(FirstMode + 3);
            for (int property : {PartnerText, PrimaryStatus, PrimaryVideoStatus, BackupStatus, BackupVideoStatus})
                emitValueChanged(property);
            updateFailoverAction();
        }
        for (size_t mode = 0; mode < m_modes.size(); ++mode) {
            if (properties->modes[mode] != m_modes[mode]) {
                m_modes[mode] = properties->modes[mode];
                emitValueChanged(FirstMode + int(mode));
            }
        }
        if (properties->partnerTimeout != m_partnerTimeout) {
            m_partnerTimeout = properties->partnerTimeout;
            emitValueChanged(PartnerTimeout);
        }
        if (properties->partnerVideoTimeout != m_partnerVideoTimeout) {
            m_partnerVideoTimeout = properties->partnerVideoTimeout;
            emitValueChanged(PartnerVideoTimeout);
        }
    }
    // Runs on every call, which is why the result of updatePartnerStatus above can be ignored.
    refreshDuplicateRoleNotification();
}

// Stores all the fields first and only marks what has to be derived again. Each derived step then
// runs at most once, on a complete state and not on a mix of old and new fields.
void FailoverPropertyModel::applyNetworkState(const Archive::ConstObjectPtr &object)
{
    const auto *state = object.as<FailoverNetworkState>();
    if (!state)
        return;
    bool statusesMarked = false;
    bool partnerVideoMarked = false;
    bool notificationMarked = false;

    const bool valid = state->active.has_value();
    const bool active = valid && *state->active;
    // When both the old and the new state are known, the active flags are compared; otherwise only
    // a change between known and unknown counts. Going from unknown to known and inactive is
    // therefore a change, although m_active is false both times.
    const bool stateChanged = valid && m_stateValid ? active != m_active : valid != m_stateValid;
    if (stateChanged) {
        m_stateValid = valid;
        m_active = active;
        statusesMarked = true;
    }

    const bool present = state->partner.has_value();
    if (present != m_partnerPresent) {
        m_partnerPresent = present;
        emitValueChanged(PartnerText);
        statusesMarked = partnerVideoMarked = true;
    }

    QString serial;
    QString name;
    if (present) {
        if (state->partner->role != m_partnerRole) {
            m_partnerRole = state->partner->role;
            notificationMarked = true;
        }
        serial = state->partner->serial;
        name = state->partner->name;
    } else if (m_partnerRole != FailoverRole::Primary) {
        // Without a partner the role falls back to Primary, which can equal this unit's role. That
        // raises no false alarm, because the partner's status is then Offline or None and the
        // notification requires Standby or Active.
        m_partnerRole = FailoverRole::Primary;
        notificationMarked = true;
    }
    // With no partner both strings are empty here, so this comparison also clears the details of a
    // partner that has gone.
    if (serial != m_partnerSerial || name != m_partnerName) {
        m_partnerSerial = serial;
        m_partnerName = name;
        m_partnerText = formatProcessorName(name, serial);
        emitValueChanged(PartnerText);
    }

    const quint32 absence = present ? state->partner->absenceDuration : 0;
    const quint32 videoAbsence = present ? state->partner->videoAbsenceDuration : 0;
    if (absence != m_partnerAbsence) {
        m_partnerAbsence = absence;
        // Marked on every change of the seconds, for example from 4 to 5, although the status
        // stays Absent: the statuses are announced again so that a reader can fetch the new time.
        // The video is marked too, because an absent partner has no video status.
        statusesMarked = partnerVideoMarked = true;
    }
    if (videoAbsence != m_partnerVideoAbsence) {
        m_partnerVideoAbsence = videoAbsence;
        partnerVideoMarked = true;
    }

    if (statusesMarked) {
        updateProcessorStatus();
        // Only a real change of the partner's status touches the notification, so a partner whose
        // absence merely keeps counting does not cause it to be posted or removed every time.
        if (updatePartnerStatus())
            notificationMarked = true;
        updateFailoverAction();
        emitValueChanged(PrimaryStatus);
        emitValueChanged(BackupStatus);
    }
    if (partnerVideoMarked)
        updatePartnerVideoStatus();
    // Comes last because it reads the partner's role and status, which are both final only at this
    // point.
    if (notificationMarked)
        refreshDuplicateRoleNotification();
}

// While the published state is unknown, an enabled unit counts as Standby, not Active.
void FailoverPropertyModel::updateProcessorStatus()
{
    if (!m_enabled)
        m_status = FailoverProcessorStatus::None;
    else
        m_status = m_stateValid && m_active ? FailoverProcessorStatus::Active : FailoverProcessorStatus::Standby;
}

// The order of the tests is the order of precedence: switched off, then no partner, then an absent
// one. A present partner is taken to be the opposite of this unit, so it is Standby while this
// unit is active and Active while it is not. With an unknown state it is Standby, the same as this
// unit. Returns whether the status changed and announces nothing itself.
bool FailoverPropertyModel::updatePartnerStatus()
{
    FailoverProcessorStatus status = FailoverProcessorStatus::Active;
    if (!m_enabled)
        status = FailoverProcessorStatus::None;
    else if (!m_partnerPresent)
        status = FailoverProcessorStatus::Offline;
    else if (m_partnerAbsence != 0)
        status = FailoverProcessorStatus::Absent;
    else if (!m_stateValid || m_active)
        status = FailoverProcessorStatus::Standby;
    const bool changed = status != m_partnerStatus;
    m_partnerStatus = status;
    return changed;
}

// Announces only a change of status, under the property of the side this unit has; the growing
// seconds of a loss are handled by videoLossTick.
void FailoverPropertyModel::updateVideoStatus()
{
    FailoverProcessorStatus status = FailoverProcessorStatus::Absent;
    if (!m_enabled)
        status = FailoverProcessorStatus::None;
    else if (m_inputLocked)
        status = FailoverProcessorStatus::Active;
    if (status == m_videoStatus)
        return;
    m_videoStatus = status;
    emitValueChanged(isBackup() ? BackupVideoStatus : PrimaryVideoStatus);
}

void FailoverPropertyModel::updatePartnerVideoStatus()
{
    FailoverProcessorStatus status = FailoverProcessorStatus::Active;
    // The partner's video says nothing while the partner itself is missing or absent, so this test
    // comes before the one on lost video.
    if (!m_enabled || !m_partnerPresent || m_partnerAbsence != 0)
        status = FailoverProcessorStatus::None;
    else if (m_partnerVideoAbsence != 0)
        status = FailoverProcessorStatus::Absent;
    if (status != m_partnerVideoStatus) {
        m_partnerVideoStatus = status;
        emitValueChanged(isBackup() ? PrimaryVideoStatus : BackupVideoStatus);
    } else if (status == FailoverProcessorStatus::Absent) {
        // The status is still Absent but the seconds may have grown, so only the absence property
        // is announced.
        emitValueChanged(isBackup() ? PrimaryVideoAbsence : BackupVideoAbsence);
    }
}

// The arrow shows which side is active: right for the primary, left otherwise. On a backup unit
// only the own status is looked at, so Standby there means the primary is active and gives the
// right arrow. The action is enabled only when failover is on and both processors are Standby or
// Active.
void FailoverPropertyModel::updateFailoverAction()
{
    const bool primaryActive = (m_status == FailoverProcessorStatus::Active && !isBackup()) ||
        (m_status == FailoverProcessorStatus::Standby && isBackup());
    m_failoverAction->setIcon(QIcon(primaryActive ? m_rightArrow : m_leftArrow));
    m_failoverAction->setEnabled(m_enabled && isStandbyOrActive(m_status) && isStandbyOrActive(m_partnerStatus));
}

void FailoverPropertyModel::refreshDuplicateRoleNotification()
{
    // A partner that is offline, absent or not shown cannot be in conflict, so equal roles alone
    // are not enough. Switching failover off also ends up here, since the partner's status is then
    // None.
    if (m_role != m_partnerRole || !isStandbyOrActive(m_partnerStatus)) {
        NotificationController::remove(duplicateRoleNotificationId);
        return;
    }
    const bool backup = isBackup();
    Notification notification;
    // The text is a function, so it is translated when it is called. It captures the role by value
    // and not the model, and so does not depend on the model's lifetime.
    notification.text = [backup] {
        const QString role = backup ? QCoreApplication::translate("FailoverPropertyModel", "backup")
                                    : QCoreApplication::translate("FailoverPropertyModel", "primary");
        return QCoreApplication::translate("FailoverPropertyModel", "Both redundant processors are set to %1.")
            .arg(role);
    };
    notification.toolTip = [] { return QString(); };
    notification.action = PropertyWidgetList::showFailoverSettingsAction;
    notification.level = Notification::Error;
    // The user cannot dismiss it; this model removes it when the conflict ends or the project
    // closes.
    notification.flags = Notification::NoDismiss;
    NotificationController::post(notification, duplicateRoleNotificationId);
}

void FailoverPropertyModel::videoLossTick()
{
    const uint64_t now = m_clock.nowMs();
    // Whole seconds, rounded down: 2999 ms reads 2. The comparison keeps the unsigned subtraction
    // from wrapping round to a huge number if the clock is not past the start.
    m_videoAbsence = now > m_videoLossStartMs ? quint32((now - m_videoLossStartMs) / 1000) : 0;
    emitValueChanged(isBackup() ? BackupVideoStatus : PrimaryVideoStatus);
}

// A replacement set through setDisableConfirmation answers in place of the box. Otherwise this
// blocks until the box is closed.
bool FailoverPropertyModel::confirmDisable() const
{
    if (m_confirmation)
        return m_confirmation();
    QMessageBox box(QApplication::activeWindow());
    box.setObjectName(QStringLiteral("disableFailoverBox"));
    box.setWindowTitle(QCoreApplication::translate("QObject", ""));
    box.setIconPixmap(QIcon(QStringLiteral(":/icons/warning_32x32.png")).pixmap(32, 32));
    box.setText(QCoreApplication::translate("QObject", "Redundant processor detected."));
    box.setInformativeText(QCoreApplication::translate(
        "QObject",
        "To avoid network instability, please disconnect the other processor before disabling processor "
        "redundancy."));
    QPushButton *disable =
        box.addButton(QCoreApplication::translate("QObject", "Disable Anyway"), QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    box.exec();
    // Only a click on the disable button counts as consent; cancelling or closing the box gives
    // false.
    return box.clickedButton() == disable;
}

bool FailoverPropertyModel::execute(std::unique_ptr<ArchiveCommand> command)
{
    // A command that was not pushed is destroyed with the pointer.
    return executeCommand(command);
}
