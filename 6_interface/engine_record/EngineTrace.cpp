/*
 * Keeps one process-wide sink in a function-local static, created on first use, which setting and
 * noting share.
 */
#include "engine_record/EngineTrace.h"

#include <utility>

namespace {

EngineTrace::Sink &installedSink()
{
    static EngineTrace::Sink sink;
    return sink;
}

} // namespace

void EngineTrace::setSink(Sink sink)
{
    installedSink() = std::move(sink);
}

void EngineTrace::note(const char *step)
{
    if (const Sink &sink = installedSink())
        sink(step);
}
