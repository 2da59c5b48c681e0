#pragma once
// The steps of the unit program's main: claim the console, install the crash-dump client, create
// the one LocalManagementApp, run the event loop, tear the application down before the
// crash-dump client goes. Main thread.

// Opens "/dev/tty0" (through the unit's console seam) and locks virtual-terminal switching on it;
// the lock stays after the descriptor is closed. False after printing the reason on standard
// error ("opening console (/dev/tty0)" or "locking console (/dev/tty0/)" with the system's text).
bool claimConsole();

#include "processor_comms/LocalProcessorComms.h"

#include <functional>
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

// What a caller of runProgram puts in the place of two steps; empty members keep the program's own.
// The window tests use both: their cases run where the event loop would, and their application
// object does not end that loop when the unit is asked to reboot or shut down.
struct ProgramHooks
{
    // Makes the one application object instead of LocalManagementApp::create.
    std::function<LocalManagementApp *(int &argc, char **argv)> createApplication;
    // Runs instead of QApplication::exec once the interface is up; its result is the program's.
    std::function<int()> exec;
};

// The whole program; the exit code of the event loop. Ends the process with status 255 when the
// console cannot be claimed. The settings go to the processor comms of the back end.
int runProgram(int argc, char **argv, const LocalProcessorCommsSettings &commsSettings = {},
               const ProgramHooks &hooks = {});

// What the program does on a simulated unit once the unit is installed (Simulation::
// installSimulatedUnitFromEnvironment), before runProgram: management clients reach it over
// loopback only, its service announcement stays off the host's network, the log goes to standard
// error, and what a development run asks through the environment is installed
// (DevelopmentRun.h). The comms settings for runProgram.
LocalProcessorCommsSettings prepareSimulatedUnitProgram();
