#pragma once
// One row of a database's array table.

#include "archive/ArchiveTypes.h"

#include <QString>

#include <cstdint>

namespace Archive {

struct ArrayDefinition
{
    // A row with this id ends a table.
    static constexpr ArrayId EndOfTable = INVALID_ID;

    ArrayId id = EndOfTable;
    // Bit 31 binary files, bit 30 text files, bits 0-29 the chunk size (0: the whole array in
    // one file; 0x3FFFFFFF: run-time state, never saved and never marking the database modified).
    uint32_t format = 0x80000000u;
    // The base of the array's file names.
    QString name;
    // The largest number of objects the array can hold.
    uint64_t capacity = 0;
};

} // namespace Archive
