/*
 * Runs the unit's program in a window on a virtual X server and drives it from outside with
 * command-line X clients. XServer starts Xvfb on a free display and sends pointer and key input
 * through xdotool, while RunUnit starts the run-unit script on that display and reads the script's
 * output for pids, log texts and panel counts. What the window shows comes back as a text file:
 * RunUnit puts a request file beside it, waits for the answer and parses it into a WidgetMap.
 * Clicks and drags take their screen points from such a map and ask for new maps between their
 * steps. The X server has to outlive the units started on it, since RunUnit keeps a reference to
 * it.
 */
#include "management_app_local/tests/E2eXSupport.h"

#include "management_app_local/tests/E2ePanelsSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <unistd.h>

namespace e2e_x {

namespace {

constexpr int ServerStartTimeoutMs = 60000;
constexpr int PointerTimeoutMs = 10000;
constexpr int MapPollMs = 20;
// Display numbers are tried from a start of the process's own in this range.
constexpr int FirstDisplay = 100;
// With FirstDisplay this gives the numbers 100 to 899. The search steps by 37, which shares no
// factor with 800, so its 40 tries are 40 different numbers.
constexpr int Displays = 800;
constexpr int DisplayTries = 40;
// Steps of a drag, in screen pixels.
constexpr int DragStepPixels = 8;

const QString WallFile = QStringLiteral(CORVANE_SOURCE_DIR "/4_engine/panel_simulator/walls/show.json");

// Either the socket or the lock file marks a number as taken. This is a first sieve: another
// server can still take the number after the look, which the constructor notices by what its own
// server announces.
bool displayInUse(int number)
{
    return QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)) ||
        QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number));
}

// A variable that is set but empty counts as unset.
QString outputFolder()
{
    const QString folder = qEnvironmentVariable("CORVANE_GRAB_DIR");
    return folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder;
}

// Outside a running case there is no test info, and the pictures are named "x".
QString caseName()
{
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    return test ? QString::fromLatin1(test->test_suite_name()) + QLatin1Char('.') + QLatin1String(test->name())
                : QStringLiteral("x");
}

int uniqueNumber()
{
    static int next = 0;
    return ++next;
}

} // namespace

XServer::XServer()
{
    // The process id spreads test programs that run at once over the range. Pid 1000 gives 7919000
    // % 800 = 600, so the tries are 700, 737, 774, 811, 848, 885 and then, past the end of the
    // range, 122.
    const int start = int((getpid() * 7919L) % Displays);
    for (int attempt = 0; attempt < DisplayTries && m_display.isEmpty(); ++attempt) {
        const int number = FirstDisplay + (start + attempt * 37) % Displays;
        if (displayInUse(number))
            continue;
        auto server = std::make_unique<QProcess>();
        // Standard output must hold the announced number and nothing else for the comparison
        // below; the server's messages stay apart on standard error and serve as the error text.
        server->setProcessChannelMode(QProcess::SeparateChannels);
        // -displayfd 1: the number is written to standard output once the server accepts clients.
        server->start(QStringLiteral("Xvfb"),
                      {QStringLiteral(":%1").arg(number), QStringLiteral("-displayfd"), QStringLiteral("1"),
                       QStringLiteral("-screen"), QStringLiteral("0"),
                       QStringLiteral("%1x%2x24").arg(Width).arg(Height), QStringLiteral("-nolisten"),
                       QStringLiteral("tcp"), QStringLiteral("-noreset")});
        // A server that cannot be started at all ends the search, as another display number would
        // not help.
        if (!server->waitForStarted(ServerStartTimeoutMs)) {
            m_error = QStringLiteral("Xvfb did not start: ") + server->errorString();
            return;
        }
        QByteArray announced;
        QElapsedTimer timer;
        timer.start();
        // Ends with a whole line, with the server's exit or at the time-out. The number may come
        // in pieces, so it is gathered until its line end: "7" alone is not yet display 700.
        while (!announced.contains('\n') && server->state() == QProcess::Running &&
               timer.elapsed() < ServerStartTimeoutMs) {
            server->waitForReadyRead(200);
            announced += server->readAllStandardOutput();
        }
        // The process is handed to m_server only here, so m_display and m_server are set together
        // or not at all.
        if (announced.trimmed() == QByteArray::number(number)) {
            m_display = QStringLiteral(":%1").arg(number);
            m_server = std::move(server);
            return;
        }
        // Taken meanwhile by another server: the next number.
        m_error = QString::fromLocal8Bit(server->readAllStandardError()).trimmed();
        server->kill();
        server->waitForFinished(10000);
    }
    // No server left a message, for instance because every number tried was in use.
    if (m_error.isEmpty())
        m_error = QStringLiteral("no free X display");
}

XServer::~XServer()
{
    // The server is asked to end first and killed if it is still there after ten seconds.
    if (m_server) {
        m_server->terminate();
        if (!m_server->waitForFinished(10000)) {
            m_server->kill();
            m_server->waitForFinished(10000);
        }
    }
}

// Runs one client to its end with this server as its display, set in the client's environment
// alone. Nothing is returned when the client does not start, outlasts the time, crashes or exits
// with a code other than 0. A client that succeeds without printing gives an empty string, so
// callers test has_value() and not the text.
std::optional<QString> XServer::run(const QString &program, const QStringList &arguments, int timeoutMs) const
{
    QProcess client;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    client.setProcessEnvironment(environment);
    client.setProcessChannelMode(QProcess::MergedChannels);
    client.start(program, arguments);
    if (!client.waitForFinished(timeoutMs)) {
        client.kill();
        client.waitForFinished(10000);
        return std::nullopt;
    }
    const QString output = QString::fromLocal8Bit(client.readAll());
    if (client.exitStatus() != QProcess::NormalExit || client.exitCode() != 0)
        return std::nullopt;
    return output;
}

QString XServer::keepScreen(const QString &step) const
{
    // The counter belongs to the server, so it runs on over all the units shown on it, and a
    // picture that fails still uses up its number. The third picture with the step "open" ends in
    // "-03-open.png".
    const QString path =
        QDir(outputFolder())
            .filePath(
                QStringLiteral("%1-%2-%3.png").arg(caseName()).arg(++m_pictures, 2, 10, QLatin1Char('0')).arg(step));
    return run(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), path}) ? path : QString();
}

// The click goes wherever the pointer is, so it is sent only after move() has seen the pointer
// arrive. A count of 2 gives two clicks 80 ms apart.
bool XServer::click(const QPoint &screen, int count, int button) const
{
    return move(screen) &&
        run(QStringLiteral("xdotool"),
            {QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(count), QStringLiteral("--delay"),
             QStringLiteral("80"), QString::number(button)})
            .has_value();
}

bool XServer::move(const QPoint &screen) const
{
    // Not xdotool's own --sync: over the program's full-screen window it waited out its time-out
    // at each move. The pointer's place is asked instead until it is there.
    if (!run(QStringLiteral("xdotool"),
             {QStringLiteral("mousemove"), QString::number(screen.x()), QString::number(screen.y())}))
        return false;
    QElapsedTimer timer;
    timer.start();
    // The line end after Y belongs to the comparison: without it a wait for Y=20 would be met by a
    // pointer at Y=200. The X server keeps the pointer on the screen, so a point outside it is not
    // reached and the move fails after PointerTimeoutMs.
    const QString at = QStringLiteral("X=%1\nY=%2\n").arg(screen.x()).arg(screen.y());
    while (timer.elapsed() < PointerTimeoutMs) {
        const std::optional<QString> location =
            run(QStringLiteral("xdotool"), {QStringLiteral("getmouselocation"), QStringLiteral("--shell")});
        if (location && location->startsWith(at))
            return true;
        QThread::msleep(10);
    }
    return false;
}

bool XServer::button(bool down) const
{
    return run(QStringLiteral("xdotool"),
               {down ? QStringLiteral("mousedown") : QStringLiteral("mouseup"), QStringLiteral("1")})
        .has_value();
}

bool XServer::moveInSteps(const QPoint &from, const QPoint &to) const
{
    QStringList arguments;
    const QPoint distance = to - from;
    // At least four steps, so that a short way gives several moves too. For 100 pixels to the
    // right, 100 / 8 gives 12 steps at 8, 17, 25 and so on, the last one exactly at the end point.
    const int steps = std::max(4, int(std::hypot(distance.x(), distance.y()) / DragStepPixels));
    for (int step = 1; step <= steps; ++step) {
        const QPoint point = from + distance * (double(step) / steps);
        arguments << QStringLiteral("mousemove") << QString::number(point.x()) << QString::number(point.y())
                  << QStringLiteral("sleep") << QStringLiteral("0.01");
    }
    // All steps go to a single xdotool process, with 10 ms between them; the closing move() then
    // waits until the pointer has really arrived.
    return run(QStringLiteral("xdotool"), arguments).has_value() && move(to);
}

// The "--" ends xdotool's options, so a text that begins with a dash is typed and not read as an
// option.
bool XServer::type(const QString &text) const
{
    return run(QStringLiteral("xdotool"),
               {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("--"), text})
        .has_value();
}

bool XServer::key(const QString &keys) const
{
    return run(QStringLiteral("xdotool"),
               {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("--"), keys})
        .has_value();
}

std::vector<QRect> XServer::mappedWindows(const QString &program) const
{
    std::vector<QRect> windows;
    // The name is escaped and anchored at both ends, so a program whose name merely contains this
    // one does not match. A failed search gives an empty list.
    const std::optional<QString> ids =
        run(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--classname"),
             QStringLiteral("^%1$").arg(QRegularExpression::escape(program))});
    if (!ids)
        return windows;
    for (const QString &id : ids->split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // xwininfo gives the absolute place whether or not a window manager reparents.
        const std::optional<QString> info = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id.trimmed()});
        // A window may close between the search and this question; it is left out.
        if (!info)
            continue;
        // The first number after the label, which may be negative; -1 also stands for a label that
        // is not there. The match minds case, so "Width" does not take the "Border width" line.
        const auto value = [&](const char *label) {
            const QRegularExpressionMatch match =
                QRegularExpression(QLatin1String(label) + QStringLiteral(":\\s+(-?\\d+)")).match(*info);
            return match.hasMatch() ? match.captured(1).toInt() : -1;
        };
        if (info->contains(QStringLiteral("Map State: IsViewable")))
            windows.emplace_back(value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"),
                                 value("Height"));
    }
    return windows;
}

WidgetMap::WidgetMap(const QString &text) : m_text(text)
{
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        // A line holds kind, name, class, x, y, width, height, enabled and text, parted by tabs.
        // An empty text still makes the ninth field, so only incomplete lines are dropped.
        if (fields.size() < 9)
            continue;
        MapEntry entry;
        entry.kind = fields[0];
        entry.name = fields[1];
        entry.className = fields[2];
        entry.rect = QRect(fields[3].toInt(), fields[4].toInt(), fields[5].toInt(), fields[6].toInt());
        entry.enabled = fields[7] == QLatin1String("1");
        // The text comes last and may hold tabs itself, so all fields from the ninth on are joined
        // again.
        entry.text = fields.mid(8).join(QLatin1Char('\t'));
        m_entries.push_back(entry);
    }
}

// The first entry in map order wins. An empty text matches any text, so this cannot ask for an
// entry whose text is empty; findText() can, as it compares the text as given.
std::optional<MapEntry> WidgetMap::find(const QString &kind, const QString &name, const QString &text) const
{
    for (const MapEntry &entry : m_entries) {
        if (entry.kind == kind && entry.name == name && (text.isEmpty() || entry.text == text))
            return entry;
    }
    return std::nullopt;
}

std::optional<MapEntry> WidgetMap::findText(const QString &kind, const QString &text) const
{
    for (const MapEntry &entry : m_entries) {
        if (entry.kind == kind && entry.text == text)
            return entry;
    }
    return std::nullopt;
}

// An entry that is missing and one with an empty text look the same to the caller.
QString WidgetMap::state(const QString &name) const
{
    const std::optional<MapEntry> entry = find(QStringLiteral("state"), name);
    return entry ? entry->text : QString();
}

RunUnit::RunUnit(const XServer &x, const Options &options) : m_x(x)
{
    if (!m_folder.isValid() || !x.isValid())
        return;
    const int number = uniqueNumber();
    // The pid keeps test programs that run at once apart, the number keeps the units of one
    // program apart.
    m_cardsNamespace = QStringLiteral("corvane-xc-%1-%2").arg(getpid()).arg(number);
    m_mapPath = m_folder.filePath(QStringLiteral("widget-map"));
    // Made before the start, because TMPDIR below names it and programs expect that folder to
    // exist.
    QDir().mkpath(m_folder.filePath(QStringLiteral("tmp")));
    if (options.autoLoadSeconds != 0)
        e2e::seedAutoLoadCountdown(root(), options.autoLoadSeconds);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // As at a terminal with a display: the window on the X server (the test runner's offscreen
    // platform is not the program's).
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("DISPLAY"), x.display());
    environment.insert(QStringLiteral("TMPDIR"), m_folder.filePath(QStringLiteral("tmp")));
    environment.insert(QStringLiteral("CORVANE_PROJECT_AT_START"), options.projectAtStart);
    environment.insert(QStringLiteral("CORVANE_E2E_WIDGET_MAP"), m_mapPath);
    // Two folders above the program's own: /b/p/m/app gives /b/p/m/../.., which is /b.
    const QString build = QFileInfo(QStringLiteral(CORVANE_APP)).dir().absoluteFilePath(QStringLiteral("../.."));
    const QString script = QStringLiteral(CORVANE_SOURCE_DIR "/scripts/run-unit");
    const QStringList arguments{QStringLiteral("--build"),     build,
                                QStringLiteral("--wall"),      WallFile,
                                QStringLiteral("--namespace"), m_cardsNamespace,
                                QStringLiteral("--root"),      root()};
    // In a session of its own, so that the interrupt reaches its process group as Ctrl-C would.
    if (geteuid() == 0) {
        // run-unit makes the unit's port interfaces where it runs: in a namespace of this case.
        m_unitSpace = std::make_unique<e2e_panels::NetworkNamespace>(QStringLiteral("corvane-x"));
        if (!m_unitSpace->isValid())
            return;
        // setsid and ip replace themselves with the next program, so the process id known here
        // stays that of the session's leader. Its negative therefore addresses the whole process
        // group in interrupt() and in the destructor.
        m_started = m_script.start(QStringLiteral("setsid"),
                                   QStringList{QStringLiteral("ip")} + m_unitSpace->execArguments(script, arguments),
                                   environment, m_folder.path());
    } else {
        m_started =
            m_script.start(QStringLiteral("setsid"), QStringList{script} + arguments, environment, m_folder.path());
    }
}

RunUnit::~RunUnit()
{
    if (m_script.running()) {
        // The interrupt lets the script end in its own way. SIGKILL follows only when that takes
        // too long, and since it cannot be caught, the steps after it look for what the script
        // left behind.
        interrupt(StepTimeoutMs);
        if (m_script.running()) {
            ::kill(-pid_t(m_script.process().processId()), SIGKILL);
            m_script.process().waitForFinished(10000);
        }
    }
    // The programs of every boot, should the script have left one.
    const QRegularExpression started(
        QStringLiteral("(?:unit's program|crash monitor|panel simulator) started \\(pid (\\d+)\\)"));
    for (auto matches = started.globalMatch(m_script.output()); matches.hasNext();) {
        const qint64 pid = matches.next().captured(1).toLongLong();
        // The test for a positive pid matters: a kill of 0 would hit the test program's own
        // process group.
        if (pid > 0 && e2e::processExists(pid))
            ::kill(pid_t(pid), SIGKILL);
    }
    if (!m_cardsNamespace.isEmpty() && QFileInfo::exists(QStringLiteral("/run/netns/") + m_cardsNamespace))
        e2e_panels::runCommand(QStringLiteral("ip"),
                               {QStringLiteral("netns"), QStringLiteral("del"), m_cardsNamespace});
}

QString RunUnit::root() const
{
    return m_folder.filePath(QStringLiteral("unit"));
}

// Boots count from 1. The pattern skips boot - 1 start lines and takes the pid of the next one:
// {0} for the first boot, {1} for the second. Gives 0 when the line does not come in time.
qint64 RunUnit::programPid(int boot)
{
    const QString pattern = QStringLiteral("(?:[\\s\\S]*?unit's program started \\(pid \\d+\\)){%1}[\\s\\S]*?"
                                           "unit's program started \\(pid (\\d+)\\)")
                                .arg(boot - 1);
    const QRegularExpressionMatch match = m_script.waitForMatch(QRegularExpression(pattern), StartTimeoutMs);
    return match.hasMatch() ? match.captured(1).toLongLong() : 0;
}

// Skips the start lines of that many boots and looks for the text, taken literally, anywhere after
// them. Boot 2 thus ignores the same text logged in boot 1, and boot 0 searches the output from
// its beginning. A later boot's text also counts.
bool RunUnit::waitForLog(const QString &text, int boot, int timeoutMs)
{
    const QString pattern = QStringLiteral("(?:[\\s\\S]*?unit's program started \\(pid \\d+\\)){%1}[\\s\\S]*?%2")
                                .arg(boot)
                                .arg(QRegularExpression::escape(text));
    return m_script.waitForMatch(QRegularExpression(pattern), timeoutMs).hasMatch();
}

std::optional<PanelCounts> RunUnit::waitForPanels(const std::function<bool(const PanelCounts &)> &condition,
                                                  int timeoutMs)
{
    const QRegularExpression line(QStringLiteral("Panels: (\\d+) found, (\\d+) in the project, (\\d+) assigned"));
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        // Only the newest line is tested, since older counts no longer hold. "Panels: 208 found, 0
        // in the project, 0 assigned" gives the counts 208, 0 and 0.
        std::optional<PanelCounts> last;
        for (auto matches = line.globalMatch(m_script.output()); matches.hasNext();) {
            const QRegularExpressionMatch match = matches.next();
            last = PanelCounts{match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt()};
        }
        if (last && condition(*last))
            return last;
        if (!m_script.running())
            break;
        m_script.process().waitForReadyRead(200);
    }
    return std::nullopt;
}

std::optional<WidgetMap> RunUnit::widgetMap(int timeoutMs)
{
    // The old map has to go before the request is made, or it could be taken for the answer.
    QFile::remove(m_mapPath);
    const QString request = m_mapPath + QStringLiteral(".request");
    QFile requestFile(request);
    if (!requestFile.open(QIODevice::WriteOnly))
        return std::nullopt;
    requestFile.close();
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        // The script's output is read meanwhile, so that the unit never waits on a full pipe.
        m_script.process().waitForReadyRead(MapPollMs);
        m_script.output();
        QFile map(m_mapPath);
        // The request file's disappearance is the sign that the answer is ready; a map file seen
        // while the request still stands may be half written.
        if (!QFileInfo::exists(request) && map.open(QIODevice::ReadOnly))
            return WidgetMap(QString::fromUtf8(map.readAll()));
        if (!m_script.running())
            break;
    }
    // A request that got no answer is withdrawn, so that it does not linger after the call.
    QFile::remove(request);
    return std::nullopt;
}

std::optional<WidgetMap> RunUnit::waitForMap(const std::function<bool(const WidgetMap &)> &condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        // Each map may take what is left of the whole time, but at least 1 ms, so the total stays
        // near timeoutMs.
        std::optional<WidgetMap> map = widgetMap(int(std::max<qint64>(1, timeoutMs - timer.elapsed())));
        // Kept even when the condition does not hold, so that describeFailure() can show what was
        // there instead.
        if (map)
            m_lastMap = map;
        if (map && condition(*map))
            return map;
        if (!m_script.running())
            break;
        m_script.process().waitForReadyRead(100);
    }
    return std::nullopt;
}

std::optional<WidgetMap> RunUnit::settledMap(const QString &kind, const QString &name, const QString &text)
{
    // In the same place on two maps in a row: a page that has just come lays itself out (the
    // pipeline strip's tiles move as its groups fill, the canvas follows the side column) and a
    // click would land beside the entry.
    std::optional<QRect> before;
    return waitForMap([&](const WidgetMap &shown) {
        const std::optional<MapEntry> entry = shown.find(kind, name, text);
        const bool ready = entry && entry->enabled && !entry->rect.isEmpty();
        const bool settled = ready && before == entry->rect;
        // An entry that is missing, disabled or empty resets the comparison. Seen at x 10, 40 and
        // 40 it settles on the third map; seen at 40, gone and at 40 again it needs one more.
        before = ready ? std::optional<QRect>(entry->rect) : std::nullopt;
        return settled;
    });
}

bool RunUnit::clickEntry(const QString &kind, const QString &name, const QString &text, int count)
{
    const std::optional<WidgetMap> map = settledMap(kind, name, text);
    if (!map)
        return false;
    // The entry is found for certain, because settledMap() returned this map for the same three
    // values.
    return pointerClick(map->find(kind, name, text)->centre(), count);
}

// The maps asked for here are not looked at. Their answers hold each step back until the program
// has responded after the one before, and the last one does so before the caller goes on.
bool RunUnit::pointerClick(const QPoint &screen, int count, int button)
{
    return m_x.move(screen) && widgetMap() && m_x.click(screen, count, button) && widgetMap();
}

bool RunUnit::drag(const QPoint &from, const QPoint &to)
{
    // The first eighth is moved and answered on its own, so the program has seen the drag begin
    // before the long way follows. From (100,100) to (180,100) it ends at (110,100).
    const QPoint firstStep = from + (to - from) / 8;
    return m_x.move(from) && widgetMap() && m_x.button(true) && widgetMap() && m_x.moveInSteps(from, firstStep) &&
        widgetMap() && m_x.moveInSteps(firstStep, to) && widgetMap() && m_x.button(false) && widgetMap();
}

std::optional<QPoint> RunUnit::scenePoint(const WidgetMap &map, const QString &view, const QPointF &scene)
{
    const std::optional<MapEntry> entry = map.find(QStringLiteral("scene"), view);
    if (!entry || entry->rect.width() == 0 || entry->rect.height() == 0)
        return std::nullopt;
    // The "scene" entry gives the screen rectangle of the scene's square from (0,0) to
    // (1000,1000). With a rectangle at (100,50) of 500x500 the scale is 0.5, and the scene point
    // (200,200) lies at (200,150) on the screen.
    const double scaleX = entry->rect.width() / 1000.0;
    const double scaleY = entry->rect.height() / 1000.0;
    return QPoint(entry->rect.x() + qRound(scene.x() * scaleX), entry->rect.y() + qRound(scene.y() * scaleY));
}

bool RunUnit::interrupt(int timeoutMs)
{
    if (!m_script.running())
        return false;
    ::kill(-pid_t(m_script.process().processId()), SIGINT);
    QElapsedTimer timer;
    timer.start();
    while (m_script.running() && timer.elapsed() < timeoutMs) {
        m_script.process().waitForFinished(200);
        m_script.output();
    }
    // 130 is 128 plus the number of SIGINT, 2, the shell's exit code for an interrupted command. A
    // script that ended before the call, or ends with another code, gives false.
    return !m_script.running() && m_script.process().exitCode() == 130;
}

std::string describeFailure(const QString &what, RunUnit &unit)
{
    QString text = what + QStringLiteral(" did not show\n");
    if (unit.lastMap())
        text += QStringLiteral("--- widget map\n") + unit.lastMap()->text();
    const QString output = unit.output();
    // An output of 200 lines that ends in a line end is cut at index 120, which leaves its last 80
    // lines; a shorter one is kept whole.
    text += QStringLiteral("--- run-unit (last lines)\n") +
        output.split(QLatin1Char('\n'))
            .mid(std::max(0, int(output.count(QLatin1Char('\n'))) - 80))
            .join(QLatin1Char('\n'));
    return text.toStdString();
}

} // namespace e2e_x
