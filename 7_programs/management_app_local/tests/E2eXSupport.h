#pragma once
// The unit's programs as `make run` starts them (scripts/run-unit: the program under the crash
// monitor, the show-sized demo wall on a simulated panel network), their windows on an X server of
// the test's own (Xvfb at 1920 x 1080), driven by real X input (xdotool) and seen through the
// screen (import) and through the program's widget map (CORVANE_E2E_WIDGET_MAP,
// widgets/main_window/E2eWidgetMap.h), which says where each control is.
//
// Each case has its own X display (a free number of its own), its own unit folder, its own network
// namespace names and, as root, a network namespace of its own for the unit's port interfaces, so
// that cases, other end-to-end tests and a `make run` of the machine run beside each other. Without
// root run-unit runs everything in a user namespace of its own. Every wait is bounded and waits
// for a condition (a log line, a window, an entry of the map); a failed wait says what it awaited
// and keeps a picture of the screen beside the test's output. Main thread only.

#include "management_app_local/tests/E2eSupport.h"

#include "management_app_local/DevelopmentRun.h"

#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace e2e_panels {
class NetworkNamespace;
}

namespace e2e_x {

// Generous for a small busy machine: the unit starts in 1 to 15 s, a reboot repeats it.
constexpr int StartTimeoutMs = 240000;
constexpr int StepTimeoutMs = 60000;

// Xvfb on a display of its own, killed with the object.
class XServer
{
public:
    static constexpr int Width = 1920;
    static constexpr int Height = 1080;

    XServer();
    ~XServer();
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;

    bool isValid() const { return !m_display.isEmpty(); }
    const QString &error() const { return m_error; }
    // ":<number>".
    const QString &display() const { return m_display; }

    // An X client (xdotool, xwininfo, import) on this display; its output, or nullopt when it did
    // not end with 0 within the time.
    std::optional<QString> run(const QString &program, const QStringList &arguments, int timeoutMs = 30000) const;
    // The screen as a PNG "<suite>.<case>-<NN>-<step>.png" beside the test's output (or in
    // $CORVANE_GRAB_DIR); the path, empty when it could not be taken.
    QString keepScreen(const QString &step) const;

    // X pointer buttons.
    static constexpr int LeftButton = 1;
    static constexpr int RightButton = 3;

    // Real input: the pointer moved there (and waited for), then the button pressed and released
    // count times.
    bool click(const QPoint &screen, int count = 1, int button = LeftButton) const;
    // The pointer moved there (and waited for); the button pressed or released where it is; the
    // pointer moved in small steps from one point to another.
    bool move(const QPoint &screen) const;
    bool button(bool down) const;
    bool moveInSteps(const QPoint &from, const QPoint &to) const;
    // Text typed as key presses into the focused widget; key names as xdotool knows them
    // ("Return", "ctrl+a", "Escape").
    bool type(const QString &text) const;
    bool key(const QString &keys) const;

    // The X windows mapped on the screen whose WM_CLASS instance name is the program's name
    // ("corvane-app"), with their geometry.
    std::vector<QRect> mappedWindows(const QString &program) const;

private:
    std::unique_ptr<QProcess> m_server;
    QString m_display;
    QString m_error;
    mutable int m_pictures = 0;
};

// One entry of the program's widget map (E2eWidgetMap.h).
struct MapEntry
{
    QString kind;
    QString name;
    QString className;
    QRect rect;
    bool enabled = false;
    QString text;

    QPoint centre() const { return rect.center(); }
};

class WidgetMap
{
public:
    explicit WidgetMap(const QString &text = QString());
    const std::vector<MapEntry> &entries() const { return m_entries; }
    // The first entry of the kind and name (and the text, when given), or none.
    std::optional<MapEntry> find(const QString &kind, const QString &name, const QString &text = QString()) const;
    // The first entry of the kind whose text is the text.
    std::optional<MapEntry> findText(const QString &kind, const QString &text) const;
    // The text of a "state" entry.
    QString state(const QString &name) const;
    const QString &text() const { return m_text; }

private:
    QString m_text;
    std::vector<MapEntry> m_entries;
};

// scripts/run-unit as `make run` runs it, its windows on the X server, until the object goes
// (Ctrl-C to its process group, as at the terminal, then whatever is left is killed).
class RunUnit
{
public:
    struct Options
    {
        // CORVANE_PROJECT_AT_START: empty leaves the unit on its start page.
        QString projectAtStart;
        // Seconds of the auto-load countdown of a restarted unit (0 keeps the unit's 10 s).
        quint32 autoLoadSeconds = 1;
    };

    RunUnit(const XServer &x, const Options &options);
    ~RunUnit();
    RunUnit(const RunUnit &) = delete;
    RunUnit &operator=(const RunUnit &) = delete;

    bool started() const { return m_started; }
    e2e::ReadProcess &script() { return m_script; }
    QString output() { return m_script.output(); }
    // The simulated unit's root folder (its partitions, crash_dumps, projects).
    QString root() const;
    // The name of the cards' network namespace, the test's own.
    const QString &cardsNamespace() const { return m_cardsNamespace; }

    // The pid of the unit's program of the boot-th start (1 the first), waited for.
    qint64 programPid(int boot = 1);
    // Waits for the text in the output after the boot-th start of the unit's program (1 the first).
    bool waitForLog(const QString &text, int boot = 1, int timeoutMs = StartTimeoutMs);

    // The panel counts of the unit's last "Panels: N found, M in the project, K assigned to fixtures"
    // line (the nodes found, the project's panels, the panels assigned to fixtures, as the cards
    // report them) once they satisfy the condition; nullopt after the time.
    std::optional<PanelCounts> waitForPanels(const std::function<bool(const PanelCounts &)> &condition,
                                             int timeoutMs = StartTimeoutMs);

    // The widget map as the program writes it now; nullopt when it does not within the time (the
    // program busy or gone).
    std::optional<WidgetMap> widgetMap(int timeoutMs = StepTimeoutMs);
    // Asks for the map until the condition holds on one, and gives that map; nullopt after the time
    // (lastMap then holds the last one seen).
    std::optional<WidgetMap> waitForMap(const std::function<bool(const WidgetMap &)> &condition,
                                        int timeoutMs = StepTimeoutMs);
    const std::optional<WidgetMap> &lastMap() const { return m_lastMap; }
    // The map once it holds the entry (kind, name, text when given; enabled) in the same place on
    // two maps in a row; nullopt when it never did (lastMap then holds the last map).
    std::optional<WidgetMap> settledMap(const QString &kind, const QString &name, const QString &text = QString());
    // Clicks the centre of the settled entry count times (pointerClick); false when it never
    // settled.
    bool clickEntry(const QString &kind, const QString &name, const QString &text = QString(), int count = 1);
    // The pointer as an operator's hand moves it, each phase taken in by the program before the
    // next one comes (a widget map asked for in between: on a busy machine the program would see
    // the hover, the press and the moves at once, and the canvas's tools follow the pointer from
    // the event loop). A click: the pointer moved there, then the button clicked count times. A
    // drag: moved to the start, the button held, moved in small steps to the end, released.
    bool pointerClick(const QPoint &screen, int count = 1, int button = XServer::LeftButton);
    bool drag(const QPoint &from, const QPoint &to);

    // The screen point of a scene point of the named graphics view, from a map.
    static std::optional<QPoint> scenePoint(const WidgetMap &map, const QString &view, const QPointF &scene);

    // Ctrl-C as at the terminal; true when run-unit ended within the time with 130.
    bool interrupt(int timeoutMs = StartTimeoutMs);

private:
    const XServer &m_x;
    QTemporaryDir m_folder;
    std::unique_ptr<e2e_panels::NetworkNamespace> m_unitSpace;
    QString m_cardsNamespace;
    e2e::ReadProcess m_script;
    bool m_started = false;
    QString m_mapPath;
    std::optional<WidgetMap> m_lastMap;
};

// "<what> did not show", the last widget map and the output's tail, for a failed wait.
std::string describeFailure(const QString &what, RunUnit &unit);

} // namespace e2e_x
