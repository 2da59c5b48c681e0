/*
 * Keeps one weak pointer per menu entry and one path callback, both shared by the whole program,
 * so that owners and work area need not know each other.
 */
#include "main_work_area/WorkAreaActions.h"

#include <QAction>
#include <QPointer>

#include <array>

namespace WorkAreaActions {

namespace {
std::array<QPointer<QAction>, EntryCount> &table()
{
    // Made on first use, whether registering or asking comes first; a QPointer turns null when its
    // action is destroyed.
    static std::array<QPointer<QAction>, EntryCount> actions;
    return actions;
}
std::function<QString()> &pathSource()
{
    static std::function<QString()> source;
    return source;
}
} // namespace

void registerAction(Entry entry, QAction *action)
{
    if (entry >= 0 && entry < EntryCount)
        table()[size_t(entry)] = action;
}

QAction *action(Entry entry)
{
    if (entry < 0 || entry >= EntryCount)
        return nullptr;
    return table()[size_t(entry)].data();
}

} // namespace WorkAreaActions

namespace WorkAreaActions {

void setProjectPathSource(std::function<QString()> source)
{
    pathSource() = std::move(source);
}

QString projectPath()
{
    return pathSource() ? pathSource()() : QString();
}

} // namespace WorkAreaActions
