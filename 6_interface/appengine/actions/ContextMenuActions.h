#pragma once
// The actions that the canvas context menus list but other parts of the application own (the
// clipboard, the canvas view and scene, the property models, the preferences, the online panels
// page, the application object and the association corrections). Each owner registers its action
// here when it builds it; the menus take each entry's action from here and leave out an entry
// whose action is not registered (or already destroyed).
//
// Main thread only.

#include <QString>

class QAction;

namespace ContextMenuActions {

// One per entry of the menus, by the text the entry shows.
enum Entry : int {
    Copy,
    Paste,
    ZoomToFit,
    ZoomToSelection,
    ToggleNavigator,
    ZoomOneToOne,
    SnapActiveArea,
    SnapActiveAreaToSelection,
    ShowRootNodes,
    ShowTopology,
    ShowTopologyErrors,
    ShowGroupNames,
    ShowOnlineState,
    ShowGrid,
    SnapToGrid,
    SnapToFixtures,
    CanvasEditsEnabled,
    Reorient,
    ChangeType,
    ReloadFirmware,
    Beacon,
    Configure,
    SelectString,
    SelectFixturesWithSameType,
    SelectGroupedFixtures,
    AddSubFixtures,
    Delete,
    CorrectAssociation,
    // Shared actions that the online panels page and the main widget own and the property models
    // serve; no menu lists them.
    ConfigureRootNode,
    CopyRootNodeConfiguration,
    PasteRootNodeConfiguration,
    GetProvenance,
    ReloadIncorrectFirmware,
    ShowOnlineDevices,
    Layers,
    EntryCount
};

// The entry's text as the menus show it ("Copy", "Zoom 1:1", "Change Type...", ...), untranslated.
QString entryText(Entry entry);

// Registers the owner's action for the entry (replacing an earlier one); null unregisters. The
// registry does not own the action and forgets it when it is destroyed.
void registerAction(Entry entry, QAction *action);
// The registered action, null when there is none.
QAction *action(Entry entry);

} // namespace ContextMenuActions
