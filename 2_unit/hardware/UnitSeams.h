#pragma once
// The interfaces through which hardware access reaches the unit: the FPGA board's device node,
// the coprocessor's USB transport, the HDMI microcontroller's serial port, the serial-wire debug
// node of the two microcontrollers, the PHY and switch
// driver kits of the I/O cards, the console, the storage roots, the mounts, the file operations
// and the programs of the appliance image. Code above them never knows whether it runs on the
// unit or on a simulated one.
//
// Until something else is installed these are the unit's real ones: the kernel's calls, the USB
// device list, "ttyS1", the file system as it is. The maker's driver kits are not part of this
// build, so the three kit pointers are null on the real path; the I/O card code reports that as a
// failed kit load. A simulated unit (hardware_simulation) installs its own set before the first
// use; tests install one around a test and put the real set back.
//
// Installing is meant for start-up (and test set-up), when no other thread uses the seams; the
// accessors are lock-free reads and may be called from any thread.

#include "hardware/StorageRoots.h"

#include <QString>

class DriveGeometrySource;

namespace Hardware {

class CommandRunner;
class ConsoleClaim;
class CoprocessorTransport;
class FpgaDevice;
class Phy88X2222Kit;
class Phy88X3220Kit;
class SwdDevice;
class Switch88E6390XKit;
class SystemFiles;
class SystemMounts;

struct UnitSeams
{
    FpgaDevice *fpga = nullptr;
    CoprocessorTransport *coprocessor = nullptr;
    QString hdmiControllerPort; // a QSerialPort port name
    SwdDevice *swd = nullptr; // "/dev/nerin-swd"; its control files are under the roots' "/run/kinetis_gpios"
    Phy88X3220Kit *copperPhyKit = nullptr;
    Phy88X2222Kit *fiberPhyKit = nullptr;
    Switch88E6390XKit *switchKit = nullptr;
    ConsoleClaim *console = nullptr;
    StorageRoots roots;
    SystemMounts *mounts = nullptr;
    CommandRunner *commands = nullptr;
    // How the raw drives ("/dev/sda", "/dev/sdb") give their size and geometry.
    const DriveGeometrySource *driveGeometry = nullptr;
    SystemFiles *files = nullptr;

    // The unit's real seams.
    static UnitSeams real();
};

// The installed set. The pointers outlive every use: installed sets are never freed.
const UnitSeams &unitSeams();
// Installs a set; its pointers must stay valid for the rest of the process (or until the next
// install). A null FPGA device, transport, SWD device, console, mount, command or drive geometry pointer, or
// an empty port name, keeps the real one.
void installUnitSeams(const UnitSeams &seams);
void installRealUnitSeams();

// Shorthands for the installed set.
FpgaDevice &fpgaDevice();
CoprocessorTransport &coprocessorTransport();
QString hdmiControllerPort();
SwdDevice &swdDevice();
Phy88X3220Kit *copperPhyKit();
Phy88X2222Kit *fiberPhyKit();
Switch88E6390XKit *switchKit();
ConsoleClaim &consoleClaim();
const StorageRoots &storageRoots();
SystemMounts &systemMounts();
CommandRunner &commandRunner();
const DriveGeometrySource &driveGeometry();
SystemFiles &systemFiles();

// Installs a set for the lifetime of the guard and puts back the one before (tests).
class ScopedUnitSeams
{
public:
    explicit ScopedUnitSeams(const UnitSeams &seams);
    ~ScopedUnitSeams();
    ScopedUnitSeams(const ScopedUnitSeams &) = delete;
    ScopedUnitSeams &operator=(const ScopedUnitSeams &) = delete;

private:
    UnitSeams m_previous;
};

} // namespace Hardware
