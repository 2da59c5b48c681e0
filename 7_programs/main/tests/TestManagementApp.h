/*
 * Runs the ManagementApp code under test with no real application behind it. Requests made through
 * the virtual hooks arrive here and are noted in calls in the order they come, and hooks that need
 * an answer take it from public fields or a fixed value. A test therefore sets the answers first,
 * runs the code, then compares calls. Some hooks depart from this: the project file hooks do
 * nothing, platformInfo leaves no entry, and closeProject also runs the base implementation.
 */
#pragma once
// The application object of the tests: supplies the pure hooks and records the other hooks it is
// asked for, as "<hook>" or "<hook> <argument>".

#include "main/ManagementApp.h"
#include "main/UserInterface.h"

#include <QStringList>

#include <functional>
#include <vector>

class TestManagementApp : public ManagementApp
{
    Q_OBJECT

public:
    // Registers the object as the ManagementApp instance, which is what lets instance() cast the
    // result back to this type unchecked.
    TestManagementApp(int &argc, char **argv) : ManagementApp(argc, argv) { setInstance(this); }

    static TestManagementApp *instance() { return static_cast<TestManagementApp *>(ManagementApp::instance()); }

    Calvio::OperationDelegate *calvioOperationDelegate() override
    {
        calls << QStringLiteral("calvioOperationDelegate");
        return nullptr;
    }
    // The flag is formatted as a number, so a confirmed request reads "requestShutdown 1" and the
    // other "requestShutdown 0".
    void requestShutdown(bool confirm) override { calls << QStringLiteral("requestShutdown %1").arg(confirm); }
    void promptSaveProjectAs() override { calls << QStringLiteral("promptSaveProjectAs"); }
    void backupProject() override { calls << QStringLiteral("backupProject"); }
    void closeProject(bool confirm) override
    {
        // Noted before the base runs, so hooks the base asks for while closing stand after this
        // entry.
        calls << QStringLiteral("closeProject %1").arg(confirm);
        ManagementApp::closeProject(confirm);
    }
    void beginMirelMode(bool showProgress) override { calls << QStringLiteral("beginMirelMode %1").arg(showProgress); }
    bool canLaunch() override
    {
        calls << QStringLiteral("canLaunch");
        return launchAllowed;
    }
    void onLaunched() override { calls << QStringLiteral("onLaunched"); }
    using ManagementApp::openProjectFile;
    // Leaves no entry, so calls cannot show that a path was handed over. The using-declaration
    // above keeps base overloads of the name visible, which this override would hide.
    void openProjectFile(const QString &) override { }
    void exportProjectFile(const QString &) override { }
    void deleteProjectFile(const QString &) override { }

    void initialiseFixtureLibrary() override { calls << QStringLiteral("initialiseFixtureLibrary"); }
    void platformConfigurationChanged() override { calls << QStringLiteral("platformConfigurationChanged"); }
    void applyNotificationSettings() override { calls << QStringLiteral("applyNotificationSettings"); }
    bool startBackend(ProgressReporter &progress) override
    {
        calls << QStringLiteral("startBackend ") + progress.text();
        return true;
    }
    bool initialiseHardware(ProgressReporter &progress) override
    {
        calls << QStringLiteral("initialiseHardware ") + progress.text();
        return hardwareAnswer;
    }
    std::optional<PlatformInfo> platformInfo(bool creating, const NewProjectData *newProject) override
    {
        if (platformOverride)
            return platformOverride;
        return ManagementApp::platformInfo(creating, newProject);
    }

    using ManagementApp::archiveEditCallback;
    bool backupOldProject(const QString &path, const QString &versionText) override
    {
        // Both strings go in by one arg call, so a "%2" inside the path stays as it is instead of
        // taking the version.
        calls << QStringLiteral("backupOldProject %1 %2").arg(path, versionText);
        return backupAnswer;
    }
    int askQuestion(const QString &title, const QString &text, int timeoutMs) override
    {
        calls << QStringLiteral("askQuestion %1: %2 %3").arg(title, text).arg(timeoutMs);
        return questionAnswer;
    }
    void raiseNotification(const QUuid &id, const QString &text, int level) override
    {
        calls << QStringLiteral("raiseNotification %1 %2 %3").arg(id.toString(), text).arg(level);
    }
    void afterProjectCreated(const QString &path, ProgressReporter *) override
    {
        calls << QStringLiteral("afterProjectCreated ") + path;
    }
    void afterProjectOpened(ProgressReporter *) override { calls << QStringLiteral("afterProjectOpened"); }
    void aboutToCloseProject() override { calls << QStringLiteral("aboutToCloseProject"); }
    // The hooks of the selection actions, Mirel mode control and confirmations.
    void refreshPanels(const Bitvector &fixtureIds) override
    {
        // Lists the set bits by index: bits 0, 2 and 5 give "refreshPanels 0,2,5", and an empty
        // set gives the name with a trailing space.
        QStringList ids;
        for (size_t id = fixtureIds.find_first(); id != Bitvector::npos; id = fixtureIds.find_next(id))
            ids << QString::number(id);
        calls << QStringLiteral("refreshPanels ") + ids.join(QLatin1Char(','));
    }
    void finaliseMirelAdjustments(bool commit) override
    {
        calls << QStringLiteral("finaliseMirelAdjustments %1").arg(commit);
    }
    void getMirelParameterData(std::function<void(const QByteArray &)> completion) override
    {
        calls << QStringLiteral("getMirelParameterData");
        // Held, not called, so the test decides when the data arrives by calling mirelCompletion
        // itself. A second request replaces the first completion.
        mirelCompletion = std::move(completion);
    }
    void pasteMirelParameters(const QByteArray &data) override
    {
        calls << QStringLiteral("pasteMirelParameters");
        pastedMirelData.push_back(data);
    }
    void reloadFirmwareOf(const Bitvector &panelIds) override
    {
        QStringList ids;
        for (size_t id = panelIds.find_first(); id != Bitvector::npos; id = panelIds.find_next(id))
            ids << QString::number(id);
        calls << QStringLiteral("reloadFirmwareOf ") + ids.join(QLatin1Char(','));
    }
    void resetPanels(const std::set<quint64> &nodes) override
    {
        // Only the number of nodes is noted: {7, 9} gives "resetPanels 2".
        calls << QStringLiteral("resetPanels %1").arg(nodes.size());
    }
    void sendRootNodeConfiguration(const std::set<quint64> &nodes, const QByteArray &block) override
    {
        calls << QStringLiteral("sendRootNodeConfiguration %1 %2").arg(nodes.size()).arg(block.size());
    }
    bool formatInternalStorage() override
    {
        calls << QStringLiteral("formatInternalStorage");
        return true;
    }
    bool restoreFactorySettings() override
    {
        calls << QStringLiteral("restoreFactorySettings");
        return true;
    }
    // The last completion handed to getMirelParameterData, and what paste received.
    std::function<void(const QByteArray &)> mirelCompletion;
    std::vector<QByteArray> pastedMirelData;

    using ManagementApp::retranslate;

public:
    // What platformInfo answers instead of the default, when set.
    std::optional<PlatformInfo> platformOverride;

    // Grows over the life of the object, and app() hands out the registered object each time, so
    // entries stay until a test clears them.
    QStringList calls;
    bool launchAllowed = true;
    bool hardwareAnswer = true;
    bool backupAnswer = true;
    int questionAnswer = 0;
};

inline HeadlessUserInterface &headless()
{
    // Valid only while the installed user interface is a HeadlessUserInterface, since the cast
    // does not check.
    return static_cast<HeadlessUserInterface &>(UserInterface::instance());
}

// The one application object of the test program.
inline TestManagementApp &app()
{
    // Dereferenced unchecked: the application object has to be constructed before the first call.
    return *TestManagementApp::instance();
}
