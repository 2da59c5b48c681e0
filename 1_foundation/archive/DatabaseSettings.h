#pragma once
// What a database is initialised from; the owner fills it and the database copies it.

#include <QString>

#include <cstdint>

class WaitClock;

namespace Archive {

struct DatabaseSettings
{
    // 0x7FFFFFFF in either delay switches that auto-save timer off.
    static constexpr int AutoSaveOff = 0x7FFFFFFF;

    QString name;
    // One stream file (true) or a directory of array files with an index file (false).
    bool singleFile = true;
    // Single files in the binary (true) or the text stream format (false).
    bool binary = false;
    QString binarySuffix;
    QString textSuffix;
    QString indexFileName;
    uint16_t streamVersion = 0;
    // After the latest change before an auto-save.
    int autoSaveDelayMs = AutoSaveOff;
    // After the first unsaved change, even while changes continue; raised to four times the
    // delay when smaller.
    int autoSaveMaxDelayMs = AutoSaveOff;
    // Auto-saves flush and sync their files (explicit saves always do).
    bool safeWrite = true;
    // The clock of the auto-save delays; null for the system's. Not owned; it must outlive the
    // database (tests advance one of their own).
    WaitClock *clock = nullptr;
};

} // namespace Archive
