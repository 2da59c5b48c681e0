#pragma once
// How the engine record and its tool set replace, destroy and call their owning members, each
// step noted in the engine trace. Main thread.

#include "engine_record/EngineTrace.h"

#include <memory>
#include <utility>

namespace EngineMembers {

// Constructs first, stores, then frees what the member held before. An exception from the
// constructor leaves the member as it was.
template<class T, class... Args> T &replace(const char *step, std::unique_ptr<T> &member, Args &&...args)
{
    EngineTrace::note(step);
    std::unique_ptr<T> previous = std::exchange(member, std::make_unique<T>(std::forward<Args>(args)...));
    previous.reset();
    return *member;
}

// Empties the member, then destroys its object; nothing for an empty member.
template<class T> void destroy(const char *step, std::unique_ptr<T> &member)
{
    if (!member)
        return;
    EngineTrace::note(step);
    std::unique_ptr<T> object = std::move(member);
    object.reset();
}

// Calls the operation on the member's object; skipped for an empty member.
template<class T, class Operation> void forward(const char *step, const std::unique_ptr<T> &member, Operation operation)
{
    if (!member)
        return;
    EngineTrace::note(step);
    operation(*member);
}

} // namespace EngineMembers
