#pragma once
// What the application object asks of the windows of the interface: the main window singleton
// and its pages, the start-up progress page, the message boxes and the Calvio profile upload
// dialog. The application object reaches them only through the installed implementation: the
// program installs the widgets' one (WidgetUserInterface); the headless one below stands in for
// tests: it logs each page and box and answers with the default button (tests script the answers).
//
// Main thread only.

#include <QIcon>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class ProgressReporter;
class ZentavoProgressHandler;
class PlatformConfiguration;
class QAction;
class QEvent;
class QObject;
class QWidget;
struct ConfiguredFixturesChangeSet;
struct ZentavoAppEngine;

namespace Calvio {
class OperationDelegate;
}

namespace Archive {
class ArrayChangeSignal;
class ObjectChangeSignal;
} // namespace Archive

class UserInterface
{
public:
    enum class BoxKind { Information, Warning, Critical, Question };

    virtual ~UserInterface() = default;

    // The installed implementation; the headless one until another is installed.
    static UserInterface &instance();
    // Replaces the implementation (null installs a fresh headless one) and returns the old one.
    static std::unique_ptr<UserInterface> install(std::unique_ptr<UserInterface> implementation);

    // The main window singleton. Creating it twice is an assertion failure.
    virtual void createMainWindow() = 0;
    virtual void destroyMainWindow() = 0;
    virtual bool hasMainWindow() const = 0;
    // The parent of the application's boxes and dialogs; null without a window (headless).
    virtual QWidget *mainWindow() const = 0;
    // The main window's action that shows the crash reports ("View"); null without a window.
    virtual QAction *viewCrashReportsAction() const = 0;
    virtual void setEngine(ZentavoAppEngine &engine) = 0;
    virtual void setHardwareState(quint32 hardwareErrorCode, const PlatformConfiguration *configuration) = 0;
    virtual void showMainWindow() = 0;
    virtual void showProjectPage() = 0;
    virtual void showStartPage() = 0;

    // The full-screen start-up progress page over the reporter; eventFilter receives the page's
    // events. One page at a time.
    virtual void showProgressPage(ProgressReporter &progress, QObject *eventFilter) = 0;
    virtual void hideProgressPage() = 0;
    virtual void deleteProgressPage() = 0;

    // A modal box on the main window; returns when it is closed.
    virtual void showBox(BoxKind kind, const QString &title, const QString &text) = 0;
    // The clicked standard button of a question with the buttons of the mask.
    virtual int question(const QString &title, const QString &text, int buttons, int defaultButton) = 0;

    // Opens the modal Calvio profile upload dialog over the delegate; it deletes itself when closed.
    virtual void openCalvioProfilesUpload(Calvio::OperationDelegate *delegate) = 0;

    // Launch and event seam of the application object.
    // The main window's progress display of long operations: pushed when index is 0, removed
    // when the index reaches the total (a report of 0 of 0 shows nothing); the text shown on it.
    virtual void showOperationProgress(quint64 index, quint64 total) = 0;
    virtual void showOperationText(const QString &text) = 0;
    // Offered every event before it is delivered: true when an open popover consumed it.
    virtual bool filterPopoverEvent(QObject *receiver, QEvent *event) = 0;
    // Given every event after it was delivered, for the main window's keyboard-modifier monitor.
    virtual void monitorEvent(const QEvent *event) = 0;
    // Every message box of the program (the engine's boxes, the snapshot messages): the clicked
    // standard button of the mask (QMessageBox::StandardButton values).
    virtual int messageBox(BoxKind kind, const QString &title, const QString &text, int buttons, int defaultButton) = 0;
    // The open-file dialog on the main window: the caption, a name filter ("*.zvb") and the
    // settings key of the remembered folder. The chosen path, or a null string when cancelled.
    virtual QString chooseOpenFileName(const QString &caption, const QString &filter, const QString &settingsKey) = 0;
    // The canvas's share of a configured-fixture change: the differences of the first and the
    // second fixture map. Nothing without a canvas (headless).
    virtual void configuredFixturesChanged(const ConfiguredFixturesChangeSet &, const ConfiguredFixturesChangeSet &) { }
    // The confirmations' boxes and the fixture library page.
    struct BoxButton
    {
        QString text; // a custom button's text; empty for a standard button
        int role = 0; // QMessageBox::ButtonRole of a custom button
        int standardButton = 0; // QMessageBox::StandardButton, 0 for a custom button
        QIcon icon;
    };
    struct MessageBoxRequest
    {
        QString title;
        QString text;
        QString informativeText;
        QPixmap icon; // null: none
        std::vector<BoxButton> buttons;
    };
    // What a file dialog chose: status 0 with the path, else cancelled (1), overwrite refused (2)
    // or the old file not removable (3).
    struct FileChoice
    {
        QString path;
        int status = 1;
    };
    // A modal box with the buttons in order, on the main window; the index of the clicked button,
    // -1 when it was closed without one.
    virtual int showMessageBox(const MessageBoxRequest &request) = 0;
    // The main window's "Fixture Firmware" action, which opens the fixture library page; null
    // without a window.
    virtual QAction *fixtureFirmwareAction() const = 0;
    // The application's save dialog on the main window: the caption, "<description>
    // (*.<extension>)", the proposed file name and the remembered folder under the settings key.
    // The chosen path (extension appended, overwrite confirmed) with status 0, else the status.
    virtual FileChoice getSaveFileName(const QString &caption, const QString &filterDescription,
                                       const QString &extension, const QString &proposedName,
                                       const QString &settingsKey) = 0;
    // Processor side: the launch and the remote client.
    // The detail line of the start-up progress page.
    virtual void setProgressPageDetail(const QString &text) = 0;
    // The object whose events reach the progress page's event filter (the headless interface has one
    // stand-in object for its page).
    virtual QObject *progressPageObject() const = 0;
    // Shows the processor's progress (the processor progress handler, through which the firmware
    // reloads report) on the main window's firmware reload page.
    virtual void connectProgressDisplay(ZentavoProgressHandler *handler) = 0;
    // The initialisation-error page for the hardware error code.
    virtual void showInitialisationError(quint32 hardwareErrorCode) = 0;
    // While true the main window shows its remote-control page.
    virtual void setRemoteControlled(bool remote) = 0;
    // The application's text input dialog on the main window: title, label, maximum length and
    // initial text (normal echo). The entry, or a null string when cancelled (the default).
    virtual QString getText(const QString &, const QString &, int, const QString &) { return QString(); }
    // Asks whether an existing file of that name may be overwritten (no Skip choice): 0 overwrite,
    // 2 cancelled (the default).
    virtual int confirmOverwrite(const QString &) { return 2; }
    // The main window's prompt page: the text, the picture, one button (its text, or "OK" when the
    // text is empty), and with seconds above 0 a countdown that closes the page and fills "%1" of
    // the text with the seconds left, once a second. Returns when the button or the countdown
    // closed the page (at once without a window).
    virtual void showPrompt(const QString &, const QString &, const QString &, unsigned) { }
    // Reboot and shutdown: a box like showMessageBox that closes by itself after closeAfterMs
    // (0: only when answered), answering -1 then. Without a timer of its own it is a plain box.
    virtual int showTimedMessageBox(const MessageBoxRequest &request, int) { return showMessageBox(request); }
    // Project import and export: the multi-file open dialog on the main window (caption, name
    // filter, settings key of the remembered folder), the full paths chosen, empty when cancelled
    // (the default); and whether an existing file of that name may be overwritten, with a Skip
    // choice: 0 overwrite, 1 skip, 2 cancel (the default).
    virtual QStringList chooseOpenFileNames(const QString &, const QString &, const QString &) { return {}; }
    virtual int confirmOverwriteOrSkip(const QString &) { return 2; }
    // The main work area through the main window: local editing resumed or suspended (a remote
    // client holds the unit), and the project changes it shows. Nothing without a window.
    virtual void enableLocalEditing() { }
    virtual void disableLocalEditing() { }
    virtual void canvasScaleChanged(double, double) { }
    virtual void canvasPropertiesChanged(const Archive::ObjectChangeSignal &) { }
    virtual void videoPropertiesChanged(const Archive::ObjectChangeSignal &) { }
    virtual void presetsChanged(const Archive::ArrayChangeSignal &) { }
};

// Logs every page and box at priority 134 as "Interface: <what>" and records them; a question is
// answered by the next scripted answer, else by its default button. The answer a box or question
// takes is logged after it, "Interface: answer to <title>: <button>" (not recorded as an event).
class HeadlessUserInterface : public UserInterface
{
public:
    struct Box
    {
        BoxKind kind;
        QString title;
        QString text;
    };

    void createMainWindow() override;
    void destroyMainWindow() override;
    bool hasMainWindow() const override { return m_mainWindow; }
    QWidget *mainWindow() const override { return nullptr; }
    QAction *viewCrashReportsAction() const override { return nullptr; }
    void setEngine(ZentavoAppEngine &engine) override;
    void setHardwareState(quint32 hardwareErrorCode, const PlatformConfiguration *configuration) override;
    void showMainWindow() override;
    void showProjectPage() override;
    void showStartPage() override;
    void showProgressPage(ProgressReporter &progress, QObject *eventFilter) override;
    void hideProgressPage() override;
    void deleteProgressPage() override;
    void showBox(BoxKind kind, const QString &title, const QString &text) override;
    int question(const QString &title, const QString &text, int buttons, int defaultButton) override;
    void openCalvioProfilesUpload(Calvio::OperationDelegate *delegate) override;
    void showOperationProgress(quint64 index, quint64 total) override;
    void showOperationText(const QString &text) override;
    // The popovers float in any window, so they see the program's events headless too.
    bool filterPopoverEvent(QObject *receiver, QEvent *event) override;
    void monitorEvent(const QEvent *) override { }
    // Answered by the next scripted answer, else the default button, else the first of the mask.
    int messageBox(BoxKind kind, const QString &title, const QString &text, int buttons, int defaultButton) override;
    // Records "open file <caption>" and answers the next scripted file name, else a null string.
    QString chooseOpenFileName(const QString &caption, const QString &filter, const QString &settingsKey) override;
    void scriptFileName(const QString &path) { m_fileNames.push_back(path); }
    // Recorded as "message box <title>: <text>"; answered by the next scripted button index, else
    // by the first button.
    int showMessageBox(const MessageBoxRequest &request) override;
    QAction *fixtureFirmwareAction() const override { return nullptr; }
    // Recorded as "save dialog <caption> <proposed name>"; answered by the next scripted choice,
    // else cancelled.
    FileChoice getSaveFileName(const QString &caption, const QString &filterDescription, const QString &extension,
                               const QString &proposedName, const QString &settingsKey) override;
    // Recorded as "progress detail <text>", "progress display", "initialisation error <code in
    // hex>" and "remote controlled <0|1>".
    void setProgressPageDetail(const QString &text) override;
    QObject *progressPageObject() const override;
    void connectProgressDisplay(ZentavoProgressHandler *handler) override;
    void showInitialisationError(quint32 hardwareErrorCode) override;
    void setRemoteControlled(bool remote) override;
    bool isRemoteControlled() const { return m_remoteControlled; }

    // What was shown, in order: "create main window", "show main window", "progress page",
    // "hide progress page", "delete progress page", "start page", "project page", "box <title>:
    // <text>", "question <title>: <text>", "calvio upload", "engine", "hardware state <code>",
    // "operation progress <index>/<total>", "operation text <text>".
    const std::vector<QString> &events() const { return m_events; }
    const std::vector<Box> &boxes() const { return m_boxes; }
    void clear();
    void scriptAnswer(int button) { m_answers.push_back(button); }
    const std::vector<MessageBoxRequest> &messageBoxes() const { return m_messageBoxes; }
    void scriptBoxButton(int index) { m_boxButtons.push_back(index); }
    void scriptFileChoice(const FileChoice &choice) { m_fileChoices.push_back(choice); }

    ZentavoAppEngine *engine() const { return m_engine; }
    quint32 hardwareErrorCode() const { return m_hardwareErrorCode; }
    bool progressPageShown() const { return m_progressShown; }

protected:
    // Logs "Interface: answer to <title>: <button>" for the button of that index of the request,
    // or, for no button, that the box closed by itself when closedByItselfAfterMs is above 0.
    static void logBoxAnswer(const MessageBoxRequest &request, int index, int closedByItselfAfterMs = 0);

private:
    void record(const QString &event);
    static void logAnswer(const QString &title, const QString &answer);

    std::vector<QString> m_events;
    std::vector<Box> m_boxes;
    std::deque<int> m_answers;
    std::deque<QString> m_fileNames;
    std::vector<MessageBoxRequest> m_messageBoxes;
    std::deque<int> m_boxButtons;
    std::deque<FileChoice> m_fileChoices;
    ZentavoAppEngine *m_engine = nullptr;
    quint32 m_hardwareErrorCode = 0;
    bool m_mainWindow = false;
    bool m_progressShown = false;
    bool m_remoteControlled = false;
    mutable std::unique_ptr<QObject> m_progressPageObject;

public:
    // Record "text <title>: <initial text>" and "confirm overwrite <name>"; answered by the next
    // scripted entry (else a null string, cancelled) and the next scripted choice (else 0).
    QString getText(const QString &title, const QString &label, int maxLength, const QString &text) override;
    int confirmOverwrite(const QString &name) override;
    void scriptText(const QString &entry) { m_texts.push_back(entry); }
    void scriptOverwriteChoice(int choice) { m_overwriteChoices.push_back(choice); }
    // Recorded as "prompt <text> <seconds>s" (the text unfilled) and closed at once.
    void showPrompt(const QString &text, const QString &, const QString &, unsigned seconds) override
    {
        record(QStringLiteral("prompt ") + text + QLatin1Char(' ') + QString::number(seconds) + QLatin1Char('s'));
    }

private:
    std::deque<QString> m_texts;
    std::deque<int> m_overwriteChoices;

public:
    // Recorded as showMessageBox records; while the box is "open" the handler set here runs (the
    // box's nested event loop), then the box answers the next scripted button index, else -1 when
    // it closes by itself, else the first button.
    int showTimedMessageBox(const MessageBoxRequest &request, int closeAfterMs) override;
    void setWhileBoxOpen(std::function<void()> handler) { m_whileBoxOpen = std::move(handler); }
    // Recorded as "open files <caption>" and "confirm overwrite or skip <name>"; answered by the
    // next scripted list (else none, cancelled) and the next scripted overwrite choice (else 2).
    QStringList chooseOpenFileNames(const QString &caption, const QString &filter, const QString &settingsKey) override;
    int confirmOverwriteOrSkip(const QString &name) override;
    void scriptFileNames(const QStringList &paths) { m_fileNameLists.push_back(paths); }

private:
    std::function<void()> m_whileBoxOpen;
    std::deque<QStringList> m_fileNameLists;

public:
    // The time after which the last timed box would have closed by itself (0: only when answered).
    int lastBoxCloseAfterMs() const { return m_lastBoxCloseAfterMs; }

private:
    int m_lastBoxCloseAfterMs = 0;
};
