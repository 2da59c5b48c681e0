/*
 * Turns the text of a process's memory map into a list of mappings, and derives from that list the
 * files mapped as modules and the mapping that holds an address. A cursor walks each line, and the
 * small readers move it past one field at a time; the first reader that fails drops the whole
 * line. The resulting list ascends without overlaps, and the search for modules leans on this,
 * because it joins a mapping only to the one directly before it.
 */
#include "crash_monitor/ProcessMaps.h"

#include <QList>

namespace {

// Reads hexadecimal digits from at up to a stop character; false without a digit, on another
// character or past 64 bits.
bool readHex(const char *&at, const char *end, char stop, uint64_t &value)
{
    value = 0;
    int digits = 0;
    while (at < end && *at != stop) {
        const char c = *at;
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        // Sixteen digits fill 64 bits. A seventeenth, even after leading zeros, is refused before
        // the shift can push the first digit out.
        if (++digits > 16)
            return false;
        value = (value << 4) | uint64_t(digit);
        ++at;
    }
    if (digits == 0 || at >= end)
        return false;
    ++at; // the stop character
    return true;
}

bool skipField(const char *&at, const char *end)
{
    const char *begin = at;
    while (at < end && *at != ' ')
        ++at;
    if (at == begin || at >= end)
        return false;
    ++at;
    return true;
}

bool parseLine(const QByteArray &line, ProcessMapping &mapping)
{
    const char *at = line.constData();
    const char *end = at + line.size();
    if (!readHex(at, end, '-', mapping.start) || !readHex(at, end, ' ', mapping.end) || mapping.end <= mapping.start)
        return false;
    // Four permission characters and a space, as in "r-xp ". The length test comes first so that
    // at[4] still lies inside the line.
    if (end - at < 5 || at[4] != ' ')
        return false;
    mapping.readable = at[0] == 'r';
    mapping.executable = at[2] == 'x';
    at += 5;
    if (!readHex(at, end, ' ', mapping.offset) || !skipField(at, end))
        return false;
    // The inode is decimal and may end the line.
    mapping.inode = 0;
    int digits = 0;
    while (at < end && *at >= '0' && *at <= '9') {
        // The largest number of nineteen digits, 9999999999999999999, is still below 2^64, so the
        // multiplication cannot overflow.
        if (++digits > 19)
            return false;
        mapping.inode = mapping.inode * 10 + uint64_t(*at - '0');
        ++at;
    }
    if (digits == 0 || (at < end && *at != ' '))
        return false;
    while (at < end && *at == ' ')
        ++at;
    mapping.path = QByteArray(at, int(end - at));
    return true;
}

} // namespace

std::vector<ProcessMapping> parseProcessMaps(const QByteArray &text)
{
    std::vector<ProcessMapping> mappings;
    for (const QByteArray &line : text.split('\n')) {
        ProcessMapping mapping;
        // The kernel lists the mappings in ascending order without overlaps; a line out of that
        // order is not from it.
        if (parseLine(line, mapping) && (mappings.empty() || mapping.start >= mappings.back().end))
            mappings.push_back(mapping);
    }
    return mappings;
}

std::vector<MappedModule> mappedModules(const std::vector<ProcessMapping> &mappings)
{
    std::vector<MappedModule> modules;
    const ProcessMapping *current = nullptr;
    for (const ProcessMapping &mapping : mappings) {
        // A gap between two mappings of the same file becomes part of the module: 0x1000-0x2000
        // and 0x3000-0x4000 give base 0x1000 and end 0x4000. A mapping of anything else in between
        // ends the run.
        if (current && mapping.inode == current->inode && mapping.path == current->path &&
            mapping.start >= modules.back().end) {
            modules.back().end = mapping.end;
            continue;
        }
        current = nullptr;
        if (mapping.offset != 0 || !mapping.path.startsWith('/') || mapping.path.endsWith(" (deleted)"))
            continue;
        modules.push_back({mapping.start, mapping.end, mapping.path});
        // Points into the caller's vector, which does not change during the loop.
        current = &mapping;
    }
    return modules;
}

const ProcessMapping *mappingAt(const std::vector<ProcessMapping> &mappings, uint64_t address)
{
    for (const ProcessMapping &mapping : mappings) {
        if (address >= mapping.start && address < mapping.end)
            return &mapping;
    }
    return nullptr;
}
