/*
 * Carries out file operations on the host, noting each in a history and asking the fault plans
 * first whether it should fail. The note is made before the fault is taken, so calls that fail by
 * plan appear in the history too.
 */
#include "hardware_simulation/Files.h"

#include <QFile>

#include <cstdio>

namespace Simulation {

Files::Files(const QString &root, Faults &faults) : m_root(root), m_faults(faults) { }

int Files::remove(const QString &path)
{
    record("remove " + shown(path));
    if (const int error = m_faults.take("file.remove"))
        return error;
    return m_host.remove(path);
}

int Files::copy(const QString &source, const QString &target)
{
    record("copy " + shown(source) + ' ' + shown(target));
    const int error = m_faults.take("file.copy");
    if (!error)
        return m_host.copy(source, target);
    QFile from(source);
    QFile to(target);
    // NewOnly refuses a target that already exists, so a planned failure leaves such a file as it
    // was. A source of 7 bytes leaves 3 in a new target.
    if (from.open(QIODevice::ReadOnly) && to.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        to.write(from.read(from.size() / 2));
    return error;
}

int Files::rename(const QString &from, const QString &to)
{
    record("rename " + shown(from) + ' ' + shown(to));
    if (const int error = m_faults.take("file.rename"))
        return error;
    return m_host.rename(from, to);
}

void Files::sync()
{
    record("sync");
    m_faults.take("file.sync");
    std::fflush(nullptr);
}

QStringList Files::history() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_history;
}

void Files::clearHistory()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_history.clear();
}

QString Files::shown(const QString &path) const
{
    // The added slash keeps a sibling directory whose name merely starts with the root's name from
    // matching; the cut keeps the slash, so the result is still absolute.
    if (path.startsWith(m_root + '/'))
        return path.mid(m_root.size());
    return path;
}

void Files::record(const QString &call)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_history << call;
}

} // namespace Simulation
