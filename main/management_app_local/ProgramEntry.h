#pragma once
// The steps of the unit program's main: claim the console, install the crash-dump client, create
// the one LocalManagementApp, run the event loop, tear the application down before the
// crash-dump client goes. Main thread.

// Opens "/dev/tty0" (through the unit's console seam) and locks virtual-terminal switching on it;
// the lock stays after the descriptor is closed. False after printing the reason on standard
// error ("opening console (/dev/tty0)" or "locking console (/dev/tty0/)" with the system's text).
bool claimConsole();

#include "processor_comms/LocalProcessorComms.h"

#include <memory>

class LocalManagementApp;
class WidgetDialogs;

// The program's own interface over the application object, as the unit shows it: the widget
// interface with the start screen and the application's actions, the application's dialogs and
// the canvas's Mirel tool. Made after the application object, destroyed before it.
class ProgramInterface
{
public:
    explicit ProgramInterface(LocalManagementApp &app);
    ~ProgramInterface();
    ProgramInterface(const ProgramInterface &) = delete;
    ProgramInterface &operator=(const ProgramInterface &) = delete;

private:
    std::unique_ptr<WidgetDialogs> m_dialogs;
};

// The whole program; the exit code of the event loop. Ends the process with status 255 when the
// console cannot be claimed. The settings go to the processor comms of the back end.
int runProgram(int argc, char **argv, const LocalProcessorCommsSettings &commsSettings = {});
