/*
 * Runs a command line inside a plain text view and keeps typed text, server output and password
 * entry apart. Key presses arrive through eventFilter, which gives them to passwordKey while
 * m_awaitingPassword is set and otherwise picks out the editing, history and Return keys; a false
 * result leaves the key to the view. executeLine records the line in m_history and passes it to
 * the server, whose text returns through appendOutput. The last block of the document serves as
 * the command line, so a prompt written with writeText is followed by moveToEnd.
 */
#include "widgets/console/ConsoleWindow.h"

#include "servers/LocalConsoleServer.h"
#include "zentavo_session_data/ProcessorProperties.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

// The extern declaration in the header gives this const external linkage. moveToLineStart skips as
// many characters as it has.
const QString consolePrompt = QStringLiteral(">");

namespace {

const QString passwordPrompt = QStringLiteral("Password: ");

// Overwrites the text's characters before it is released.
void wipe(QString &text)
{
    text.fill(QChar(0));
    text.clear();
}

void wipe(QByteArray &bytes)
{
    bytes.fill('\0');
    bytes.clear();
}

} // namespace

ConsoleWindow::ConsoleWindow(LocalConsoleServer &server) : QMainWindow(nullptr), m_server(server)
{
    m_textView = new QTextEdit(this);
    m_textView->setAcceptRichText(false);
    m_textView->installEventFilter(this);
    setCentralWidget(m_textView);
    showMaximized();

    if (passwordRequired()) {
        askForPassword();
    } else {
        writeText(consolePrompt, true);
        moveToEnd();
    }
    // Set on the viewport because that is the widget of a QTextEdit that receives the mouse
    // events.
    m_textView->viewport()->setAttribute(Qt::WA_TransparentForMouseEvents);

    // Registered last, when the view the callback writes to exists. The callback captures this, so
    // the destructor has to unregister it.
    m_connectionId = m_server.registerConnection([this](const QString &text) { appendOutput(text); });
}

ConsoleWindow::~ConsoleWindow()
{
    wipe(m_password);
    m_server.unregisterConnection(m_connectionId);
}

void ConsoleWindow::appendOutput(const QString &text)
{
    writeText(text, true);
}

void ConsoleWindow::writeText(const QString &text, bool newParagraph)
{
    if (!newParagraph) {
        m_textView->insertPlainText(text);
        return;
    }
    // The view's cursor stays where the user types, also when it stands at the very end: the
    // new paragraph goes below the line being typed.
    QTextCursor view = m_textView->textCursor();
    // Inserting at the end carries along a cursor that stands there: with ">ab" and the cursor at
    // 3, adding a block with "ok" would leave it at 6. Anchor and position are saved separately so
    // that a selection survives too.
    const int anchor = view.anchor();
    const int position = view.position();
    QTextCursor end(m_textView->document());
    end.movePosition(QTextCursor::End);
    // An empty document already has one block; inserting another would leave a blank line at the
    // top.
    if (!m_textView->document()->isEmpty())
        end.insertBlock();
    end.insertText(text);
    view.setPosition(anchor);
    view.setPosition(position, QTextCursor::KeepAnchor);
    m_textView->setTextCursor(view);
}

bool ConsoleWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Composed input would reach the view past the key handling: none while the password is typed.
    if (watched == m_textView && m_awaitingPassword && event->type() == QEvent::InputMethod)
        return true;
    if (watched != m_textView || event->type() != QEvent::KeyPress)
        return QMainWindow::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // Comes before the switch, so history, Home and the other editing keys have no effect during
    // password entry.
    if (m_awaitingPassword)
        return passwordKey(key->key(), key->text());
    switch (key->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Left:
        // True swallows the key and so keeps the prompt from being erased or entered; false lets
        // the view carry it out.
        return isAtPrompt();
    case Qt::Key_Return:
    case Qt::Key_Enter:
        executeLine();
        return true;
    case Qt::Key_Home:
        moveToLineStart();
        return true;
    case Qt::Key_A:
        if (key->modifiers() != Qt::ControlModifier)
            break;
        moveToLineStart();
        return true;
    case Qt::Key_E: {
        if (key->modifiers() != Qt::ControlModifier)
            break;
        // Passes through this filter again, where Key_End has no case, and so reaches the view's
        // own end-of-line handling. sendEvent delivers before it returns, so an event on the stack
        // will do.
        QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
        QCoreApplication::sendEvent(m_textView, &end);
        return true;
    }
    case Qt::Key_Up:
    case Qt::Key_Down:
        stepHistory(key->key() == Qt::Key_Up);
        return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        jumpHistory(key->key() == Qt::Key_PageUp);
        return true;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void ConsoleWindow::executeLine()
{
    QTextCursor lineEnd = m_textView->textCursor();
    lineEnd.movePosition(QTextCursor::EndOfBlock);
    // The copied cursor was moved to the end of its block, so it is at the document's end only if
    // that block is the last one.
    if (!lineEnd.atEnd()) {
        moveToEnd();
        return;
    }
    // Asked again for each line, because a password may have been set after the window opened. The
    // line typed is not run in that case.
    if (passwordRequired() && !m_passwordAccepted) {
        askForPassword();
        return;
    }
    QString line = lineEnd.block().text().trimmed();
    // Stored with its prompt, so replaceCurrentLine can put an entry back unchanged. The index
    // then points one past the newest entry, which stands for a fresh line.
    m_history << line;
    m_historyIndex = m_history.size();
    line.remove(consolePrompt);
    m_server.handleLine(m_connectionId, line);
    writeText(consolePrompt, true);
    moveToEnd();
}

// The index runs from 0 to the history's size. With two entries it starts at 2: Up shows entry 1,
// then 0, and then does nothing; Down returns to 1 and at 2 shows the bare prompt.
void ConsoleWindow::stepHistory(bool older)
{
    if (m_history.isEmpty())
        return;
    if (older) {
        if (m_historyIndex == 0)
            return;
        --m_historyIndex;
    } else {
        if (m_historyIndex == m_history.size())
            return;
        ++m_historyIndex;
    }
    replaceCurrentLine(m_historyIndex == m_history.size() ? consolePrompt : m_history.at(m_historyIndex));
}

void ConsoleWindow::jumpHistory(bool oldest)
{
    if (m_history.isEmpty())
        return;
    // The newest entry is size - 1, not the fresh line, so a Down after it brings the bare prompt.
    m_historyIndex = oldest ? 0 : m_history.size() - 1;
    replaceCurrentLine(m_history.at(m_historyIndex));
}

// The history edits the command line, the last one: output above it stays as it was.
void ConsoleWindow::replaceCurrentLine(const QString &text)
{
    moveToEnd();
    QTextCursor cursor = m_textView->textCursor();
    // Selects from the block's start to its end, which leaves out the separator to the block
    // above.
    cursor.movePosition(QTextCursor::StartOfBlock);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.insertText(text);
    m_textView->setTextCursor(cursor);
}

bool ConsoleWindow::isAtPrompt() const
{
    // Steps a copy back, so the view's cursor stays put. In ">ab" the step reaches the block's
    // start from column 1, just after the prompt, but not from column 2.
    QTextCursor back = m_textView->textCursor();
    back.movePosition(QTextCursor::PreviousCharacter);
    return back.atBlockStart();
}

void ConsoleWindow::moveToLineStart()
{
    QTextCursor cursor = m_textView->textCursor();
    cursor.movePosition(QTextCursor::StartOfBlock);
    cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::MoveAnchor, consolePrompt.size());
    m_textView->setTextCursor(cursor);
}

void ConsoleWindow::moveToEnd()
{
    QTextCursor cursor = m_textView->textCursor();
    cursor.movePosition(QTextCursor::End);
    m_textView->setTextCursor(cursor);
}

// Reads the properties on each call; when there is no properties object, no password is asked for.
bool ConsoleWindow::passwordRequired() const
{
    const ProcessorProperties *properties = ProcessorProperties::instance();
    return properties && properties->data().hasPassword;
}

void ConsoleWindow::askForPassword()
{
    m_awaitingPassword = true;
    // Drops what was typed in a refused attempt, so each attempt starts empty.
    wipe(m_password);
    writeText(passwordPrompt, true);
    moveToEnd();
}

// Every key goes to the password, none to the view: the password is never shown, and the cursor
// cannot be moved into the text while it is typed.
bool ConsoleWindow::passwordKey(int key, const QString &text)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        QByteArray utf8 = m_password.toUtf8();
        QByteArray digest = QCryptographicHash::hash(utf8, QCryptographicHash::Md5);
        const ProcessorProperties *properties = ProcessorProperties::instance();
        const bool accepted = !properties || properties->checkAuthDigest(digest);
        // All three buffers are wiped before the result is looked at, so both outcomes leave them
        // cleared.
        wipe(utf8);
        wipe(digest);
        wipe(m_password);
        if (!accepted) {
            writeText(QStringLiteral("Wrong password"), true);
            askForPassword();
            return true;
        }
        m_awaitingPassword = false;
        m_passwordAccepted = true;
        writeText(consolePrompt, true);
        moveToEnd();
        return true;
    }
    case Qt::Key_Backspace:
        // Does nothing when the password is still empty.
        m_password.chop(1);
        return true;
    default:
        // Keys such as the arrows carry no text, and Tab or Escape carry control characters;
        // neither adds to the password.
        for (const QChar character : text)
            if (character.isPrint())
                m_password.append(character);
        return true;
    }
}
