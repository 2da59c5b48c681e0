#pragma once
// The boot-time bring-up: from a freshly booted system to hardware the video engine can use. In
// one call it checks the coprocessors, reads the board's identity from the coprocessor's EEPROM,
// learns the DIP switches and the last reset's reason, checks the solid-state disk, runs the USB or
// network recovery that the kernel command line asks for, formats where asked and mounts the
// three partitions, programs the FPGA with the product's image, loads its driver, checks the
// FPGA's identity and memory calibration, brings "nerin0" up with its VLAN interfaces and detects
// the Ethernet I/O card. What it learns stays in the board state (BoardState.h) for the board
// services. Every stage logs its duration.
//
// It reaches the hardware through the installed board controllers and unit seams. It runs once,
// on the main thread, before any engine object exists, and blocks for as long as its bounded
// waits take (the FPGA download up to 800 s).

#include "hardware/HardwareTexts.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdint>
#include <vector>

class ProgressReporter;

namespace Hardware {

// Options of the kernel command line, each a whole word of it.
struct BootOptions
{
    bool usbRecovery = false; // "usbrecovery"
    bool formatData = false; // "formatdata"
    bool netboot = false; // "boot_method=tftp"
    bool resetDefaults = false; // "resetdefaults"
    bool keepUsbBoot = false; // "keepusbboot"
};

// Called on the coprocessor link's thread with 2 when the first button byte changed and with 1
// when the second did: it must only post to the main thread.
using ButtonCallback = void (*)(int);

// The product types the start-up allows.
inline const std::vector<uint32_t> &allowedProductTypes()
{
    static const std::vector<uint32_t> types{7, 9};
    return types;
}

// The failure flags (InitResult), 0 when everything came up. Flags set before the FPGA step
// (coprocessor, identity, storage) leave the FPGA unprogrammed. unused is ignored; progress and
// callback may be null.
uint32_t bringUp(const std::vector<uint32_t> &allowedTypes, int unused, ProgressReporter *progress,
                 ButtonCallback callback);

// Reads "/proc/cmdline" and logs the options found; none when it cannot be read.
BootOptions readBootOptions();
// The options of one command line: each flag is set by a blank-separated word equal to its text.
BootOptions parseBootOptions(const QString &commandLine);

// True as soon as the path exists, polling every millisecond; false after timeoutMs.
bool waitForFile(const QString &path, int timeoutMs);
// Reads the record of layout 0xFA (100 bytes) or 0xFB (124 bytes) from EEPROM address 0 and
// keeps it in the board state; false after "Failed to read settings".
bool readManufacturingSettings(int layout);
// The coprocessor's button message; calls the registered ButtonCallback for each changed byte.
void onCoprocessorButtons(uint8_t first, uint8_t second);
// The work of a SIGTERM, on the main thread: the watchdog off, "TERMINATE", the event loop
// asked to quit. The signal handler itself only wakes the main thread.
void onTerminateSignal(int signalNumber);

// Started on entry to the bring-up, restarted after each timed stage; the firmware reload uses it
// too.
QElapsedTimer &bootStopwatch();

} // namespace Hardware
