#pragma once
// The pieces of the soak: a panel network in a network namespace of the test process alone, the
// panel network simulator and the unit's program as processes of their own in it, and the
// program's log read for errors. Main thread only: the namespace is the main thread's, and the
// children inherit it.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>

namespace soak_e2e {

// A child that the kernel kills when the test process ends, also when a time-out kills the test.
class SoakChildProcess : public QProcess
{
protected:
    void setupChildProcess() override;
};

// veth pairs in a fresh network and mount namespace: the unit's ends named as the unit names its
// trunk interfaces ("nerin0.tAdirect", ...), the cards' ends "card0", ...; loopback up for the
// management client. The links go when the object does.
class SoakNetwork
{
public:
    SoakNetwork() = default;
    ~SoakNetwork();
    SoakNetwork(const SoakNetwork &) = delete;
    SoakNetwork &operator=(const SoakNetwork &) = delete;

    // False with error() on the first step that failed.
    bool create(int ports);
    const QString &error() const { return m_error; }
    QStringList cardInterfaces() const;
    // Pulls or restores the unit's end of a port; restored, it carries frames again on return.
    bool setUnitLink(int port, bool up);

private:
    bool ip(const QStringList &arguments);

    int m_ports = 0;
    QString m_error;
};

// corvane-panel-sim with the small demo wall, its control channel on standard input.
class SoakPanelSimulator
{
public:
    ~SoakPanelSimulator();

    bool start(const QStringList &interfaces);
    // One control command and its one-line answer; empty when none came.
    QString control(const QString &command);
    // The card table, one line a card, for failure messages.
    QString listing();
    // How many parameter requests of the unit the card answered; -1 for no such card.
    int requestsOf(int card);
    QString output();

private:
    SoakChildProcess m_process;
    QString m_errors;
};

// corvane-app on a fresh simulated unit of product type 7 with a fixture pack for the demo walls,
// offscreen, its log on standard error.
class SoakProgram
{
public:
    SoakProgram() = default;
    ~SoakProgram();
    SoakProgram(const SoakProgram &) = delete;
    SoakProgram &operator=(const SoakProgram &) = delete;

    bool start();
    bool running() const { return m_process.state() == QProcess::Running; }
    // Whether the program writes the text within the time.
    bool waitForOutput(const QString &text, int timeoutMs);
    // The management port: the first of 37564 to 37580 that accepts a connection (the namespace
    // is the test's own, so no other program listens there); 0 when none did in time.
    uint16_t waitForManagementPort(int timeoutMs);
    // The resident set of the process in kB (VmRSS), 0 when it cannot be read.
    qint64 residentKb() const;
    // SIGTERM and the wait for the end; true when it ended by itself with code 0.
    bool terminate(int timeoutMs);
    // Everything the program wrote so far.
    QString output();

private:
    QTemporaryDir m_folder;
    SoakChildProcess m_process;
    QString m_output;
};

// The lines of the program's output that report an error, without the ones every first start of
// a simulated unit logs (no settings stored yet, no system log daemon).
QStringList unexpectedErrors(const QString &output);

} // namespace soak_e2e
