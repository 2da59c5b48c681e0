#pragma once
// The unit's on-screen command console for the remote control: a maximized window whose text
// view takes command lines after the prompt ">" and shows the replies and the change
// notifications of subscriptions made here. The window is one connection of the local console
// server: a line goes to LocalConsoleServer::handleLine, and whatever the server writes to the
// connection is appended as new paragraphs, also while a line is being typed.
//
// Keys: Return runs the line when the cursor is on the last line (elsewhere it only moves the
// cursor to the end); Backspace and Left stop at the prompt; Home and Ctrl+A go to just after
// the prompt, Ctrl+E to the end of the line; Up and Down step through the lines run so far,
// Page Up and Page Down jump to the oldest and the newest. The mouse does not move the cursor.
//
// When the unit has a processor password, the window asks for it before it runs any command: the
// keys typed after "Password: " are kept out of the view (nothing of the password is shown) and
// the text's MD5 digest is checked with ProcessorProperties::checkAuthDigest. Once accepted, the
// window runs commands until it is destroyed.
//
// Main thread only.

#include <QMainWindow>
#include <QString>
#include <QStringList>

class LocalConsoleServer;
class QTextEdit;

extern const QString consolePrompt;

class ConsoleWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit ConsoleWindow(LocalConsoleServer &server);
    ~ConsoleWindow() override;

    // The server's output callback: the text as a new paragraph at the end.
    void appendOutput(const QString &text);
    // With newParagraph, the text as a new paragraph at the end of the document; without, as
    // plain text at the view's cursor.
    void writeText(const QString &text, bool newParagraph);

    QTextEdit *textView() const { return m_textView; }
    quint16 connectionId() const { return m_connectionId; }
    const QStringList &history() const { return m_history; }
    bool awaitingPassword() const { return m_awaitingPassword; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void executeLine();
    void stepHistory(bool older);
    void jumpHistory(bool oldest);
    void replaceCurrentLine(const QString &text);
    bool isAtPrompt() const;
    void moveToLineStart();
    void moveToEnd();
    bool passwordRequired() const;
    void askForPassword();
    bool passwordKey(int key, const QString &text);

    LocalConsoleServer &m_server;
    quint16 m_connectionId = 0;
    QTextEdit *m_textView = nullptr;
    QStringList m_history;
    int m_historyIndex = 0;
    bool m_awaitingPassword = false;
    bool m_passwordAccepted = false;
    QString m_password;
};
