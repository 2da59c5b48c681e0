#pragma once
// The owner of the program's crash-dump client for the whole life of the process: main fills a
// CrashHandlerSettings with the crash-dump server's descriptor (from the first argument), then
// constructs the one CrashHandler from it, which installs the client and says which kind it is
// ("Registered with crash dump server" or "Internal crash dump generation"). Destroying it removes
// the client. In-process dumps go to the current folder. Main thread.

#include <QString>

#include <memory>

class CrashDumpClient;

struct CrashHandlerSettings
{
    // The descriptor of the crash-dump server's channel; -1 when none was given.
    int serverDescriptor = -1;
};

// The server descriptor that the program's arguments give: the first argument after the program
// name when it is a decimal number (no sign, nothing after it) that names an open socket; -1 for
// no argument. Any other argument gives -1 and a reason in refusal (for the log).
int crashServerDescriptor(int argc, char **argv, QString *refusal = nullptr);

class CrashHandler
{
public:
    explicit CrashHandler(const CrashHandlerSettings &settings);
    ~CrashHandler();
    CrashHandler(const CrashHandler &) = delete;
    CrashHandler &operator=(const CrashHandler &) = delete;

    int serverDescriptor() const { return m_serverDescriptor; }
    // True when the installed client hands dumps to the server.
    bool isOutOfProcess() const;

private:
    void install();

    int m_serverDescriptor = -1;
    std::unique_ptr<CrashDumpClient> m_client;
};
