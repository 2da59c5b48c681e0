#include "servers/TelnetSession.h"

#include "remote_api/controller/LoginLockOut.h"

#include <QCryptographicHash>

TelnetSession::TelnetSession(Hooks hooks, LoginLockOut &lockOut, QByteArray address)
    : m_hooks(std::move(hooks)), m_lockOut(lockOut), m_address(std::move(address))
{ }

TelnetSession::~TelnetSession()
{
    forgetDigest();
    m_buffer.fill('\0');
}

QByteArray TelnetSession::greetingLine(const QString &peer)
{
    return (peer + QStringLiteral(" connected to server!\n")).toLatin1();
}

void TelnetSession::greet(const QString &peer)
{
    QByteArray greeting = greetingLine(peer);
    if (m_hooks.passwordRequired())
        greeting += "Password required\n";
    m_hooks.write(greeting);
}

void TelnetSession::receive(const QByteArray &bytes)
{
    if (m_ended)
        return;
    if (m_dropping) {
        // The rest of a line too long, up to its line feed.
        const int lineFeed = bytes.indexOf('\n');
        if (lineFeed < 0)
            return;
        m_dropping = false;
        m_buffer.append(bytes.constData() + lineFeed + 1, bytes.size() - lineFeed - 1);
    } else {
        m_buffer.append(bytes);
    }
    if (m_busy)
        return; // the call in progress runs the lines
    m_busy = true;
    while (!m_ended) {
        const int lineFeed = m_buffer.indexOf('\n', m_offset);
        if (lineFeed < 0) {
            if (m_buffer.size() - m_offset > MaxLineBytes) {
                m_buffer.clear();
                m_offset = 0;
                m_dropping = true;
                reply(QStringLiteral("Line too long"));
            }
            break;
        }
        const int start = m_offset;
        m_offset = lineFeed + 1;
        if (lineFeed - start > MaxLineBytes)
            reply(QStringLiteral("Line too long"));
        else
            runLine(QByteArray::fromRawData(m_buffer.constData() + start, lineFeed - start));
    }
    if (m_ended) {
        m_buffer.fill('\0');
        m_buffer.clear();
        m_offset = 0;
    } else if (m_offset > 0) {
        m_buffer.remove(0, m_offset);
        m_offset = 0;
    }
    m_busy = false;
}

void TelnetSession::runLine(const QByteArray &bytes)
{
    const int zero = bytes.indexOf('\0');
    // A copy: a nested receive may grow the buffer the bytes point into.
    const QString line = QString::fromUtf8(bytes.constData(), zero < 0 ? bytes.size() : zero);
    if (m_hooks.passwordRequired() && !m_loggedIn) {
        login(line);
        return;
    }
    reply(m_hooks.runCommand(line));
}

void TelnetSession::login(const QString &line)
{
    static const QString verb = QStringLiteral("login ");
    if (!line.startsWith(verb)) {
        reply(QStringLiteral("Not logged in"));
        return;
    }
    if (m_lockOut.lockedForMs(m_address) > 0) {
        endAndClose(QStringLiteral("Too many failed logins"));
        return;
    }
    QString password = line.mid(verb.size());
    if (password.endsWith(QLatin1Char('\r')))
        password.chop(1);
    QByteArray text = password.toUtf8();
    QByteArray digest = QCryptographicHash::hash(text, QCryptographicHash::Md5);
    text.fill('\0');
    password.fill(QLatin1Char('\0'));
    if (m_hooks.checkDigest(digest)) {
        m_lockOut.recordSuccess(m_address);
        m_loggedIn = true;
        m_failures = 0;
        forgetDigest();
        m_digest = digest;
        digest.fill('\0');
        reply(QStringLiteral("Logged in"));
        return;
    }
    digest.fill('\0');
    m_lockOut.recordFailure(m_address);
    if (++m_failures >= MaxLoginFailures) {
        endAndClose(QStringLiteral("Too many failed logins"));
        return;
    }
    reply(QStringLiteral("Login failed"));
}

void TelnetSession::recheckLogin()
{
    if (!m_loggedIn || !m_hooks.passwordRequired() || m_hooks.checkDigest(m_digest))
        return;
    m_loggedIn = false;
    forgetDigest();
}

void TelnetSession::reply(const QString &text)
{
    QByteArray bytes = text.toLatin1();
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    m_hooks.write(bytes);
}

void TelnetSession::endAndClose(const QString &text)
{
    reply(text);
    m_ended = true;
    forgetDigest();
    m_hooks.close();
}

void TelnetSession::forgetDigest()
{
    m_digest.fill('\0');
    m_digest.clear();
}
