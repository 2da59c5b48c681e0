#include "management_app_local/ProgramEntry.h"

#include "management_app_local/CrashHandler.h"
#include "management_app_local/DevelopmentRun.h"
#include "management_app_local/LocalManagementApp.h"
#include "management_app_local/SimulatedManagementNetwork.h"

#include "main/CanvasMirelTool.h"
#include "main/WidgetUserInterface.h"
#include "management_app_local/LocalStartScreen.h"
#include "widgets/dialogs/WidgetDialogs.h"
#include "widgets/settings/NotificationsSettingsWidget.h"

#include "engine_record/ToolSet.h"
#include "engine_record/ZentavoAppEngine.h"
#include "processor_status/SharedClientInfo.h"

#include "hardware/ConsoleClaim.h"
#include "hardware/UnitSeams.h"
#include "os/files/OpenFileLimit.h"
#include "vortan_core/Log.h"

#include <QtGlobal>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

bool claimConsole()
{
    Hardware::ConsoleClaim &console = Hardware::consoleClaim();
    const int descriptor = console.openConsole();
    if (descriptor < 0) {
        perror("opening console (/dev/tty0)");
        return false;
    }
    if (console.lockSwitching(descriptor) < 0) {
        perror("locking console (/dev/tty0/)");
        return false;
    }
    close(descriptor);
    return true;
}

ProgramInterface::ProgramInterface(LocalManagementApp &application) : m_dialogs(std::make_unique<WidgetDialogs>())
{
    LocalManagementApp *app = &application;
    WidgetUserInterface::Program program;
    program.startScreen = [app] { return startScreenApplication(*app); };
    program.requestShutdown = [app](bool ask) { return app->shutdownProcessor(ask); };
    program.takeControlAction = [] { return LocalManagementApp::takeControlAction(); };
    program.progressHandler = [app] { return app->processorProgressHandler(); };
    program.connectTestEmailResult = [app](NotificationsSettingsWidget *page) {
        QObject::connect(app, &LocalManagementApp::testEmailResult, page,
                         &NotificationsSettingsWidget::onTestEmailResult);
    };
    UserInterface::install(std::make_unique<WidgetUserInterface>(std::move(program)));
    // The models' and tools' boxes and dialogs are the application's own.
    m_dialogs->setFixtureTypeSources([app] {
        ZentavoAppEngine &engine = app->engine();
        ChangeFixtureTypesDialog::Sources sources;
        sources.panelTopology = engine.panelTopology.get();
        if (engine.toolSet) {
            sources.painter = engine.toolSet->fixturePainter.get();
            sources.stateMachine = engine.toolSet->stateMachine.get();
        }
        return sources;
    });
    Dialogs::install(m_dialogs.get());
    installCanvasMirelTool(*app);
}

ProgramInterface::~ProgramInterface()
{
    uninstallCanvasMirelTool();
    Dialogs::install(nullptr);
    UserInterface::install(nullptr);
}

LocalProcessorCommsSettings prepareSimulatedUnitProgram()
{
    LocalProcessorCommsSettings comms;
    comms.network = std::make_shared<SimulatedManagementNetwork>();
    comms.transport.listenAddress = SimulatedManagementNetwork::LoopbackAddress;
    comms.slpPort = 0;
    // A development machine has no system log of the unit.
    addLogSink(standardErrorSink, nullptr);
    installDevelopmentRunFromEnvironment();
    return comms;
}

int runProgram(int argc, char **argv, const LocalProcessorCommsSettings &commsSettings, const ProgramHooks &hooks)
{
    if (!claimConsole())
        exit(-1);
    // The web server's clients, the panel network, telnet and the project's files share one table
    // of descriptors: the usual soft limit of 1024 is soon full. Before any thread starts.
    raiseOpenFileLimit();

    CrashHandlerSettings settings;
    if (argc >= 2) {
        QString refusal;
        settings.serverDescriptor = crashServerDescriptor(argc, argv, &refusal);
        if (settings.serverDescriptor >= 0)
            qDebug("Got server_fd %d", settings.serverDescriptor);
        else
            qWarning("No crash dump server: %s", qPrintable(refusal));
    }
    int result = 0;
    {
        CrashHandler crashHandler(settings);
        LocalManagementApp *app =
            hooks.createApplication ? hooks.createApplication(argc, argv) : LocalManagementApp::create(argc, argv);
        app->setProcessorCommsSettings(commsSettings);
        {
            ProgramInterface interface(*app);
            // The crash client information segment, shared with the crash monitor and the crash
            // reporter: the application fills it and the engine keeps the processor status record
            // in it. The segment object belongs to the process and outlives the application.
            if (SharedClientInfo *info = sharedClientInfo())
                app->engine().sharedClientInfo = std::shared_ptr<SharedClientInfo>(info, [](SharedClientInfo *) {});
            result = hooks.exec ? hooks.exec() : QApplication::exec();
        }
        // The interface's windows go before the application object.
        ManagementApp::destroyInstance();
    }
    return result;
}
