#pragma once
// One client of the telnet server, without its socket: the bytes received are cut into lines at
// each line feed, and every complete line runs as its own command, in order, each answered with
// its own reply (no terminator). A line is decoded as UTF-8 up to its first zero byte; a reply is
// written in Latin-1 ("?" for other characters) up to its first zero byte.
//
// A line longer than MaxLineBytes (the line feed not counted) answers "Line too long" once and is
// dropped up to its line feed, so a client cannot grow the buffer without bound.
//
// While the unit has a processor password, a client must first send "login <password>": until
// the password's MD5 digest passes, every other line answers "Not logged in". A right password
// answers "Logged in", a wrong one "Login failed"; the third wrong one on a connection, or a try
// while the client's address is locked out (LoginLockOut), answers "Too many failed logins" and
// ends the session, and the server closes the connection.
//
// Main thread. The hooks are called synchronously; receive may be called again from within a
// hook (from a nested event loop): the bytes are kept and the outer call runs their lines.

#include <QByteArray>
#include <QString>

#include <functional>

class LoginLockOut;

class TelnetSession
{
public:
    static constexpr int MaxLineBytes = 65536;
    static constexpr int MaxLoginFailures = 3;

    struct Hooks
    {
        // Runs one command line and answers its reply.
        std::function<QString(const QString &line)> runCommand;
        // Whether the unit has a processor password now.
        std::function<bool()> passwordRequired;
        // Whether the MD5 digest of a password is the unit's.
        std::function<bool(const QByteArray &digest)> checkDigest;
        // Sends bytes to the client.
        std::function<void(const QByteArray &bytes)> write;
        // Closes the connection once what was written has gone; called once, when the session ends
        // itself.
        std::function<void()> close;
    };

    TelnetSession(Hooks hooks, LoginLockOut &lockOut, QByteArray address);
    ~TelnetSession();
    TelnetSession(const TelnetSession &) = delete;
    TelnetSession &operator=(const TelnetSession &) = delete;

    // The first line every client gets: "<peer> connected to server!\n" in Latin-1.
    static QByteArray greetingLine(const QString &peer);
    // Writes the greeting: "<peer> connected to server!\n", then "Password required\n" when the
    // unit has a password.
    void greet(const QString &peer);
    void receive(const QByteArray &bytes);
    // No line runs afterwards, not even the rest of a receive in progress.
    void end() { m_ended = true; }
    bool ended() const { return m_ended; }
    // Whether a receive is in progress (its hooks are running).
    bool busy() const { return m_busy; }
    // Whether the client's password passed (and passes still, as recheckLogin last found).
    bool loggedIn() const { return m_loggedIn; }
    // After the password changed: a logged-in client whose password no longer passes must log in
    // again.
    void recheckLogin();
    // The bytes of the incomplete line held.
    int heldBytes() const { return m_buffer.size() - m_offset; }

private:
    void runLine(const QByteArray &bytes);
    void login(const QString &line);
    void reply(const QString &text);
    void endAndClose(const QString &text);
    void forgetDigest();

    Hooks m_hooks;
    LoginLockOut &m_lockOut;
    QByteArray m_address;
    QByteArray m_buffer;
    // Where the first line not yet run begins in m_buffer.
    int m_offset = 0;
    bool m_dropping = false;
    bool m_busy = false;
    bool m_ended = false;
    bool m_loggedIn = false;
    int m_failures = 0;
    // The digest that logged the client in, held for recheckLogin; wiped when it goes.
    QByteArray m_digest;
};
