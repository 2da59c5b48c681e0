#pragma once
// A replication controller for the tests: records every hook call as a short text, and can be
// told to throw from objectAdded to break a commit in the middle of applying it.

#include "archive/Controller.h"

#include <QString>

#include <stdexcept>
#include <string>
#include <vector>

namespace archive_test {

class RecordingController : public Archive::Controller
{
public:
    void beginCommit(uint32_t) override { calls.push_back("begin"); }
    void endCommit() override { calls.push_back("end"); }
    void abortCommit() override { calls.push_back("abort"); }
    void idAllocated(Archive::ArrayId arrayId, Archive::ObjectId objectId) override
    {
        calls.push_back("allocated " + ids(arrayId, objectId));
    }
    void idReleased(Archive::ArrayId arrayId, Archive::ObjectId objectId) override
    {
        calls.push_back("released " + ids(arrayId, objectId));
    }
    void objectModified(Archive::ArrayId arrayId, const Archive::ConstObjectPtr &object) override
    {
        calls.push_back("modified " + ids(arrayId, object.id()) + " seq " + std::to_string(object.sequence()));
    }
    void objectAdded(Archive::ArrayId arrayId, const Archive::ConstObjectPtr &object) override
    {
        calls.push_back("added " + ids(arrayId, object.id()) + " seq " + std::to_string(object.sequence()));
        if (throwOnAdd && --throwOnAdd == 0)
            throw std::runtime_error("controller failure");
    }
    void objectRemoved(Archive::ArrayId arrayId, Archive::ObjectId objectId, uint32_t sequence) override
    {
        calls.push_back("removed " + ids(arrayId, objectId) + " seq " + std::to_string(sequence));
    }

    std::vector<std::string> calls;
    // When set, the n-th objectAdded from now throws.
    int throwOnAdd = 0;

private:
    static std::string ids(Archive::ArrayId arrayId, Archive::ObjectId objectId)
    {
        return std::to_string(arrayId) + "/" + std::to_string(objectId);
    }
};

} // namespace archive_test
