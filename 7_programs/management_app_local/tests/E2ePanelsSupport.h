#pragma once
// What the whole-program tests of panels and failover share: named network namespaces that go
// with everything in them, the panel network (laid out as scripts/panel-net lays it) between a unit's namespace and
// the cards' namespace, corvane-panel-sim with its control channel, and corvane-app on a simulated
// unit in a namespace, with its log on standard error (as every simulated unit) and its management
// port. All of it needs root; the objects clean up in their destructors, so a failing case leaves
// no namespace, link or process behind. Main thread only.

#include "fixture_library/FixturePack.h"
#include "zentavo_objects/FixTemplateKey.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace comms_test {
class TestClient;
}

namespace e2e_panels {

// Pumps the event loop until the condition holds; false after the time.
bool pumpEventsUntil(const std::function<bool()> &condition, int timeoutMs);

// The program's exit code and output (merged), or nullopt when it did not end within the time.
struct CommandResult
{
    int exitCode = -1;
    QString output;
};
std::optional<CommandResult> runCommand(const QString &program, const QStringList &arguments, int timeoutMs = 20000);

// A network namespace of this test process alone ("<prefix>-<pid>-<n>"), with its loopback up;
// deleting it takes its interfaces (and the far ends of their veth pairs) with it.
class NetworkNamespace
{
public:
    explicit NetworkNamespace(const QString &prefix);
    ~NetworkNamespace();
    NetworkNamespace(const NetworkNamespace &) = delete;
    NetworkNamespace &operator=(const NetworkNamespace &) = delete;

    bool isValid() const { return m_valid; }
    const QString &name() const { return m_name; }
    // `ip netns exec <name>` and the command.
    QStringList execArguments(const QString &program, const QStringList &arguments) const;

private:
    QString m_name;
    bool m_valid = false;
};

// While it lives, sockets made on the calling thread belong to the namespace.
class EnteredNamespace
{
public:
    explicit EnteredNamespace(const NetworkNamespace &space);
    ~EnteredNamespace();
    EnteredNamespace(const EnteredNamespace &) = delete;
    EnteredNamespace &operator=(const EnteredNamespace &) = delete;
    bool isEntered() const { return m_entered; }

private:
    int m_home = -1;
    bool m_entered = false;
};

// The panel network of scripts/panel-net with `ports` ports: the unit's ends in the unit's namespace, the
// cards' ends "card0".. in a namespace of its own; waits until every unit end transmits.
class PanelNetwork
{
public:
    PanelNetwork(const NetworkNamespace &unit, int ports);
    ~PanelNetwork();
    PanelNetwork(const PanelNetwork &) = delete;
    PanelNetwork &operator=(const PanelNetwork &) = delete;

    bool isValid() const { return m_valid; }
    const NetworkNamespace &cards() const { return m_cards; }
    QStringList cardInterfaces() const;
    // Why the network is not valid.
    const QString &error() const { return m_error; }

private:
    NetworkNamespace m_cards;
    int m_ports;
    bool m_valid = false;
    QString m_error;
};

// A veth pair between two namespaces, both ends named `name` and up, waiting until both transmit;
// empty, or what failed. The pair goes with either namespace.
QString linkNamespaces(const NetworkNamespace &a, const NetworkNamespace &b, const QString &name);

// A started process whose output is kept as it comes; killed (and reaped) with the object.
class ChildProcess
{
public:
    ChildProcess();
    virtual ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    bool start(const QString &program, const QStringList &arguments,
               const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
               const QString &workingDirectory = QString());
    QProcess &process() { return m_process; }
    bool isRunning() const { return m_process.state() == QProcess::Running; }
    qint64 pid() const { return m_process.processId(); }
    // Everything written to standard error so far (and standard output unless read apart).
    QString output() const { return QString::fromLocal8Bit(m_output); }
    // Pumps the event loop until a line of the output matches; the match, or nullopt after the
    // time or when the process ended.
    std::optional<QRegularExpressionMatch> waitForLine(const QRegularExpression &line, int timeoutMs);
    // SIGTERM, then the wait; true when it ended by itself with the code 0.
    bool terminate(int timeoutMs = 30000);
    // SIGKILL and the wait.
    void kill();

protected:
    QProcess m_process;
    QByteArray m_output;
    int m_searchedFrom = 0;
};

// corvane-panel-sim in the cards' namespace, answering control commands on its standard output.
class PanelSimulatorProcess : public ChildProcess
{
public:
    bool start(const PanelNetwork &network, const QString &wallFile, int intervalMs = 200);
    // One answer line (of list: all lines) of the command; empty after 10 s without one.
    QStringList control(const QString &command);

    struct Card
    {
        int index = -1;
        QString mac;
        bool assigned = false;
        int requests = 0;
        int assignments = 0;
        int reboots = 0;
    };
    std::vector<Card> cards();

private:
    QByteArray m_answers;
};

// corvane-app on a fresh simulated unit (its own root folder, the copper PHYs' firmware in place,
// the given fixture packs built in), offscreen, its log on standard error. `environment` adds to
// or replaces the program's environment.
class UnitProgram : public ChildProcess
{
public:
    UnitProgram();
    // A read-write parameter of two bytes that the templates of addBuiltInPack define.
    static constexpr quint16 WritableParameterId = 600;
    // A firmware section that the pack gives each of its panel types for one receiver card type.
    struct FirmwareSection
    {
        quint32 sectionType = 1;
        qint32 cardType = 3;
        QByteArray bytes;
    };
    // Writes a built-in pack with templates of the panel types, and the firmware sections, into
    // the unit's root; call before start.
    bool addBuiltInPack(const std::vector<FixTemplateKey> &keys, const std::vector<FirmwareSection> &firmware = {});
    bool start(const NetworkNamespace &space, unsigned productType,
               const QProcessEnvironment &environment = QProcessEnvironment());
    QString root() const { return m_folder.filePath(QStringLiteral("unit")); }
    QString folder() const { return m_folder.path(); }
    // The management port (37564 to 37580) once the program listens on it; 0 after the time.
    uint16_t waitForManagementPort(int timeoutMs);

private:
    QTemporaryDir m_folder;
    int m_packs = 0;
};

// A built-in pack "Wall <index>" of the manufacturer 0x0CA1 ("Demo Walls") with a panel
// template "Panel <key>" per key (each with the read-write parameter WritableParameterId) and the
// firmware sections, written into the unit's root folder; the index tells packs apart.
bool writeBuiltInPack(const QString &root, int index, const std::vector<FixTemplateKey> &keys,
                      const std::vector<UnitProgram::FirmwareSection> &firmware = {});

// The node address of a card's first node: its MAC address shifted left by 16.
quint64 nodeAddressOf(const QString &mac);

// A management client in the unit's namespace, connected to the program on the port and accepted
// (with or without a hardware error); null, with the reason in *why, otherwise.
std::unique_ptr<comms_test::TestClient> connectClient(const NetworkNamespace &unit, uint16_t port, QString *why);

// The scheduler's tables as the simulated unit's board last decoded them, from the file that
// CORVANE_E2E_DESCRIPTOR_FILE names (PanelDescriptorDecoder.h's describedTables).
struct BoardDescriptor
{
    int output = -1;
    quint32 card = 0; // the card's MAC bytes 3 to 5: (node address >> 16) & 0xFFFFFF
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
struct BoardTables
{
    int commits = 0; // announcements of tables so far
    std::vector<BoardDescriptor> descriptors;
    QStringList problems;
};
// Nullopt while the file does not exist yet or does not read as tables.
std::optional<BoardTables> readBoardTables(const QString &path);

} // namespace e2e_panels
