#pragma once
// The actions that the main work area's menus and tool bars list but the application object and
// the main window own. Each owner registers its action here when it builds it; the work area
// takes each entry's action from here when it builds its menus and tool bars and leaves out an
// entry whose action is not registered (or already destroyed).
//
// The application object also gives the source of the open project's path.
//
// Main thread only.

#include <QString>

#include <functional>

class QAction;

namespace WorkAreaActions {

enum Entry : int {
    SaveAs, // "Save As..."
    SaveACopy, // "Save A Copy..."
    Close, // "Close"
    Shutdown, // "Shutdown"
    Reboot, // "Reboot" (the unit's application object)
    Delete, // "Delete"
    Mirel, // "Mirel"
    CalvioProfiles, // "Calvio Profiles"
    SaveLog, // "Save Log..."
    Settings, // "Settings" (the main window)
    FixtureFirmware, // "Fixture Firmware" (the main window)
    EntryCount
};

// Registers the owner's action for the entry (replacing an earlier one); null unregisters. The
// registry does not own the action and forgets it when it is destroyed.
void registerAction(Entry entry, QAction *action);
// The registered action, null when there is none.
QAction *action(Entry entry);

// Where the work area reads the open project's path when a project was opened (the application
// object sets it); without a source the path is empty.
void setProjectPathSource(std::function<QString()> source);
QString projectPath();

} // namespace WorkAreaActions
