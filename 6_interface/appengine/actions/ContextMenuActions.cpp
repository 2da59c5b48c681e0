/*
 * Keeps a fixed table with one slot per menu entry, through which the owners of actions hand them
 * to the menus. Registration and lookup share that table and use the entry's number as index; the
 * entry texts are a separate constant table with the same order.
 */
#include "appengine/actions/ContextMenuActions.h"

#include <QAction>
#include <QPointer>

#include <array>

namespace ContextMenuActions {

namespace {

std::array<QPointer<QAction>, EntryCount> &registry()
{
    // Built on the first call with every slot null, so a lookup before any registration gives
    // null.
    static std::array<QPointer<QAction>, EntryCount> actions;
    return actions;
}

} // namespace

QString entryText(Entry entry)
{
    // Indexed by Entry, so the order must match the enum: ZoomOneToOne is 5 and picks "Zoom 1:1".
    // A string too few would still compile and leave a null pointer at the end.
    static const char *const texts[EntryCount] = {
        "Copy",
        "Paste",
        "Zoom To Fit",
        "Zoom To Selection",
        "Toggle Navigator",
        "Zoom 1:1",
        "Snap Active Area",
        "Snap Active Area To Selection",
        "Show Root Nodes",
        "Show Topology",
        "Show Topology Errors",
        "Show Group Names",
        "Show Online State",
        "Show Grid",
        "Snap To Grid",
        "Snap To Fixtures",
        "Canvas Edits Enabled",
        "Reorient",
        "Change Type...",
        "Reload Firmware",
        "Beacon",
        "Configure",
        "Select String",
        "Select Fixtures With Same Type",
        "Select Grouped Fixtures",
        "Add Sub-fixtures",
        "Delete",
        "Correct Association",
        "Configure Root Node",
        "Copy Root Node Configuration",
        "Paste Root Node Configuration",
        "Get Provenance",
        "Reload Incorrect Firmware",
        "Show Online Devices",
        "Layers",
    };
    return entry >= 0 && entry < EntryCount ? QString::fromLatin1(texts[entry]) : QString();
}

void registerAction(Entry entry, QAction *action)
{
    if (entry >= 0 && entry < EntryCount)
        registry()[size_t(entry)] = action;
}

QAction *action(Entry entry)
{
    return entry >= 0 && entry < EntryCount ? registry()[size_t(entry)].data() : nullptr;
}

} // namespace ContextMenuActions
