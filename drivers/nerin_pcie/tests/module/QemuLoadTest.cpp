// The modules in a real kernel: the Debian kernel that they are built for boots under qemu with a
// tiny initramfs whose init program (guest_init.c) loads both, binds, exercises and unloads them
// and reports each check on the serial console. Three boots give the serial-wire debug module
// each of its probe paths by the processor that qemu presents.

#include "BuiltModule.h"
#include "hardware/CommandRunner.h"
#include "hardware/PanelVlans.h"
#include "hardware/UnitSeams.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// Software emulation of a boot takes seconds here; this bounds a machine that is far slower.
constexpr int kBootTimeoutMs = 150000;

// An initramfs in the "newc" cpio format, uncompressed.
class Initramfs
{
public:
    void directory(const QByteArray &name) { entry(name, 040755, {}); }
    void file(const QByteArray &name, int mode, const QByteArray &data) { entry(name, 0100000 | mode, data); }
    QByteArray finish()
    {
        entry("TRAILER!!!", 0, {});
        return archive_;
    }

private:
    void entry(const QByteArray &name, int mode, const QByteArray &data)
    {
        const unsigned fields[] = {inode_++,
                                   static_cast<unsigned>(mode),
                                   0,
                                   0,
                                   1,
                                   0,
                                   static_cast<unsigned>(data.size()),
                                   0,
                                   0,
                                   0,
                                   0,
                                   static_cast<unsigned>(name.size() + 1),
                                   0};
        archive_ += "070701";
        for (unsigned field : fields)
            archive_ += QByteArray::number(field, 16).rightJustified(8, '0');
        archive_ += name + '\0';
        pad();
        archive_ += data;
        pad();
    }
    void pad()
    {
        while (archive_.size() % 4)
            archive_ += '\0';
    }
    QByteArray archive_;
    unsigned inode_ = 1;
};

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Records the command lines of the hardware code without running them.
class CommandLines : public Hardware::CommandRunner
{
public:
    int execute(const QString &program, const QStringList &arguments) override
    {
        text += ((QStringList{program} + arguments).join(' ') + '\n').toUtf8();
        return 0;
    }
    Hardware::CommandResult run(const QString &program, const QStringList &arguments, int) override
    {
        Hardware::CommandResult result;
        result.started = result.finished = true;
        result.exitCode = execute(program, arguments);
        return result;
    }
    QByteArray text;
};

// The VLAN command lines of the product types with VLAN interfaces, as the bring-up runs them,
// each group behind a "type <n>" line; MAC addresses distinct per trunk or port.
QByteArray vlanCommandLines()
{
    CommandLines lines;
    Hardware::UnitSeams seams;
    seams.commands = &lines;
    Hardware::ScopedUnitSeams installed(seams);
    std::vector<MacAddress> macs;
    for (uint8_t n = 1; n <= 8; ++n)
        macs.push_back({0x02, 0x4E, 0x45, 0x52, 0x01, n});
    for (int type : {7, 9}) {
        lines.text += "type " + QByteArray::number(type) + '\n';
        if (!Hardware::createPanelVlans(type, macs))
            return {};
    }
    return lines.text;
}

// The modules of 802.1Q (with what it needs) and the dummy device, from the kernel's tree.
const char *const kVlanModules[] = {"net/llc/llc.ko", "net/802/stp.ko",     "net/802/garp.ko",
                                    "net/802/mrp.ko", "net/8021q/8021q.ko", "drivers/net/dummy.ko"};

// One boot: the processor qemu presents, the serial-wire debug back-end the guest must find for
// it, and a check line that only that path prints.
struct Boot
{
    const char *name;
    const char *cpu; // qemu's -cpu, or nullptr for its default (an AMD family 0Fh model)
    const char *swdBackend;
    const char *swdLine;
};

void PrintTo(const Boot &boot, std::ostream *out)
{
    *out << boot.name;
}

// On family 16h processors the FPGA board driver routes the board's memory window through the
// address map of the northbridge's function 0x18.1, which qemu does not have: configuration
// reads of a missing function answer all ones, so the driver finds no free pair and refuses the
// board. Two test devices at 00:18.0 and 00:18.1 stand in, whose registers read 0 (every pair
// free) and ignore writes.
const QStringList kAddressMapStandIn = {"-device", "pci-testdev,addr=18.0,multifunction=on", "-device",
                                        "pci-testdev,addr=18.1"};

class QemuLoadTest : public ::testing::TestWithParam<Boot>
{ };

TEST_P(QemuLoadTest, ModulesLoadBindRefuseAndUnloadInAKernel)
{
    const Boot &boot = GetParam();
    for (const char *module : {"nerin_pcie", "nerin_swd"}) {
        if (!BuiltModule::missingReason(module).isEmpty())
            GTEST_SKIP() << BuiltModule::missingReason(module).toStdString();
    }
    QString qemu = BuiltModule::program("qemu-system-x86_64");
    if (qemu.isEmpty())
        GTEST_SKIP() << "qemu-system-x86_64 is not installed (qemu-system-x86)";
    QString image = "/boot/vmlinuz-" + BuiltModule::kernelRelease();
    if (!QFileInfo(image).isReadable())
        GTEST_SKIP() << "no kernel image " << image.toStdString() << " for the module's kernel (linux-image-amd64)";
    QByteArray init = readAll(BuiltModule::besideTests("nerin_guest_init"));
    ASSERT_FALSE(init.isEmpty()) << "the guest's init program was not built";

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Initramfs initramfs;
    for (const char *name : {"dev", "proc", "sys"})
        initramfs.directory(name);
    initramfs.file("init", 0755, init);
    initramfs.file("nerin_pcie.ko", 0644, readAll(BuiltModule::koPath("nerin_pcie")));
    initramfs.file("nerin_swd.ko", 0644, readAll(BuiltModule::koPath("nerin_swd")));
    for (const char *module : kVlanModules) {
        const QString path = "/lib/modules/" + BuiltModule::kernelRelease() + "/kernel/" + module;
        const QByteArray content = readAll(path);
        if (content.isEmpty())
            GTEST_SKIP() << "no " << path.toStdString() << " (linux-image-amd64)";
        initramfs.file(QFileInfo(path).fileName().toUtf8(), 0644, content);
    }
    const QByteArray vlanCommands = vlanCommandLines();
    ASSERT_FALSE(vlanCommands.isEmpty());
    initramfs.file("vlan_commands", 0644, vlanCommands);
    QFile archive(dir.filePath("initramfs.cpio"));
    ASSERT_TRUE(archive.open(QIODevice::WriteOnly));
    archive.write(initramfs.finish());
    archive.close();

    // Under TCG on a loaded host the guest's timer interrupts come late, and the kernel's
    // IO-APIC timer check can panic ("IO-APIC + timer doesn't work"); no_timer_check skips
    // that check, which says nothing about the modules. The kernel hands NERIN_SWD_BACKEND to
    // the init program's environment. The emulation is TCG only: a host that is itself a virtual
    // machine can offer /dev/kvm whose nested guest never gets past the boot loader, while TCG
    // boots this kernel in a few seconds everywhere.
    QStringList arguments = {"-machine",   "accel=tcg",  "-m",   "256",  "-smp",    "1",
                             "-nographic", "-no-reboot", "-nic", "none", "-device", "e1000e,romfile="};
    if (boot.cpu) {
        arguments << "-cpu" << boot.cpu;
        arguments << kAddressMapStandIn;
    }
    arguments
        << "-kernel" << image << "-initrd" << archive.fileName() << "-append"
        << QString("console=ttyS0 panic=-1 quiet loglevel=3 no_timer_check NERIN_SWD_BACKEND=%1").arg(boot.swdBackend);
    QProcess machine;
    machine.setProcessChannelMode(QProcess::MergedChannels);
    machine.start(qemu, arguments);
    ASSERT_TRUE(machine.waitForStarted(10000)) << machine.errorString().toStdString();

    QByteArray console;
    QDeadlineTimer deadline(kBootTimeoutMs);
    while (!console.contains("NERIN-GUEST-DONE") && machine.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        machine.waitForReadyRead(1000);
        console += machine.readAll();
    }
    bool booted = console.contains("NERIN-GUEST-START");
    bool done = console.contains("NERIN-GUEST-DONE");
    if (!machine.waitForFinished(done ? 20000 : 0)) {
        machine.kill();
        machine.waitForFinished(5000);
    }
    console += machine.readAll();
    if (!booted && deadline.hasExpired())
        GTEST_SKIP() << "the emulated machine did not boot within " << kBootTimeoutMs / 1000 << " s";

    ASSERT_TRUE(booted) << "the machine stopped before its init ran:\n" << console.toStdString();
    ASSERT_TRUE(done) << "the guest's checks did not finish:\n" << console.toStdString();
    for (const QByteArray &line : console.split('\n')) {
        if (line.startsWith("NERIN-CHECK FAIL"))
            ADD_FAILURE() << line.trimmed().toStdString();
    }
    EXPECT_TRUE(console.contains("NERIN-GUEST-DONE failures=0")) << console.toStdString();
    EXPECT_TRUE(console.contains("NERIN-VLANS created=60")) << "52 interfaces of type 7, 8 of type 9";
    for (const char *line : {"release after the unbind", "module unloads again", "swd module unloads again",
                             "vlan interfaces created with their ids, addresses and up", boot.swdLine})
        EXPECT_TRUE(console.contains(QByteArray("NERIN-CHECK ok ") + line)) << line;
}

INSTANTIATE_TEST_SUITE_P(Processors, QemuLoadTest,
                         ::testing::Values(Boot{"SteppeEagle", "qemu64,family=22,model=48", "steppe-eagle",
                                                "swd transfer of 0 bits returns its argument"},
                                           Boot{"NoSwdBackend", nullptr, "none", "swd refusal logged once"},
                                           Boot{"KabiniWithoutChipset", "qemu64,family=22,model=0", "kabini",
                                                "swd probe fails without a chipset"}),
                         [](const ::testing::TestParamInfo<Boot> &info) { return std::string(info.param.name); });

} // namespace
