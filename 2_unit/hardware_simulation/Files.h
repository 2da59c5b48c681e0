#pragma once
// The simulated unit's file operations: the host's own calls on the files under the simulation
// root, each recorded, and failures planned by a test. A planned copy failure writes the first
// half of the source before it fails, as a disk that fills up would. sync flushes the process's
// output streams only: the host's disks are not the unit's.
//
// Fault points: "file.remove", "file.copy", "file.rename", "file.sync" (the error is the errno the
// call returns; for "file.sync" only the count matters).
//
// Threads: any thread may call; the history is locked.

#include "hardware/KernelSystemFiles.h"
#include "hardware_simulation/Faults.h"

#include <QString>
#include <QStringList>

#include <mutex>

namespace Simulation {

class Files : public Hardware::SystemFiles
{
public:
    Files(const QString &root, Faults &faults);

    int remove(const QString &path) override;
    int copy(const QString &source, const QString &target) override;
    int rename(const QString &from, const QString &to) override;
    void sync() override;

    // Every call in order: "remove <path>", "copy <source> <target>", "rename <from> <to>",
    // "sync", with paths under the root written as unit paths ("/boot/boot/bzImage").
    QStringList history() const;
    void clearHistory();

private:
    QString shown(const QString &path) const;
    void record(const QString &call);

    const QString m_root;
    Faults &m_faults;
    Hardware::KernelSystemFiles m_host;
    mutable std::mutex m_lock;
    QStringList m_history;
};

} // namespace Simulation
