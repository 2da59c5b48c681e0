#pragma once
// The unit's side of a namespace test: the helper program (NetUnitHelper.cpp) under
// "ip netns exec" in the sandbox's unit namespace, driven through its standard input and output.
// Every wait is bounded.

#include "NetworkSandbox.h"

#include <QProcess>
#include <QString>
#include <QStringList>

// The unit helper program under "ip netns exec", driven through its standard input and output.
class UnitProcess
{
public:
    // Extra arguments after the interface, e.g. {"--time-scale", "20"}.
    UnitProcess(NetworkSandbox &sandbox, const QStringList &arguments = {});

    bool isRunning() const;
    void send(const QString &line);
    // The next line (not yet taken) that starts with the prefix, waiting at most timeoutMs;
    // empty on time-out. Lines before it are kept for later calls.
    QString waitFor(const QString &prefix, int timeoutMs);
    // Sends the command and waits for its answer.
    QString ask(const QString &command, const QString &answerPrefix, int timeoutMs = 30000);
    // Every line received so far, for failure messages.
    QString transcript() const { return m_transcript; }

private:
    void readAvailable();

    QProcess *m_process = nullptr;
    QStringList m_pending;
    QString m_partial;
    QString m_transcript;
};

// The path of the helper program, beside the test executable.
QString unitHelperPath();
// The value of "key=" in a "state ..." answer of the helper.
QString field(const QString &state, const QString &key);
