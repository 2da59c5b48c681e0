/*
 * Keeps the one installed interface of the program and implements the headless one, which shows
 * nothing. Calls reach the installed object through instance(), and install() swaps it. A headless
 * call typically logs and stores an event; one that needs an answer then takes the front of a
 * queue filled beforehand by the script methods, or a fallback when that queue is empty. Some
 * queues serve two methods, so answers must be scripted in the order in which the calls will come.
 */
#include "main/UserInterface.h"

#include "appengine/dialogs/MessageBoxes.h"
#include "vortan_core/Check.h"
#include "vortan_core/Log.h"
#include "vortan_widgets/Popover.h"

#include <QMetaEnum>

namespace {

// Returns a reference to the owning pointer, so that instance() and install() work on the same
// slot. It is null until one of them fills it.
std::unique_ptr<UserInterface> &installed()
{
    static std::unique_ptr<UserInterface> implementation;
    return implementation;
}

QString standardButtonName(int button)
{
    const QMetaObject &box = QMessageBox::staticMetaObject;
    // valueToKey knows single values only: Ok gives "Ok", while Ok and Cancel combined (1024 +
    // 4194304) have no key and give "button 4195328".
    const char *key = box.enumerator(box.indexOfEnumerator("StandardButtons")).valueToKey(button);
    return key ? QString::fromLatin1(key) : QStringLiteral("button %1").arg(button);
}

// The button of the index, as the box shows it; "no button" for a box closed without one.
QString boxButtonName(const UserInterface::MessageBoxRequest &request, int index)
{
    if (index < 0 || size_t(index) >= request.buttons.size())
        return QStringLiteral("no button");
    const UserInterface::BoxButton &button = request.buttons[size_t(index)];
    return button.text.isEmpty() ? standardButtonName(button.standardButton) : button.text;
}

} // namespace

UserInterface &UserInterface::instance()
{
    auto &implementation = installed();
    // Created on first use. The reference returned below stays valid only while this object is
    // installed or the caller of install() keeps it alive.
    if (!implementation)
        implementation = std::make_unique<HeadlessUserInterface>();
    return *implementation;
}

std::unique_ptr<UserInterface> UserInterface::install(std::unique_ptr<UserInterface> implementation)
{
    // Moved out first, since assigning over the slot would destroy the old implementation. The
    // result is null when nothing was installed and instance() was not called before.
    auto old = std::move(installed());
    installed() = implementation ? std::move(implementation) : std::make_unique<HeadlessUserInterface>();
    return old;
}

void HeadlessUserInterface::record(const QString &event)
{
    logQString(LogPriorities::Info, QStringLiteral("Interface: ") + event);
    m_events.push_back(event);
}

void HeadlessUserInterface::logAnswer(const QString &title, const QString &answer)
{
    // Both strings go into one arg call, so a "%2" inside the title stays as it is and is not
    // replaced by the answer.
    logQString(LogPriorities::Info, QStringLiteral("Interface: answer to %1: %2").arg(title, answer));
}

void HeadlessUserInterface::logBoxAnswer(const MessageBoxRequest &request, int index, int closedByItselfAfterMs)
{
    // With two buttons, -1 and 2 both count as no button. Index -1 with 5000 logs that the box
    // closed by itself after 5000 ms; with 0 it logs just "no button".
    const bool noButton = index < 0 || size_t(index) >= request.buttons.size();
    if (noButton && closedByItselfAfterMs > 0)
        logAnswer(request.title,
                  QStringLiteral("no button, the box closed by itself after %1 ms").arg(closedByItselfAfterMs));
    else
        logAnswer(request.title, boxButtonName(request, index));
}

void HeadlessUserInterface::createMainWindow()
{
    // Checked before the flag is set: a second creation needs destroyMainWindow() in between.
    VORTAN_FATAL_CHECK(!m_mainWindow);
    m_mainWindow = true;
    record(QStringLiteral("create main window"));
}

void HeadlessUserInterface::destroyMainWindow()
{
    // Without a window this records nothing and leaves the engine pointer as it is, so a repeated
    // call has no effect.
    if (!m_mainWindow)
        return;
    m_mainWindow = false;
    m_engine = nullptr;
    record(QStringLiteral("destroy main window"));
}

void HeadlessUserInterface::setEngine(ZentavoAppEngine &engine)
{
    // Only the address is kept, without ownership; engine() returns it until the window is
    // destroyed or another engine is set.
    m_engine = &engine;
    record(QStringLiteral("engine"));
}

void HeadlessUserInterface::setHardwareState(quint32 hardwareErrorCode, const PlatformConfiguration *)
{
    m_hardwareErrorCode = hardwareErrorCode;
    record(QStringLiteral("hardware state %1").arg(hardwareErrorCode));
}

void HeadlessUserInterface::showMainWindow()
{
    record(QStringLiteral("show main window"));
}

void HeadlessUserInterface::showProjectPage()
{
    record(QStringLiteral("project page"));
}

void HeadlessUserInterface::showStartPage()
{
    record(QStringLiteral("start page"));
}

void HeadlessUserInterface::showProgressPage(ProgressReporter &, QObject *)
{
    m_progressShown = true;
    record(QStringLiteral("progress page"));
}

void HeadlessUserInterface::hideProgressPage()
{
    m_progressShown = false;
    record(QStringLiteral("hide progress page"));
}

void HeadlessUserInterface::deleteProgressPage()
{
    // Same flag as for hiding: progressPageShown() cannot tell the two apart, only the events can.
    m_progressShown = false;
    record(QStringLiteral("delete progress page"));
}

void HeadlessUserInterface::showBox(BoxKind kind, const QString &title, const QString &text)
{
    // The kind is kept only in boxes(); the event text leaves it out.
    m_boxes.push_back({kind, title, text});
    record(QStringLiteral("box %1: %2").arg(title, text));
}

int HeadlessUserInterface::question(const QString &title, const QString &text, int, int defaultButton)
{
    m_boxes.push_back({BoxKind::Question, title, text});
    record(QStringLiteral("question %1: %2").arg(title, text));
    int answer = defaultButton;
    // The queue is shared with messageBox(). A scripted value is returned unchecked against the
    // button mask, so script a button that the caller handles.
    if (!m_answers.empty()) {
        answer = m_answers.front();
        m_answers.pop_front();
    }
    logAnswer(title, standardButtonName(answer));
    return answer;
}

void HeadlessUserInterface::openCalvioProfilesUpload(Calvio::OperationDelegate *)
{
    record(QStringLiteral("calvio upload"));
}

void HeadlessUserInterface::showOperationProgress(quint64 index, quint64 total)
{
    // A report of 0 of 0 is recorded too, as "operation progress 0/0".
    record(QStringLiteral("operation progress %1/%2").arg(index).arg(total));
}

void HeadlessUserInterface::showOperationText(const QString &text)
{
    record(QStringLiteral("operation text ") + text);
}

bool HeadlessUserInterface::filterPopoverEvent(QObject *receiver, QEvent *event)
{
    return Popover::filterEvent(receiver, event);
}

int HeadlessUserInterface::messageBox(BoxKind kind, const QString &title, const QString &text, int buttons,
                                      int defaultButton)
{
    m_boxes.push_back({kind, title, text});
    record(QStringLiteral("box %1: %2").arg(title, text));
    int answer = 0;
    // A scripted answer wins; otherwise the choice is made from the mask and the default button.
    // The event reads "box ..." just as for showBox(), but here an answer is logged as well.
    if (!m_answers.empty()) {
        answer = m_answers.front();
        m_answers.pop_front();
    } else {
        answer = MessageBoxes::defaultAnswer(QMessageBox::StandardButtons(buttons),
                                             QMessageBox::StandardButton(defaultButton));
    }
    logAnswer(title, standardButtonName(answer));
    return answer;
}

int HeadlessUserInterface::showMessageBox(const MessageBoxRequest &request)
{
    m_messageBoxes.push_back(request);
    record(QStringLiteral("message box %1: %2").arg(request.title, request.text));
    // Answers here are positions in request.buttons, not standard button values, and come from a
    // queue separate from that of question(). A request without buttons gives -1.
    int index = request.buttons.empty() ? -1 : 0;
    if (!m_boxButtons.empty()) {
        index = m_boxButtons.front();
        m_boxButtons.pop_front();
    }
    logBoxAnswer(request, index);
    return index;
}

UserInterface::FileChoice HeadlessUserInterface::getSaveFileName(const QString &caption, const QString &,
                                                                 const QString &, const QString &proposedName,
                                                                 const QString &)
{
    record(QStringLiteral("save dialog %1 %2").arg(caption, proposedName));
    // A default FileChoice has status 1 and an empty path, which means cancelled.
    if (m_fileChoices.empty())
        return {};
    const FileChoice choice = m_fileChoices.front();
    m_fileChoices.pop_front();
    return choice;
}

void HeadlessUserInterface::clear()
{
    // Clears the records and the unused scripted answers only. The window, engine, hardware code,
    // progress and remote states, the last closing time and a pending setWhileBoxOpen() handler
    // remain.
    m_events.clear();
    m_boxes.clear();
    m_answers.clear();
    m_fileNames.clear();
    m_messageBoxes.clear();
    m_boxButtons.clear();
    m_fileChoices.clear();
    m_texts.clear();
    m_overwriteChoices.clear();
    m_fileNameLists.clear();
}

QString HeadlessUserInterface::chooseOpenFileName(const QString &caption, const QString &, const QString &)
{
    record(QStringLiteral("open file ") + caption);
    if (m_fileNames.empty())
        return QString();
    QString path = m_fileNames.front();
    m_fileNames.pop_front();
    return path;
}

namespace HeadlessScripts {
// The next scripted answer, taken from the queue; the fallback when none is left.
template<class Answer> Answer takeNext(std::deque<Answer> &queue, Answer fallback)
{
    if (queue.empty())
        return fallback;
    // Moved out before the pop, which destroys the front element.
    Answer answer = std::move(queue.front());
    queue.pop_front();
    return answer;
}
} // namespace HeadlessScripts

QString HeadlessUserInterface::getText(const QString &title, const QString &, int, const QString &text)
{
    record(QStringLiteral("text %1: %2").arg(title, text));
    // The initial text is recorded but not returned: without a scripted entry the dialog counts as
    // cancelled.
    return HeadlessScripts::takeNext(m_texts, QString());
}

int HeadlessUserInterface::confirmOverwrite(const QString &name)
{
    record(QStringLiteral("confirm overwrite ") + name);
    // The fallback 0 means overwrite, unlike the 2 of confirmOverwriteOrSkip(), which takes from
    // the same queue.
    return HeadlessScripts::takeNext(m_overwriteChoices, 0);
}

int HeadlessUserInterface::showTimedMessageBox(const MessageBoxRequest &request, int closeAfterMs)
{
    m_messageBoxes.push_back(request);
    // A box opened by the handler below overwrites this, so afterwards it holds the inner box's
    // time.
    m_lastBoxCloseAfterMs = closeAfterMs;
    record(QStringLiteral("message box %1: %2").arg(request.title, request.text));
    if (m_whileBoxOpen) {
        // The handler may open another box: it runs once per box.
        const std::function<void()> handler = std::move(m_whileBoxOpen);
        // A moved-from std::function has an unspecified value, so it is emptied explicitly before
        // the call; the handler may set a new one for a nested box.
        m_whileBoxOpen = nullptr;
        handler();
    }
    // Read after the handler, which can therefore still script this answer. A nested box takes its
    // answer first: with 1 and 0 queued, the inner box gets 1 and the outer 0.
    if (!m_boxButtons.empty()) {
        const int index = m_boxButtons.front();
        m_boxButtons.pop_front();
        logBoxAnswer(request, index);
        return index;
    }
    // Nothing waits here: an unscripted box with 30000 answers -1 at once, one with 0 answers its
    // first button.
    if (closeAfterMs > 0) {
        logBoxAnswer(request, -1, closeAfterMs);
        return -1;
    }
    const int index = request.buttons.empty() ? -1 : 0;
    logBoxAnswer(request, index);
    return index;
}

QStringList HeadlessUserInterface::chooseOpenFileNames(const QString &caption, const QString &, const QString &)
{
    record(QStringLiteral("open files ") + caption);
    if (m_fileNameLists.empty())
        return {};
    const QStringList paths = m_fileNameLists.front();
    m_fileNameLists.pop_front();
    return paths;
}

int HeadlessUserInterface::confirmOverwriteOrSkip(const QString &name)
{
    record(QStringLiteral("confirm overwrite or skip ") + name);
    // Unscripted, the answer is cancel, so the caller sees neither overwrite nor skip.
    if (m_overwriteChoices.empty())
        return 2;
    const int choice = m_overwriteChoices.front();
    m_overwriteChoices.pop_front();
    return choice;
}
