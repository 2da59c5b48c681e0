/*
 * Starts an Xvfb process on a display number that looks free, and reads the windows on it by
 * parsing the output of xwininfo. The constructor blocks until a server has announced its number
 * or the attempts are over; m_display is set only on success, and the window queries depend on it
 * through running(). Each query starts new xwininfo processes, so its result is a series of
 * moments rather than one snapshot.
 */
#include "testing/XServer.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QRegularExpression>

namespace testing_support {

namespace {

constexpr int FirstDisplay = 100;
constexpr int LastDisplay = 400;
// Bounds a hang only: Xvfb answers within a second.
constexpr int StartTimeoutMs = 30000;

// Either trace is enough: for display 100, /tmp/.X100-lock or /tmp/.X11-unix/X100. The number can
// still be lost between this check and the server's start, which the constructor notices by the
// missing announcement.
bool displayTaken(int display)
{
    return QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(display)) ||
        QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display));
}

} // namespace

XServer::XServer(const QSize &screen)
{
    // Standard output has to carry the announced number alone; the server's messages on standard
    // error go into m_error.
    m_server.setProcessChannelMode(QProcess::SeparateChannels);
    const QString screenText = QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height());
    for (int display = FirstDisplay; display <= LastDisplay; ++display) {
        if (displayTaken(display))
            continue;
        // -displayfd 1: the server writes its number to standard output once it holds the
        // number's lock and accepts clients. A server that lost the number to another started at
        // the same moment writes nothing and ends, so no answer can come from the winner.
        m_server.start(QStringLiteral("Xvfb"),
                       {QStringLiteral(":%1").arg(display), QStringLiteral("-displayfd"), QStringLiteral("1"),
                        QStringLiteral("-screen"), QStringLiteral("0"), screenText, QStringLiteral("-nolisten"),
                        QStringLiteral("tcp")});
        // A program that cannot be started would fail the same way on the other numbers, so the
        // search ends here.
        if (!m_server.waitForStarted(StartTimeoutMs)) {
            m_error = QStringLiteral("Xvfb did not start: ") + m_server.errorString();
            return;
        }
        QByteArray announced;
        const QDeadlineTimer deadline(StartTimeoutMs);
        // The number may arrive in pieces, so only the line feed completes it. Waiting in steps of
        // 100 ms lets the loop notice a server that ended, long before the deadline.
        while (!announced.contains('\n') && m_server.state() == QProcess::Running && !deadline.hasExpired()) {
            m_server.waitForReadyRead(100);
            announced += m_server.readAllStandardOutput();
        }
        if (announced.trimmed() == QByteArray::number(display)) {
            m_display = display;
            return;
        }
        m_error = QStringLiteral("Xvfb on :%1 did not answer: ").arg(display) +
            QString::fromLocal8Bit(m_server.readAllStandardError());
        // The same QProcess is started again for the next number, which requires the previous
        // server to have ended.
        m_server.kill();
        m_server.waitForFinished(StartTimeoutMs);
    }
    // An attempt that failed has left its own message; this one is for a range in which each
    // number was taken.
    if (m_error.isEmpty())
        m_error = QStringLiteral("no free display from :%1 to :%2").arg(FirstDisplay).arg(LastDisplay);
}

XServer::~XServer()
{
    if (m_server.state() == QProcess::NotRunning)
        return;
    // Asked to terminate, the server can remove its lock file and socket; kill gives it no chance
    // to, so it is the last resort.
    m_server.terminate();
    if (!m_server.waitForFinished(StartTimeoutMs)) {
        m_server.kill();
        m_server.waitForFinished(StartTimeoutMs);
    }
}

// Returns an empty text on failure, which callers read as no windows or as a window that is not
// viewable.
QString XServer::runClient(const QStringList &arguments) const
{
    QProcess client;
    client.start(QStringLiteral("xwininfo"), QStringList{QStringLiteral("-display"), display()} + arguments);
    if (!client.waitForFinished(StartTimeoutMs) || client.exitCode() != 0)
        return QString();
    return QString::fromLocal8Bit(client.readAllStandardOutput());
}

std::vector<XServer::Window> XServer::topLevelWindows() const
{
    std::vector<Window> windows;
    if (!running())
        return windows;
    // "     0x200006 "name": ("instance" "Class")  1920x1080+0+0  +0+0"; a window without a name
    // reads "(has no name)", one without a class "()".
    static const QRegularExpression line(QStringLiteral("^\\s+(0x[0-9a-f]+) (?:\"(.*)\"|\\(has no name\\)): "
                                                        "\\((?:\"[^\"]*\" \"([^\"]*)\")?\\)\\s+"
                                                        "(\\d+)x(\\d+)\\+(-?\\d+)\\+(-?\\d+)"));
    // Heading lines of the output do not match the pattern and are passed over.
    const QStringList lines =
        runClient({QStringLiteral("-root"), QStringLiteral("-children")}).split(QLatin1Char('\n'));
    for (const QString &text : lines) {
        const QRegularExpressionMatch match = line.match(text);
        if (!match.hasMatch())
            continue;
        Window window;
        window.id = match.captured(1);
        window.name = match.captured(2);
        window.className = match.captured(3);
        // The text has the size before the position, QRect takes the position first:
        // "800x600+-10+5" becomes QRect(-10, 5, 800, 600).
        window.geometry = QRect(match.captured(6).toInt(), match.captured(7).toInt(), match.captured(4).toInt(),
                                match.captured(5).toInt());
        // A window that vanished since the listing stays in the result, as not viewable.
        window.viewable =
            runClient({QStringLiteral("-id"), window.id}).contains(QStringLiteral("Map State: IsViewable"));
        windows.push_back(window);
    }
    return windows;
}

// The class must match exactly, including case. A negative position keeps its sign after the plus,
// as in "Main 800x600+-10+5"; with no match the text is empty.
QString XServer::viewableWindows(const QString &className) const
{
    QString text;
    for (const Window &window : topLevelWindows()) {
        if (!window.viewable || window.className != className)
            continue;
        text += QStringLiteral("%1 %2x%3+%4+%5\n")
                    .arg(window.name)
                    .arg(window.geometry.width())
                    .arg(window.geometry.height())
                    .arg(window.geometry.x())
                    .arg(window.geometry.y());
    }
    return text;
}

} // namespace testing_support
