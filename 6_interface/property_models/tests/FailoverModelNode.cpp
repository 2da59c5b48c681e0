// One unit of a redundant pair with the failover property model over its redundancy manager, for
// the pair test: the real manager over the real raw interfaces, a project database holding its
// three objects, and the model following that project as the platform configuration makes it
// follow. Run it in a network namespace of its own (the pair harness does).
//
//   failover_model_node --serial S [--role primary|backup]
//
// Standard input, one command a line: open, start, failover (triggers the model's failover
// action), quit (or the end of input). Standard output, one line each:
//   ready | opened N
//   MS model 9=TEXT 10=S 11=A 12=S 13=A 14=S 15=A 16=S 17=A on|off
// the model line printed whenever it changes (statuses and absences as numbers).

#include "property_models/FailoverPropertyModel.h"

#include "RedundancyNodeSupport.h"

#include "appengine/redundancy/ProcessorRedundancyManager.h"
#include "appengine/tools/CurrentInputLockSource.h"

#include "archive/Archive.h"
#include "archive/ObjectTransponder.h"
#include "hardware/BoardState.h"
#include "zentavo_objects/FailoverProperties.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QAction>
#include <QApplication>
#include <QCommandLineParser>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <unistd.h>

using redundancy_test::createUnitProject;
using redundancy_test::say;

namespace {

class LockedInput : public CurrentInputLockSource
{
public:
    bool isCurrentInputLocked() const override { return true; }
};

QString number(const QVariant &value)
{
    if (value.userType() == qMetaTypeId<FailoverProcessorStatus>())
        return QString::number(quint32(value.value<FailoverProcessorStatus>()));
    return value.isValid() ? value.toString() : QStringLiteral("-");
}

} // namespace

int main(int argc, char **argv)
{
    // The model draws its arrow pixmaps; the node has no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qRegisterMetaType<Archive::ObjectChangeSignal>();
    QCommandLineParser parser;
    const QCommandLineOption serialOption("serial", "serial number", "S");
    const QCommandLineOption roleOption("role", "primary or backup", "ROLE", "primary");
    parser.addOptions({serialOption, roleOption});
    parser.process(app);

    const QByteArray serial = parser.value(serialOption).toLocal8Bit();
    auto &field = Hardware::boardState().manufacturing.serialNumber;
    std::memcpy(field.data(), serial.constData(), std::min<size_t>(size_t(serial.size()), field.size() - 1));
    FailoverProperties failover;
    failover.enabled = true;
    failover.role = parser.value(roleOption) == QLatin1String("backup") ? FailoverRole::Backup : FailoverRole::Primary;
    createUnitProject(failover);

    LockedInput input;
    Redundancy::Timing timing;
    ProcessorRedundancyManager manager(&input, timing);
    manager.setProcessorName(QStringLiteral("Unit ") + QString::fromLocal8Bit(serial));
    FailoverPropertyModel model(false, &input, [&manager] {
        manager.requestFailover();
        return true;
    });

    // As the platform configuration forwards the committed changes; the manager writes the
    // network state from its worker, and the change reaches the model on this thread.
    Archive::ObjectTransponder propertiesWatch(MISC_ARRAY_ID, failoverPropertiesRef.objectId);
    QObject::connect(&propertiesWatch, &Archive::ObjectTransponder::objectChanged, &manager,
                     &ProcessorRedundancyManager::failoverPropertiesChanged, Qt::DirectConnection);
    QObject::connect(&propertiesWatch, &Archive::ObjectTransponder::objectChanged, &model,
                     &FailoverPropertyModel::failoverPropertiesChanged, Qt::QueuedConnection);
    Archive::ObjectTransponder stateWatch(MISC_STATE_ARRAY_ID, failoverNetworkStateRef.objectId);
    QObject::connect(&stateWatch, &Archive::ObjectTransponder::objectChanged, &model,
                     &FailoverPropertyModel::failoverNetworkStateChanged, Qt::QueuedConnection);
    model.refresh();

    QString last;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QString line = QStringLiteral("model");
        for (int property = FailoverPropertyModel::PartnerText; property <= FailoverPropertyModel::BackupVideoAbsence;
             ++property)
            line += QStringLiteral(" %1=%2").arg(property).arg(number(model.value(property)));
        line += model.action(0)->isEnabled() ? QStringLiteral(" on") : QStringLiteral(" off");
        if (line != last)
            say(line);
        last = line;
    });
    poll.start(5);

    QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&commands, &QSocketNotifier::activated, [&] {
        char buffer[256];
        if (!std::fgets(buffer, sizeof buffer, stdin)) {
            app.quit();
            return;
        }
        const QString command = QString::fromUtf8(buffer).trimmed();
        if (command == QLatin1String("open")) {
            manager.openTrunkInterfaces();
            say(QStringLiteral("opened %1").arg(manager.trunkInterfaceCount()), false);
        } else if (command == QLatin1String("start")) {
            manager.start();
        } else if (command == QLatin1String("failover")) {
            model.action(0)->trigger();
        } else if (command == QLatin1String("quit")) {
            app.quit();
        }
    });

    say(QStringLiteral("ready"), false);
    const int result = app.exec();
    manager.stop();
    return result;
}
