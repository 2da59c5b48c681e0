#pragma once
// The unit's program as a process of its own, for the tests that drive the whole program: started
// from main on a simulated unit under a folder of the test's, offscreen, its standard error and
// output read as they come, with waits for its log lines and its management port.

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <map>
#include <memory>
#include <set>

namespace e2e {

// The TCP ports the process listens on, from its socket descriptors and /proc/net/tcp.
std::set<uint16_t> listeningPorts(qint64 pid);

// Whether a process of that id exists (a zombie too).
bool processExists(qint64 pid);

// What a unit's package holds under its root that the simulated unit does not make itself (the
// copper PHYs' firmware of the Ostrel card; the simulated card takes any image).
void preparePackageFiles(const QString &root);

// The auto-load countdown of the unit's properties, in the legacy properties file the unit reads
// at its start (on the device its system partition mounts), written before its first start: a
// unit restarted with a recent project then waits the seconds rather than the 10 s default.
void seedAutoLoadCountdown(const QString &root, quint32 seconds);

// A program whose merged output is read line by line; the waits read while they wait.
class ReadProcess
{
public:
    ReadProcess();
    ReadProcess(const ReadProcess &) = delete;
    ReadProcess &operator=(const ReadProcess &) = delete;
    // Ends the process (SIGKILL) if it still runs.
    ~ReadProcess();

    QProcess &process() { return m_process; }
    bool start(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
               const QString &workingDirectory);
    // The first match of the pattern in what the process wrote, waiting for it up to timeoutMs
    // (less when the process ends first); a null match when none came.
    QRegularExpressionMatch waitForMatch(const QRegularExpression &pattern, int timeoutMs);
    bool waitForText(const QString &text, int timeoutMs);
    // Sends the signal, then waits up to timeoutMs for the end; false when it did not end.
    bool signalAndWait(int signal, int timeoutMs);
    // Everything the process wrote so far.
    QString output();
    bool running() const { return m_process.state() != QProcess::NotRunning; }

private:
    void readAvailable();

    QProcess m_process;
    QString m_output;
};

// A temporary folder with what the program keeps across its runs on one simulated unit: the
// unit's root ("unit", with the package files) and the settings ("config").
class UnitFolder
{
public:
    UnitFolder();
    QString path() const { return m_folder.path(); }
    QString root() const { return m_folder.filePath(QStringLiteral("unit")); }

private:
    QTemporaryDir m_folder;
};

// The environment of corvane-app on the simulated unit of the product type in the folder, with the
// extra environment on top (as UnitProgram starts it).
QProcessEnvironment unitEnvironment(const UnitFolder &folder, int productType,
                                    const std::map<QString, QString> &extra = {});

// corvane-app on the simulated unit of the product type (7 or 9) in the folder, with the extra
// environment on top (e.g. CORVANE_STATUS_LOG_SECONDS).
class UnitProgram : public ReadProcess
{
public:
    UnitProgram(const UnitFolder &folder, int productType, const std::map<QString, QString> &extra = {});
    // On a fresh unit of its own.
    explicit UnitProgram(int productType, const std::map<QString, QString> &extra = {});
    bool started() const { return m_started; }
    // The port of "Management clients connect on TCP port N", once the process listens on it; 0
    // when it did not within the time.
    uint16_t waitForManagementPort(int timeoutMs);

private:
    void start(const UnitFolder &folder, int productType, const std::map<QString, QString> &extra);

    std::unique_ptr<UnitFolder> m_ownFolder;
    bool m_started = false;
};

// The files under the folder (its sub-folders too, hidden ones too) whose names match the filter.
QStringList filesUnder(const QString &folder, const QString &nameFilter);

// The "Shutdown: <step>" lines of the program's ordered teardown, in the order they came.
QStringList shutdownSteps(const QString &output);

} // namespace e2e
