#pragma once
// What the end-to-end tests of the program on a real X server need to drive it by real input
// (xdotool) and see what it shows: where each control of the visible windows is on the screen,
// with its name, state and text, and the facts its program adds. The tests ask for it through
// CORVANE_E2E_WIDGET_MAP (startFromEnvironment: the unit's program and the crash reporter); the
// program reads nothing else from it and changes nothing.
//
// One line per entry, the fields separated by tabs (tabs and line ends in texts become spaces):
//   <kind> <name> <class> <x> <y> <width> <height> <enabled 0|1> <text>
// x, y, width and height in screen pixels. The kinds:
// - window: a visible top-level window (name: its object name, else its class);
// - widget: a visible widget with an object name (text: a button's, label's, line edit's, spin
//   box's or combo box's text; a notification row's text, such as the tool bar's ticker
//   "notificationTicker"; a preset directory's "tiles=<n> recording=<0|1>");
// - button: a visible button without an object name (the buttons of a message box; name: its
//   text without the shortcut's ampersand);
// - action: an action shown in a visible menu, menu bar or tool button (name: the action's object
//   name, else its text; class: the object name of what shows it);
// - item: a laid-out item of a visible view inside its viewport (name: the view's object name;
//   text: the item's display text);
// - tab: a tab of a visible tab bar (name: the bar's object name; text: the tab's text);
// - preset: a tile of a visible preset directory (name: the preset number, 1 to one past the
//   tile count, the next free tile);
// - chip: a visible chip of the discovered-panels browser (name: its title, "001" or "A1", empty on
//   the association page; enabled: not in the disabled state; text: its items' texts joined by
//   " | ", each text's line break a space);
// - scene: a visible graphics view with an object name: x, y the screen point of the scene's
//   origin, width and height the screen distance of 1000 scene units (so the scale is /1000);
// - state: name "modal" (text: the object name, else the class, of the active modal widget; empty
//   without one), "active" (the active window's name), "pages" (how many pages the main window
//   shows over its base page: the settings, progress, prompt pages; 0 when it shows only its base
//   page, the start page or the work area), then those that the program adds (the
//   unit's program: "project", the open project's path, "fixtures", its number of fixtures, and
//   "selection", what is chosen: its kind and ids, "groups 0", "fixtures 3 4", or "none").
//
// Main thread.

#include <QString>

#include <functional>
#include <utility>
#include <vector>

class QObject;

namespace E2eWidgetMap {

// The program's own state entries: (name, text) pairs.
using States = std::function<std::vector<std::pair<QString, QString>>()>;

// The whole map, lines ending in a line feed.
QString describe(const States &states = {});

// The map written whole to the path (through a temporary file, so that a reader sees the old one
// or the new one); false when it could not be written.
bool write(const QString &path, const States &states = {});

// With CORVANE_E2E_WIDGET_MAP set (a path): from now on, each time a file "<path>.request"
// appears it is removed and the map written to the path (a failure logged), looked for every 50 ms
// by a timer of the parent. Nothing without the variable.
void startFromEnvironment(QObject *parent, const States &states = {});

} // namespace E2eWidgetMap
