// Mirel mode control of the application object: entering and finishing the mode with its question,
// the run-time state object that marks it, the image-overflow notice, the adjustment image with the
// suspension of live control, and moving Mirel settings between the panels and the clipboard or a
// file. What touches the panels goes through the hooks.

#include "main/MirelModeControl.h"

#include "main/ManagementApp.h"
#include "main/UserInterface.h"

#include "appengine/layers/LayerCache.h"
#include "appengine/notifications/NotificationController.h"
#include "appengine/state/StateMachine.h"
#include "appengine/wall/PanelOsdController.h"
#include "engine_record/ToolSet.h"
#include "models/ClipboardHelper.h"
#include "topology/PanelTopology.h"
#include "vortan_core/Log.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/LiveControlProfile.h"
#include "zentavo_objects/MirelModeState.h"
#include "zentavo_objects/NodeAddress.h"
#include "zentavo_objects/VideoModeState.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"

#include <QCoreApplication>
#include <QFile>
#include <QMessageBox>
#include <QSaveFile>

#include <set>

void copyMirelToClipboard(const QByteArray &data)
{
    ClipboardHelper::setMirelData(data);
}

QByteArray mirelDataFromClipboard()
{
    return ClipboardHelper::mirelData();
}

namespace mirel_mode_control {

std::unique_ptr<MirelToolInterface> &installedMirelTool()
{
    static std::unique_ptr<MirelToolInterface> tool;
    return tool;
}

template<class T> std::shared_ptr<const T> committedMirelObject(const Archive::ObjectRef &ref)
{
    try {
        return Archive::getObject(ref).shareAs<T>();
    } catch (const Archive::archive_exception &) {
        return {};
    }
}

// One transaction on the object; archive errors abandon it without a word.
template<class T> void editMirelObject(const Archive::ObjectRef &ref, const std::function<bool(T &)> &edit)
{
    Archive::runEditTransaction([&] {
        Archive::ObjectPtr object = Archive::editObject(ref);
        T *value = object.as<T>();
        return value && edit(*value);
    });
}

} // namespace mirel_mode_control

using namespace mirel_mode_control;

MirelToolInterface &MirelToolInterface::instance()
{
    std::unique_ptr<MirelToolInterface> &tool = installedMirelTool();
    if (!tool)
        tool = std::make_unique<HeadlessMirelTool>();
    return *tool;
}

std::unique_ptr<MirelToolInterface> MirelToolInterface::install(std::unique_ptr<MirelToolInterface> tool)
{
    std::unique_ptr<MirelToolInterface> previous = std::move(installedMirelTool());
    installedMirelTool() = tool ? std::move(tool) : std::make_unique<HeadlessMirelTool>();
    return previous;
}

bool HeadlessMirelTool::confirmExit(const QString &question)
{
    const int answer =
        UserInterface::instance().question(QCoreApplication::translate("MirelModeTool", "Exit MIREL Mode"), question,
                                           QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
    if (answer != QMessageBox::Ok)
        return false;
    ++adjustmentModesLeft;
    return true;
}

const QUuid &ManagementApp::mirelStateNotificationId()
{
    static const QUuid id = QUuid::createUuid();
    return id;
}

void ManagementApp::writeMirelModeActive(bool active)
{
    editMirelObject<MirelModeState>(mirelModeStateRef, [active](MirelModeState &state) {
        state.modeActive = active;
        return true;
    });
}

void ManagementApp::enterMirelMode()
{
    // Entered again while it runs (after a client let go of it): the adjustments made so far stay.
    const auto state = committedMirelObject<MirelModeState>(mirelModeStateRef);
    if (!state || !state->modeActive)
        m_mirelAdjusted = false;
    ToolSet *tools = m_engine.toolSet.get();
    if (tools && tools->stateMachine)
        tools->stateMachine->post(StateMachine::enterMirelModeEvent);

    // The on-screen display of every visible fixture's panel is switched off for the adjustment.
    std::set<NodeAddress> nodes;
    const PanelTopology *topology = m_engine.panelTopology.get();
    if (topology && m_launched) {
        try {
            for (const quint32 fixtureId : LayerCache::instance()->visibleFixtures()) {
                const Archive::ConstObjectPtr object = Archive::getObject(FIXTURE_ARRAY_ID, fixtureId);
                const auto *fixture = object.as<Fixture>();
                if (fixture && topology->panelIdForNode(fixture->nodeAddress) != PanelTopology::NoId)
                    nodes.insert(NodeAddress(fixture->nodeAddress));
            }
        } catch (const Archive::archive_exception &error) {
            logMessage(LogPriorities::Warning, "Mirel mode: visible fixtures not read: %s", error.what());
        }
    }
    if (tools && tools->osdController && !nodes.empty())
        tools->osdController->disableOsd(nodes);

    writeMirelModeActive(true);
    refreshMirelStateNotification(true);
}

void ManagementApp::finishMirelMode(bool commit, const QString &question)
{
    if (!question.isEmpty() && !MirelToolInterface::instance().confirmExit(question))
        return;
    finaliseMirelAdjustments(commit);
    m_mirelAdjusted = false;
    if (m_engine.toolSet && m_engine.toolSet->stateMachine)
        m_engine.toolSet->stateMachine->post(StateMachine::exitMirelModeEvent);
    writeMirelModeActive(false);
    refreshMirelStateNotification(false);
}

// With nothing adjusted there is nothing to commit or lose: the mode ends without the question.
void ManagementApp::commitMirelMode()
{
    finishMirelMode(true, m_mirelAdjusted ? tr("Commit Mirel Mode changes? This action cannot be undone.") : QString());
}

void ManagementApp::discardMirelMode()
{
    finishMirelMode(false,
                    m_mirelAdjusted ? tr("Discard Mirel Mode changes? This action cannot be undone.") : QString());
}

void ManagementApp::refreshMirelStateNotification(bool modeOn)
{
    const auto state = committedMirelObject<MirelModeState>(mirelModeStateRef);
    const bool exists = NotificationController::contains(mirelStateNotificationId());
    // The seam engine's video side raises the image flag when its adjustment image overflows.
    if (modeOn && state && state->imageActive) {
        if (exists)
            return;
        Notification notice;
        notice.text = [] {
            return tr("Exceeded maximum number of visible pixels. Use layers to keep visible pixels less than "
                      "2073600.");
        };
        notice.toolTip = [] { return QString(); };
        notice.level = Notification::Error;
        notice.flags = Notification::NoDismiss | Notification::TickerImmediate;
        NotificationController::post(notice, mirelStateNotificationId());
    } else if (exists) {
        NotificationController::remove(mirelStateNotificationId());
    }
}

void ManagementApp::setMirelVideoEnabled(bool on)
{
    const auto video = committedMirelObject<VideoModeState>(videoModeStateRef);
    const bool imageOn = video && video->mirelVideo;
    editMirelObject<LiveControlProfile>(liveControlProfileRef, [this, on, imageOn](LiveControlProfile &profile) {
        if (on) {
            // Switched on again while the image shows: the flag saved first is the one to restore.
            if (!imageOn)
                m_savedLiveControl = profile.enabled;
            profile.enabled = false;
        } else {
            profile.enabled = m_savedLiveControl;
        }
        return true;
    });
    emit pressMirelVideoButton(!on);
    if (imageOn != on)
        editMirelObject<VideoModeState>(videoModeStateRef, [on](VideoModeState &state) {
            state.mirelVideo = on;
            return true;
        });
}

void ManagementApp::copyMirel()
{
    getMirelParameterData(copyMirelToClipboard);
}

void ManagementApp::pasteMirel()
{
    noteMirelAdjustment();
    pasteMirelParameters(mirelDataFromClipboard());
}

void ManagementApp::exportMirel()
{
    getMirelParameterData(&ManagementApp::exportMirelData);
}

void ManagementApp::exportMirelData(const QByteArray &data)
{
    ManagementApp *app = instance();
    if (!app)
        return;
    MirelToolInterface &tool = MirelToolInterface::instance();
    tool.removeEventFilter();
    const UserInterface::FileChoice choice = UserInterface::instance().getSaveFileName(
        tr("Export MIREL settings", "Dialog caption"), tr("MIREL files"), QStringLiteral("mirel"), QString(),
        QStringLiteral("File/LastMirelSettings"));
    tool.installEventFilter();
    if (choice.status != 0)
        return;
    const QString caption = tr("Error exporting MIREL Settings", "Dialog caption");
    // Written beside and renamed over the old file: a failed write leaves that file as it was.
    // Unbuffered, so that a short write (a full disk, a size limit) shows in write's result; a
    // buffered flush at commit can lose it.
    QSaveFile file(choice.path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        logMessage(LogPriorities::Warning, "Mirel export: cannot open %s: %s", qPrintable(choice.path),
                   qPrintable(file.errorString()));
        app->reportMessage(caption, tr("Failed to open %1", "Dialog text").arg(choice.path));
        return;
    }
    if (file.write(data) != data.size() || !file.commit()) {
        logMessage(LogPriorities::Warning, "Mirel export: cannot write %s: %s", qPrintable(choice.path),
                   qPrintable(file.errorString()));
        file.cancelWriting();
        app->reportMessage(caption, tr("Failed to save %1", "Dialog text").arg(choice.path));
    }
}

void ManagementApp::importMirel()
{
    MirelToolInterface &tool = MirelToolInterface::instance();
    tool.removeEventFilter();
    const QString path = UserInterface::instance().chooseOpenFileName(
        QCoreApplication::translate("QObject", "Select MIREL settings to import"), QStringLiteral("*.mirel"),
        QStringLiteral("File/LastMirelSettings"));
    tool.installEventFilter();
    if (path.isEmpty())
        return;
    const QString caption = tr("Error importing MIREL Settings", "Dialog caption");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        reportMessage(caption, tr("Failed to open %1", "Dialog text").arg(path));
        return;
    }
    // A settings block is a few kilobytes: anything far larger is not one, and is not read whole.
    const QByteArray data = file.read(MaxMirelFileBytes + 1);
    if (data.isEmpty() || data.size() > MaxMirelFileBytes) {
        reportMessage(caption, tr("%1 does not contain valid MIREL data", "Dialog text").arg(path));
        return;
    }
    noteMirelAdjustment();
    pasteMirelParameters(data);
}
