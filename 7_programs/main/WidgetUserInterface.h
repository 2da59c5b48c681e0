#pragma once
// The interface of the program with its widgets: the main window with its pages (start screen,
// main work area, settings and the other screens, the progress display of long operations, the
// prompt, the take-control and initialisation-error pages), the start-up page shown by itself
// before the window, and the application's message boxes, overwrite confirmations and one-line
// text input on the window, and the Calvio profile upload dialog. The file dialogs are still the
// headless interface's, which also records the pages shown. Main thread.

#include "main/UserInterface.h"
#include "main_work_area/MainWidget.h"
#include "widgets/blank_slate/BlankSlateWidget.h"

#include <QPointer>

#include <functional>
#include <memory>

class InitialisationProgressWidget;
class MainWindow;
class NotificationsSettingsWidget;
class ZentavoPromptDialog;

class WidgetUserInterface : public HeadlessUserInterface
{
public:
    // What the window takes of the program beyond the application object: the start screen's
    // actions and the shutdown request (asks when the argument is true; false when the user
    // declined). Empty: the start screen gets the application's Shutdown and Save Log actions and
    // a close request goes to the application object, which quits by itself when it shuts down,
    // and the window stays.
    struct Program
    {
        std::function<BlankSlateWidget::Application()> startScreen;
        std::function<bool(bool)> requestShutdown;
        // What the unit's own program adds to the window's screens: the action that ends a remote
        // client's control, the progress handler of the fixture library's long operations and the
        // hookup of the test e-mail results to the notification settings page. Each may be empty.
        std::function<QAction *()> takeControlAction;
        std::function<ZentavoProgressHandler *()> progressHandler;
        std::function<void(NotificationsSettingsWidget *)> connectTestEmailResult;
    };

    WidgetUserInterface();
    explicit WidgetUserInterface(Program program);
    ~WidgetUserInterface() override;

    void createMainWindow() override;
    void destroyMainWindow() override;
    QWidget *mainWindow() const override;
    MainWindow *window() const;
    QAction *viewCrashReportsAction() const override;
    QAction *fixtureFirmwareAction() const override;
    // Sets the window up over the engine and the application object.
    void setEngine(ZentavoAppEngine &engine) override;
    void setHardwareState(quint32 hardwareErrorCode, const PlatformConfiguration *configuration) override;
    void showMainWindow() override;
    // The project page takes the project view (the canvas scene and the project's actions)
    // unless a remote client holds the unit; the start page lets it go.
    void showProjectPage() override;
    void showStartPage() override;

    // The page is fed by the reporter until deleteProgressPage, which detaches it from the
    // reporter again; eventFilter receives the page's events.
    void showProgressPage(ProgressReporter &progress, QObject *eventFilter) override;
    void hideProgressPage() override;
    void deleteProgressPage() override;
    // The detail text, shown after the main text and " - ".
    void setProgressPageDetail(const QString &text) override;
    QObject *progressPageObject() const override;
    InitialisationProgressWidget *progressPage() const { return m_progressPage.get(); }

    // The window's progress page; without a window they are only recorded.
    void showOperationProgress(quint64 index, quint64 total) override;
    void showOperationText(const QString &text) override;
    void connectProgressDisplay(ZentavoProgressHandler *handler) override;
    // Pushed from the event loop once the caller returned; the page stays until it ends.
    void showInitialisationError(quint32 hardwareErrorCode) override;
    void setRemoteControlled(bool remote) override;
    void monitorEvent(const QEvent *event) override;

    // The application's message boxes on the window: the kinds differ only in name; a question
    // answers its clicked standard button, Escape the Cancel code.
    void showBox(BoxKind kind, const QString &title, const QString &text) override;
    int question(const QString &title, const QString &text, int buttons, int defaultButton) override;
    int messageBox(BoxKind kind, const QString &title, const QString &text, int buttons, int defaultButton) override;
    // The index of the clicked button; -1 for Escape, a rejection and the time-out.
    int showMessageBox(const MessageBoxRequest &request) override;
    int showTimedMessageBox(const MessageBoxRequest &request, int closeAfterMs) override;
    // 0 overwrite, 1 skip (only with the Skip choice), 2 cancel.
    int confirmOverwrite(const QString &name) override;
    int confirmOverwriteOrSkip(const QString &name) override;
    // The built-in file browser (or the platform's dialogs when the program was asked for them)
    // over the window; each remembers its last folder under settingsKey.
    QString chooseOpenFileName(const QString &caption, const QString &filter, const QString &settingsKey) override;
    QStringList chooseOpenFileNames(const QString &caption, const QString &filter, const QString &settingsKey) override;
    FileChoice getSaveFileName(const QString &caption, const QString &filterDescription, const QString &extension,
                               const QString &proposedName, const QString &settingsKey) override;

    QString getText(const QString &title, const QString &label, int maxLength, const QString &text) override;

    // The upload dialog on the window (recorded as the headless interface does), opened without
    // waiting; it deletes itself when closed.
    void openCalvioProfilesUpload(Calvio::OperationDelegate *delegate) override;

    // The window's prompt page, or without a window a prompt page of its own shown full screen:
    // it waits until its button, the page's hiding or the seconds (0: no time-out) end it; an
    // empty button text shows "OK", so that the page can always be closed.
    void showPrompt(const QString &text, const QString &picture, const QString &buttonText, unsigned seconds) override;
    ZentavoPromptDialog *promptPage() const;

    // Passed on to the window's main work area; nothing while it has none.
    void enableLocalEditing() override;
    void disableLocalEditing() override;
    void canvasScaleChanged(double newScale, double oldScale) override;
    void canvasPropertiesChanged(const Archive::ObjectChangeSignal &change) override;
    void videoPropertiesChanged(const Archive::ObjectChangeSignal &change) override;
    void presetsChanged(const Archive::ArrayChangeSignal &change) override;
    // The window's main work area; null before setEngine or without an engine tool set.
    MainWidget *workArea() const { return m_workArea; }

private:
    Program m_program;
    std::unique_ptr<InitialisationProgressWidget> m_progressPage;
    ProgressReporter *m_progressReporter = nullptr;
    std::unique_ptr<ZentavoPromptDialog> m_promptPage;
    QPointer<MainWidget> m_workArea;
};
