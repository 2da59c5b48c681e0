#pragma once
// The memory map of a process as /proc/<pid>/maps gives it, and the program files mapped in it.
// Lines: "start-end perms offset major:minor inode [path]", hexadecimal numbers. The parser takes
// any text: a line it cannot read, and one that does not start past the end of the mapping before
// it, is passed over. Any thread; plain values.

#include <QByteArray>

#include <cstdint>
#include <vector>

struct ProcessMapping
{
    uint64_t start = 0;
    uint64_t end = 0; // one past the last byte
    uint64_t offset = 0;
    uint64_t inode = 0;
    bool readable = false;
    bool executable = false;
    QByteArray path; // empty for anonymous memory; "[stack]", "[vdso]" and the like as given
};

// A program file mapped from its start: the base of its first mapping and the end of its last.
struct MappedModule
{
    uint64_t base = 0;
    uint64_t end = 0;
    QByteArray path;
};

std::vector<ProcessMapping> parseProcessMaps(const QByteArray &text);

// The files mapped from offset 0 whose path is absolute, each with the mappings of the same file
// that follow it; deleted files are left out. In address order.
std::vector<MappedModule> mappedModules(const std::vector<ProcessMapping> &mappings);

// The mapping that holds the address, or null.
const ProcessMapping *mappingAt(const std::vector<ProcessMapping> &mappings, uint64_t address);
