/*
 * Two environment variables each arm one polling timer, registered as a Qt pre-routine so that it
 * starts while the application object is being constructed and belongs to that object. The status
 * poll counts the panel controller's nodes every second and logs a line when the counts differ
 * from the last ones logged. The start poll waits until the launch has decided about auto-loading,
 * then opens or creates the named project a single time. Both look the application up again at
 * each tick, because at their first ticks it may not be ready.
 */
#include "management_app_local/DevelopmentRun.h"

#include "management_app_local/LocalManagementApp.h"

#include "appengine/project_loading/ProjectAutoLoader.h"
#include "panel_comms/PanelController.h"
#include "panel_comms/PanelNetworkFrames.h"
#include "video_engine/EngineTickStatistics.h"
#include "vortan_core/Log.h"
#include "zentavo_objects/FixtureTemplateNames.h"
#include "zentavo_session_data/StorageLocations.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

#include <memory>
#include <optional>
#include <tuple>
#include <utility>

PanelCounts countPanels(const std::vector<PanelController::NodeState> &states)
{
    PanelCounts counts;
    for (const PanelController::NodeState &state : states) {
        ++counts.found;
        // A node still pending, or one with a negative panel id, is found but not yet in the
        // project.
        if (!state.pending && state.panelId >= 0)
            ++counts.inProject;
        // Fixtures with the template key dorskFixTemplateKey are left out: of three nodes with a
        // fixture, one of them with that key, two count as assigned.
        if (state.fixtureId >= 0 && PanelNetwork::templateKeyFromValue(state.templateKey) != dorskFixTemplateKey)
            ++counts.assigned;
    }
    return counts;
}

PanelCounts countPanels(const PanelController &controller)
{
    std::vector<PanelController::NodeState> states;
    for (const NodeAddress &node : controller.nodeAddresses()) {
        // An address whose state is gone by now is skipped, so it does not count as found either.
        if (std::optional<PanelController::NodeState> state = controller.nodeState(node))
            states.push_back(std::move(*state));
    }
    return countPanels(states);
}

QString projectAtStartName()
{
    QString name = qEnvironmentVariable("CORVANE_PROJECT_AT_START").trimmed();
    // The name is later appended to the projects folder, so a slash, "." or ".." is refused to
    // keep the result a file inside that folder.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    // "show" becomes "show.zvb", while "show.old" stays as it is.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".zvb");
    return name;
}

namespace {

LocalManagementApp *runningApp()
{
    return dynamic_cast<LocalManagementApp *>(QCoreApplication::instance());
}

void startPanelStatusLog()
{
    auto *timer = new QTimer(QCoreApplication::instance());
    // Shared with the lambda to outlive this function. Empty means nothing logged since the
    // controller was last seen stopped, so the first count after a start is logged even when it is
    // all zeros.
    auto last = std::make_shared<std::optional<PanelCounts>>();
    QObject::connect(timer, &QTimer::timeout, timer, [last] {
        LocalManagementApp *app = runningApp();
        const PanelController *controller = app ? app->panelController() : nullptr;
        if (!controller || !controller->isStarted()) {
            last->reset();
            return;
        }
        const PanelCounts counts = countPanels(*controller);
        if (*last &&
            std::tie((*last)->found, (*last)->inProject, (*last)->assigned) ==
                std::tie(counts.found, counts.inProject, counts.assigned))
            return;
        *last = counts;
        logMessage(LogPriorities::Info, "Panels: %d found, %d in the project, %d assigned to fixtures", counts.found,
                   counts.inProject, counts.assigned);
    });
    timer->start(1000);
}

void startProjectAtStart()
{
    // Polled until the launch has ended; then decided once.
    auto *timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, timer, [timer] {
        // The launch has ended once its auto-load decision is made: the loader counts down, or
        // it is gone.
        LocalManagementApp *app = runningApp();
        if (!app || !app->launchProgressHandler() || (app->autoLoader() && !app->autoLoader()->isCounting()))
            return;
        // Stopped before the project work, so events processed during an open or create cannot
        // start a second one. The timer is deleted later because its own signal is still being
        // delivered.
        timer->stop();
        timer->deleteLater();
        // A project already open, a loader counting down to one, or a hardware error leaves the
        // start page's outcome as it is.
        if (app->currentProject() || app->autoLoader() || app->hardwareErrorCode() != 0)
            return;
        const QString path = projectsDirectory() + QLatin1Char('/') + projectAtStartName();
        if (QFileInfo::exists(path)) {
            logMessage(LogPriorities::Info, "Opening the project %s at start", qPrintable(path));
            app->openProject(path, false);
        } else {
            logMessage(LogPriorities::Info, "Creating the project %s at start", qPrintable(path));
            app->createProject(path);
        }
        // Tested for both branches, since an open or a create can fail and leave no project for
        // the hooks.
        if (app->isProjectOpen())
            app->applyEndToEndProjectHooks();
    });
    timer->start(100);
}

} // namespace

void installDevelopmentRunFromEnvironment()
{
    if (EngineTickStatistics::periodFromEnvironment())
        qAddPreRoutine(startPanelStatusLog);
    if (!projectAtStartName().isEmpty())
        qAddPreRoutine(startProjectAtStart);
}
