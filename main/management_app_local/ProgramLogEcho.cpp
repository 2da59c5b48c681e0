/*
 * Registers a log sink that copies lines to standard error, its level threshold reaching it
 * through the sink's user pointer.
 */
#include "management_app_local/ProgramLogEcho.h"

#include "vortan_core/Log.h"

#include <QtGlobal>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

const char *levelName(uint32_t level)
{
    static const char *const names[] = {"emergency", "alert",  "critical", "error",
                                        "warning",   "notice", "info",     "debug"};
    return names[level & 7];
}

void echoLine(LogPriority priority, time_t, const char *text, void *threshold)
{
    // The low three bits are the level, lower being more urgent, the rest the facility: priority
    // 30 is facility 3, level 6, dropped at threshold 5.
    if ((priority >> 3) == TraceFacility || (priority & 7) > *static_cast<uint32_t *>(threshold))
        return;
    const size_t length = std::strlen(text);
    // One write per line, so that lines of several threads do not interleave.
    std::fprintf(stderr, "[%s] %s%s", levelName(priority), text, length && text[length - 1] == '\n' ? "" : "\n");
}

} // namespace

void echoLogToStandardErrorFromEnvironment()
{
    if (!qEnvironmentVariableIsSet("CORVANE_LOG_STDERR"))
        return;
    // Static because the sink still reads it through the pointer after this function has returned.
    static uint32_t threshold = 6;
    bool number = false;
    const int level = qEnvironmentVariableIntValue("CORVANE_LOG_STDERR", &number);
    threshold = number && level >= 0 && level <= 7 ? uint32_t(level) : 6;
    addLogSink(echoLine, &threshold);
}
