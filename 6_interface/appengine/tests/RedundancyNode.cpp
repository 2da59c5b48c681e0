// One unit of a redundant pair for the namespace tests: the real redundancy manager over the real
// raw interfaces, with a project database holding its three objects and a stub for the current
// input's lock, driven through standard input. Run it in a network namespace of its own with
// sysfs mounted from inside it, so that the interface table holds the namespace's devices.
//
//   redundancy_node --serial S [--role primary|backup] [--name N] [--tick-ms 250]
//                   [--partner-timeout 1] [--video-timeout 1] [--modes 1010] [--loops 0]
//                   [--disabled] [--without-failover-feature] [--locked 1]
//
// --modes gives the four mode flags in order: on partner fail, on partner video fail, on button
// press, prefer primary. Standard input, one command a line:
//   open              open the trunk interfaces (not on a model without the failover feature)
//   start | stop | request
//   lock 0|1          the current input loses or regains its lock
//   name TEXT         the processor name
//   role primary|backup, enabled 0|1, timeout S, modes 1010
//                     commit that change of FailoverProperties (the manager hears it from
//                     inside the commit's delivery)
//   quit              (or the end of input)
// Standard output, one line each, time-stamped with the milliseconds of CLOCK_MONOTONIC (the same
// clock in every namespace, so two units' lines compare):
//   ready | opened N
//   MS state running=R active=A fsn=F partner_fsn=P lost=L
//   MS published active=A partner=ROLE,SERIAL,NAME,ABSENCE,VIDEOABSENCE (partner=- without one)
//   MS notification KIND serial=S name=N [role=R]
//   MS log TEXT

#include "RedundancyNodeSupport.h"

#include "appengine/redundancy/ProcessorRedundancyManager.h"
#include "appengine/tools/CurrentInputLockSource.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"
#include "archive/ObjectTransponder.h"
#include "hardware/BoardState.h"
#include "notifications_system/NotificationEvent.h"
#include "platform_definitions/PlatformDefinition.h"
#include "vortan_core/Log.h"
#include "zentavo_objects/FailoverNetworkState.h"
#include "zentavo_objects/FailoverProperties.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <unistd.h>

using redundancy_test::createUnitProject;
using redundancy_test::say;

namespace {

class StubInputLock : public CurrentInputLockSource
{
public:
    bool isCurrentInputLocked() const override { return locked; }
    void set(bool value)
    {
        if (value == locked)
            return;
        locked = value;
        emit currentInputLockChanged(value);
    }
    bool locked = true;
};

QString roleName(FailoverRole role)
{
    return role == FailoverRole::Primary ? QStringLiteral("Primary") : QStringLiteral("Backup");
}

class NotificationPrinter : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != NotificationEvent::eventType())
            return QObject::eventFilter(watched, event);
        const NotificationPayload &payload = static_cast<NotificationEvent *>(event)->payload;
        if (const auto *failover = std::get_if<FailoverEventPayload>(&payload)) {
            say(QStringLiteral("notification %1 serial=%2 name=%3")
                    .arg(failover->takingControl ? "FailoverTake" : "FailoverYield", failover->partnerSerial,
                         failover->partnerName));
        } else if (const auto *loss = std::get_if<RedundantPartnerLossEventPayload>(&payload)) {
            say(QStringLiteral("notification PartnerLost serial=%1 name=%2 role=%3")
                    .arg(loss->partnerSerial, loss->partnerName,
                         !loss->partnerIsBackup       ? "-"
                             : *loss->partnerIsBackup ? "Backup"
                                                      : "Primary"));
        } else if (const auto *cleared = std::get_if<RedundantPartnerLossEventClearedPayload>(&payload)) {
            say(QStringLiteral("notification PartnerLostCleared serial=%1 name=%2 role=%3")
                    .arg(cleared->partnerSerial, cleared->partnerName,
                         !cleared->partnerIsBackup       ? "-"
                             : *cleared->partnerIsBackup ? "Backup"
                                                         : "Primary"));
        }
        return true;
    }
};

void printLog(LogPriority, time_t, const char *text, void *)
{
    QString line = QString::fromLocal8Bit(text).trimmed();
    say(QStringLiteral("log ") + line);
}

void printPublished(void *, const Archive::ObjectChangeSignal &signal)
{
    const auto *state = signal.newObject.as<FailoverNetworkState>();
    if (!state)
        return;
    const QString active = !state->active ? "-" : *state->active ? "1" : "0";
    QString partner = QStringLiteral("-");
    if (state->partner)
        partner = QStringLiteral("%1,%2,%3,%4,%5")
                      .arg(roleName(state->partner->role), state->partner->serial, state->partner->name)
                      .arg(state->partner->absenceDuration)
                      .arg(state->partner->videoAbsenceDuration);
    say(QStringLiteral("published active=%1 partner=%2").arg(active, partner));
}

void setModes(FailoverProperties &properties, const QString &flags)
{
    for (int i = 0; i < int(FailoverProperties::ModeCount) && i < flags.size(); ++i)
        properties.setMode(FailoverMode(i), flags[i] == QLatin1Char('1'));
}

// Commits one change of the project's FailoverProperties.
void changeProperties(const QString &key, const QString &value)
{
    Archive::EditTransaction transaction;
    auto *properties = Archive::editObject(failoverPropertiesRef).as<FailoverProperties>();
    if (!properties)
        return;
    if (key == QLatin1String("role"))
        properties->role = value == QLatin1String("backup") ? FailoverRole::Backup : FailoverRole::Primary;
    else if (key == QLatin1String("enabled"))
        properties->enabled = value == QLatin1String("1");
    else if (key == QLatin1String("timeout"))
        properties->partnerTimeout = quint16(value.toUInt());
    else if (key == QLatin1String("modes"))
        setModes(*properties, value);
    transaction.commit();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption serialOption("serial", "serial number", "S");
    const QCommandLineOption roleOption("role", "primary or backup", "ROLE", "primary");
    const QCommandLineOption nameOption("name", "processor name", "N");
    const QCommandLineOption tickOption("tick-ms", "tick", "MS", "250");
    const QCommandLineOption timeoutOption("partner-timeout", "seconds", "S", "1");
    const QCommandLineOption videoTimeoutOption("video-timeout", "seconds", "S", "1");
    const QCommandLineOption modesOption("modes", "four mode flags", "FLAGS", "1010");
    const QCommandLineOption loopsOption("loops", "redundant loop mask", "MASK", "0");
    const QCommandLineOption lockedOption("locked", "input locked at start", "0|1", "1");
    const QCommandLineOption disabledOption("disabled", "failover disabled in the project");
    const QCommandLineOption withoutFeatureOption("without-failover-feature", "a model without failover");
    parser.addOptions({serialOption, roleOption, nameOption, tickOption, timeoutOption, videoTimeoutOption, modesOption,
                       loopsOption, lockedOption, disabledOption, withoutFeatureOption});
    parser.process(app);

    // What the bring-up reads from the manufacturing settings.
    const QByteArray serial = parser.value(serialOption).toLocal8Bit();
    auto &field = Hardware::boardState().manufacturing.serialNumber;
    std::memcpy(field.data(), serial.constData(), std::min<size_t>(size_t(serial.size()), field.size() - 1));
    const quint64 features = parser.isSet(withoutFeatureOption) ? 0 : PlatformFeature::ProcessorRedundancy;

    FailoverProperties failover;
    failover.enabled = !parser.isSet(disabledOption);
    failover.role = parser.value(roleOption) == QLatin1String("backup") ? FailoverRole::Backup : FailoverRole::Primary;
    failover.partnerTimeout = quint16(parser.value(timeoutOption).toUInt());
    failover.partnerVideoTimeout = quint16(parser.value(videoTimeoutOption).toUInt());
    setModes(failover, parser.value(modesOption));
    createUnitProject(failover, parser.value(loopsOption).toUInt());

    NotificationPrinter printer;
    app.installEventFilter(&printer);
    addLogSink(&printLog, nullptr);

    StubInputLock inputLock;
    inputLock.locked = parser.value(lockedOption) != QLatin1String("0");
    Redundancy::Timing timing;
    timing.tickMs = parser.value(tickOption).toInt();
    ProcessorRedundancyManager manager(&inputLock, timing);
    manager.setProcessorName(parser.value(nameOption));

    Archive::ObjectTransponder propertiesWatch(MISC_ARRAY_ID, failoverPropertiesRef.objectId);
    QObject::connect(&propertiesWatch, &Archive::ObjectTransponder::objectChanged, &manager,
                     &ProcessorRedundancyManager::failoverPropertiesChanged, Qt::DirectConnection);
    Archive::ObjectTransponder stateWatch(MISC_STATE_ARRAY_ID, failoverNetworkStateRef.objectId);
    stateWatch.setCallback(&printPublished, nullptr);

    QString lastState;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const ProcessorRedundancyManager::Status status = manager.status();
        const QString state = QStringLiteral("state running=%1 active=%2 fsn=%3 partner_fsn=%4 lost=%5")
                                  .arg(int(status.running))
                                  .arg(int(status.active))
                                  .arg(status.ownFsn)
                                  .arg(status.partnerFsn)
                                  .arg(int(status.partnerLost));
        if (state != lastState)
            say(state);
        lastState = state;
    });
    poll.start(2);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[512];
        if (!std::fgets(buffer, sizeof buffer, stdin)) {
            app.quit();
            return;
        }
        const QStringList words = QString::fromUtf8(buffer).trimmed().split(QLatin1Char(' '));
        const QString command = words.value(0);
        const QString argument = words.mid(1).join(QLatin1Char(' '));
        if (command == QLatin1String("open")) {
            if (features & PlatformFeature::ProcessorRedundancy)
                manager.openTrunkInterfaces();
            say(QStringLiteral("opened %1").arg(manager.trunkInterfaceCount()), false);
        } else if (command == QLatin1String("start")) {
            manager.start();
        } else if (command == QLatin1String("stop")) {
            manager.stop();
        } else if (command == QLatin1String("request")) {
            logMessage(LogPriorities::Warning, "Processor Failover Requested");
            manager.requestFailover();
        } else if (command == QLatin1String("lock")) {
            inputLock.set(argument == QLatin1String("1"));
        } else if (command == QLatin1String("name")) {
            manager.setProcessorName(argument);
        } else if (command == QLatin1String("role") || command == QLatin1String("enabled") ||
                   command == QLatin1String("timeout") || command == QLatin1String("modes")) {
            changeProperties(command, argument);
        } else if (command == QLatin1String("quit")) {
            app.quit();
        }
    });

    say(QStringLiteral("ready"), false);
    const int result = app.exec();
    manager.stop();
    removeLogSink(&printLog, nullptr);
    return result;
}
