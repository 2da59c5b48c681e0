#include "management_app_local/CrashHandler.h"

#include "management_app_local/CrashDumpClient.h"

#include "vortan_core/Log.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>

namespace {

bool alwaysDump(void *)
{
    return true;
}

// A written dump counts as the crash having been handled; a failed one lets the earlier
// handlers run.
bool dumpWritten(const char *, void *, bool succeeded)
{
    return succeeded;
}

} // namespace

int crashServerDescriptor(int argc, char **argv, QString *refusal)
{
    if (argc < 2 || !argv[1])
        return -1;
    const char *text = argv[1];
    const auto refuse = [&](const QString &reason) {
        if (refusal)
            *refusal = reason;
        return -1;
    };
    // A sign, blanks or trailing text would otherwise be read as a number by strtol, and text
    // that is no number at all as 0, standard input.
    if (*text < '0' || *text > '9')
        return refuse(QStringLiteral("\"%1\" is not a descriptor number").arg(QString::fromLocal8Bit(text)));
    errno = 0;
    char *end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || value > INT_MAX)
        return refuse(QStringLiteral("\"%1\" is not a descriptor number").arg(QString::fromLocal8Bit(text)));
    struct stat status
    { };
    if (fstat(int(value), &status) != 0)
        return refuse(QStringLiteral("descriptor %1 is not open").arg(value));
    if (!S_ISSOCK(status.st_mode))
        return refuse(QStringLiteral("descriptor %1 is not a socket").arg(value));
    return int(value);
}

CrashHandler::CrashHandler(const CrashHandlerSettings &settings) : m_serverDescriptor(settings.serverDescriptor)
{
    install();
    if (isOutOfProcess())
        debugPrintf("Registered with crash dump server\n");
    else
        debugPrintf("Internal crash dump generation\n");
}

CrashHandler::~CrashHandler() = default;

bool CrashHandler::isOutOfProcess() const
{
    return m_client && m_client->isOutOfProcess();
}

void CrashHandler::install()
{
    m_client = std::make_unique<CrashDumpClient>(".", alwaysDump, dumpWritten, nullptr, true, m_serverDescriptor);
}
