#pragma once
// One open transaction of one thread on one database: its records in the order the edits were
// made, with an index of the first record of each (array, object).

#include "archive/EditRecord.h"

#include <cstddef>
#include <map>
#include <utility>
#include <vector>

namespace Archive {

struct EditContext
{
    std::vector<EditRecord> records;
    // (array, object) to the index of its first record; ArrayGuard records are not indexed.
    std::map<std::pair<ArrayId, ObjectId>, size_t> firstRecord;

    void append(EditRecord record)
    {
        if (record.kind != EditRecord::ArrayGuard)
            firstRecord.emplace(std::make_pair(record.arrayId, record.objectId), records.size());
        records.push_back(std::move(record));
    }
    EditRecord *find(ArrayId arrayId, ObjectId objectId)
    {
        const auto found = firstRecord.find(std::make_pair(arrayId, objectId));
        return found == firstRecord.end() ? nullptr : &records[found->second];
    }
};

} // namespace Archive
