/*
 * The init program of the emulated machine of the module load test. It loads both modules. With
 * the serial-wire debug module loaded, it loads the FPGA board module, binds it to a stand-in PCI
 * device (an emulated e1000e, which no other driver in the guest claims), tries the device node's
 * refusals and its diagnostics trees, unloads and loads the module again and unbinds the board while files of the node
 * are open. Then it checks the serial-wire debug module for the back-end that the boot's processor should get
 * (guest_swd.c), creates the panel network's VLAN interfaces (guest_vlan.c), looks for kernel warnings, prints one line per check on the console and powers the machine off.
 *
 * Lines: "NERIN-GUEST-START", the check lines of guest_checks.h, and "NERIN-GUEST-DONE
 * failures=<n>" last.
 */

#include "guest_checks.h"
#include "guest_swd.h"
#include "guest_vlan.h"
#include "nerin_pcie/uapi/nerin_pcie.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/reboot.h>
#include <sys/stat.h>
#include <unistd.h>

#define NODE NERIN_PCIE_DEVICE_PATH
#define DRIVER_DIR "/sys/bus/pci/drivers/nerin_pcie"
#define MODULE_FILE "/nerin_pcie.ko"
#define MODULE_NAME "nerin_pcie"

static struct nerin_resource_request window(__u32 bar, __u64 offset, __u32 size)
{
    struct nerin_resource_request req;

    memset(&req, 0, sizeof(req));
    req.kind = NERIN_RESOURCE_REGISTER_WINDOW;
    req.window.bar = bar;
    req.window.offset = offset;
    req.window.size = size;
    return req;
}

static void node_refusals(void)
{
    struct nerin_resource_request req;
    struct nerin_register_access access = {0, 0};
    struct nerin_cpu_info cpu;
    struct pollfd pfd;
    __u32 word = 0;
    void *mapping;
    int fd = open(NODE, O_RDWR | O_CLOEXEC);
    int second;

    check("node opens", fd >= 0, "errno %d", errno);
    if (fd < 0)
        return;
    refused("other type letter", fd, _IOWR('x', 0xB0, struct nerin_resource_request), &word, ENOTTY);
    refused("unknown request", fd, _IOWR('o', 0xB7, __u32), &word, ENOTTY);
    refused("register read without resource", fd, NERIN_IOC_READ_REGISTER, &access, ENXIO);
    refused("start push without resource", fd, NERIN_IOC_START_PUSH, &word, EPERM);
    refused("argument outside the caller's memory", fd, NERIN_IOC_REQUEST_RESOURCE, (void *)16, EFAULT);
    mapping = mmap(NULL, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    check("mmap without resource", mapping == MAP_FAILED && errno == EPERM, "errno %d", errno);
    pfd.fd = fd;
    pfd.events = POLLIN;
    check("poll without resource", poll(&pfd, 1, 0) == 1, "errno %d", errno);
    check("cpu information", ioctl(fd, NERIN_IOC_CPU_INFO, &cpu) == 0, "errno %d", errno);

    memset(&req, 0, sizeof(req));
    req.kind = 7;
    refused("unknown kind", fd, NERIN_IOC_REQUEST_RESOURCE, &req, EINVAL);
    req.kind = NERIN_RESOURCE_DMA_BUFFER;
    req.dma.size = 4096;
    refused("DMA buffer on an image without DMA", fd, NERIN_IOC_REQUEST_RESOURCE, &req, EPERM);
    req.kind = NERIN_RESOURCE_PUSH_RING;
    req.push.slot = 3;
    req.push.buffer_size = 4096;
    req.push.buffer_count = 2;
    refused("push slot 3", fd, NERIN_IOC_REQUEST_RESOURCE, &req, EINVAL);
    req = window(0, 0x1F000, 0x2000);
    refused("window beyond the end of its BAR", fd, NERIN_IOC_REQUEST_RESOURCE, &req, EINVAL);
    req = window(1, 0, 0x100);
    refused("window in an unused BAR", fd, NERIN_IOC_REQUEST_RESOURCE, &req, EPERM);
    req = window(0, ~0ull - 0xFF, 0x200);
    refused("window whose end wraps", fd, NERIN_IOC_REQUEST_RESOURCE, &req, EINVAL);

    req = window(0, 0, 0x100);
    check("window request", ioctl(fd, NERIN_IOC_REQUEST_RESOURCE, &req) == 0, "errno %d", errno);
    access.offset = 0x8; /* the stand-in's status register */
    check("register read", ioctl(fd, NERIN_IOC_READ_REGISTER, &access) == 0, "errno %d", errno);
    access.offset = 0xFC;
    check("last register", ioctl(fd, NERIN_IOC_READ_REGISTER, &access) == 0, "errno %d", errno);
    access.offset = 0xFD;
    refused("register beyond the window", fd, NERIN_IOC_READ_REGISTER, &access, EFAULT);
    access.offset = 0xFFFFFFFF;
    refused("register offset that wraps", fd, NERIN_IOC_READ_REGISTER, &access, EFAULT);
    refused("second resource", fd, NERIN_IOC_REQUEST_RESOURCE, &req, EPERM);
    mapping = mmap(NULL, 4096, PROT_READ, MAP_SHARED, fd, 0);
    check("mmap of a register window", mapping == MAP_FAILED && errno == EPERM, "errno %d", errno);
    refused("transfer on a register window", fd, NERIN_IOC_DMA_TRANSFER, &word, EPERM);

    second = open(NODE, O_RDWR | O_CLOEXEC);
    req = window(0, 0x80, 0x100);
    refused("overlapping window", second, NERIN_IOC_REQUEST_RESOURCE, &req, EPERM);
    req = window(0, 0x100, 0x100);
    check("adjacent window", ioctl(second, NERIN_IOC_REQUEST_RESOURCE, &req) == 0, "errno %d", errno);
    close(second);
    close(fd);
}

/* The PCI address of the device that the driver is bound to (the one "0000:..." entry of its
 * sysfs folder): 0, or -1 when none is bound. */
static int bound_device(char *address, size_t size)
{
    DIR *dir = opendir(DRIVER_DIR);
    struct dirent *entry;
    int found = -1;

    if (!dir)
        return -1;
    while ((entry = readdir(dir)) != NULL) {
        if (strncmp(entry->d_name, "0000:", 5) == 0) {
            snprintf(address, size, "%s", entry->d_name);
            found = 0;
            break;
        }
    }
    closedir(dir);
    return found;
}

/* Unbinds the board through sysfs while two files are open, one holding a register window:
 * afterwards every operation on them fails with ENODEV, the module stays while they are open,
 * and the board binds again once they are closed. */
static void unbind_while_open(void)
{
    struct nerin_resource_request req = window(0, 0, 0x100);
    struct nerin_register_access access = {0x8, 0};
    struct nerin_cpu_info cpu;
    struct pollfd pfd[2];
    char address[256];
    void *mapping;
    int with_window = open(NODE, O_RDWR | O_CLOEXEC);
    int bare = open(NODE, O_RDWR | O_CLOEXEC);

    check("files open for the unbind", with_window >= 0 && bare >= 0, "errno %d", errno);
    if (with_window < 0 || bare < 0)
        return;
    check("window before the unbind", ioctl(with_window, NERIN_IOC_REQUEST_RESOURCE, &req) == 0, "errno %d", errno);
    check("register read before the unbind", ioctl(with_window, NERIN_IOC_READ_REGISTER, &access) == 0, "errno %d",
          errno);
    check("bound device found", bound_device(address, sizeof(address)) == 0, "nothing in %s", DRIVER_DIR);
    check("unbind with files open", write_file(DRIVER_DIR "/unbind", address) == 0, "errno %d", errno);
    check("node goes with the unbind", wait_for(NODE, 0), "node present");

    access.value = 0x5A5A5A5A;
    refused("register read after the unbind", with_window, NERIN_IOC_READ_REGISTER, &access, ENODEV);
    check("nothing read after the unbind", access.value == 0x5A5A5A5A, "value 0x%x", access.value);
    refused("register write after the unbind", with_window, NERIN_IOC_WRITE_REGISTER, &access, ENODEV);
    refused("request after the unbind", bare, NERIN_IOC_REQUEST_RESOURCE, &req, ENODEV);
    refused("cpu information after the unbind", bare, NERIN_IOC_CPU_INFO, &cpu, ENODEV);
    refused("unknown request after the unbind", bare, _IOWR('o', 0xB7, __u32), &access, ENODEV);
    mapping = mmap(NULL, 4096, PROT_READ, MAP_SHARED, bare, 0);
    check("mmap after the unbind", mapping == MAP_FAILED && errno == ENODEV, "errno %d", errno);
    pfd[0].fd = with_window;
    pfd[1].fd = bare;
    pfd[0].events = pfd[1].events = POLLIN;
    check("poll after the unbind",
          poll(pfd, 2, 0) == 2 && (pfd[0].revents & (POLLERR | POLLHUP)) == (POLLERR | POLLHUP) &&
              (pfd[1].revents & (POLLERR | POLLHUP)) == (POLLERR | POLLHUP),
          "revents 0x%x 0x%x", pfd[0].revents, pfd[1].revents);
    check("module stays while files are open", unload_module(MODULE_NAME) == -EWOULDBLOCK, "errno %d", errno);
    check("release after the unbind", close(with_window) == 0 && close(bare) == 0, "errno %d", errno);
    check("board binds again after the unbind", write_file(DRIVER_DIR "/bind", address) == 0 && wait_for(NODE, 1),
          "errno %d", errno);
}

/* Binds the driver to the stand-in; driver_data selects which FPGA image it is taken for. */
static void bind_stand_in(const char *name, const char *new_id)
{
    int result = write_file(DRIVER_DIR "/new_id", new_id);

    check(name, result == 0 && wait_for(NODE, 1), "new_id %d, node %s", result, exists(NODE) ? "present" : "missing");
}

#define DEBUGFS "/sys/kernel/debug/nerin"

/* One read of an open file: the bytes it returned, or -errno. */
static ssize_t read_some(int fd, char *buf, size_t count)
{
    ssize_t got = read(fd, buf, count);

    return got < 0 ? -errno : got;
}

/* The stand-in's BARs are smaller than the board's: BAR 0 holds the scheduler only, BAR 2 (32
 * bytes of ports) no Ethernet component, BAR 3 (16 KiB) the transceivers' registers. The files
 * are read through the real debugfs, and nothing is written: the registers are the stand-in's. */
static void diagnostics_trees(void)
{
    char text[64];
    ssize_t first, second, third;
    struct stat st;
    int a, b;

    check("debugfs mounts", mount("debugfs", "/sys/kernel/debug", "debugfs", 0, NULL) == 0 || errno == EBUSY,
          "errno %d", errno);
    check("diagnostics root", exists(DEBUGFS), "no %s", DEBUGFS);
    check("no 10g tree without BAR 2", !exists(DEBUGFS "/10g"), "10g present");
    check("no hdmi trees beyond BAR 0",
          !exists(DEBUGFS "/hdmi") && !exists(DEBUGFS "/hdmi_gvi") && !exists(DEBUGFS "/sdi_mra"), "present");
    a = open(DEBUGFS "/scheduler/port2_period_max", O_RDONLY | O_CLOEXEC);
    first = a >= 0 ? read_some(a, text, 10) : -errno;
    second = a >= 0 ? read_some(a, text + 10, sizeof(text) - 10) : -errno;
    third = a >= 0 ? read_some(a, text, sizeof(text)) : -errno;
    check("positioned read of the scheduler", first == 10 && second == 9 && third == 0 && text[18] == '\n',
          "reads %zd %zd %zd", first, second, third);
    if (a >= 0)
        close(a);
    check("transceiver tree in BAR 3", exists(DEBUGFS "/xcvr/xcvr3/odi/eye"), "missing");
    a = open(DEBUGFS "/xcvr/xcvr0/loopback", O_RDONLY | O_CLOEXEC);
    b = open(DEBUGFS "/xcvr/xcvr0/loopback", O_RDONLY | O_CLOEXEC);
    first = a >= 0 ? read_some(a, text, sizeof(text)) : -errno;
    second = b >= 0 ? read_some(b, text, sizeof(text)) : -errno;
    third = a >= 0 ? read_some(a, text, sizeof(text)) : -errno;
    check("one-shot reads per open file", first > 0 && second == first && third == 0, "reads %zd %zd %zd", first,
          second, third);
    if (a >= 0)
        close(a);
    if (b >= 0)
        close(b);
    a = open(DEBUGFS "/xcvr/xcvr0/odi/eye", O_RDONLY | O_CLOEXEC);
    first = a >= 0 ? read_some(a, text, sizeof(text)) : -errno;
    check("no eye before a measurement", first == 0, "read %zd", first);
    if (a >= 0)
        close(a);
    check("transceiver settings for the owner only",
          stat(DEBUGFS "/xcvr/xcvr0/ctle_stages", &st) == 0 && (st.st_mode & 0777) == 0600, "mode %o",
          st.st_mode & 0777);
    check("scheduler files read-only",
          stat(DEBUGFS "/scheduler/desc_wr_buffer_free", &st) == 0 && (st.st_mode & 0777) == 0444, "mode %o",
          st.st_mode & 0777);
}

static void scan_kernel_log(void)
{
    static const char *const bad[] = {"BUG:",
                                      "WARNING:",
                                      "Oops",
                                      "general protection",
                                      "list_del corruption",
                                      "UBSAN",
                                      "KASAN",
                                      "refcount_t",
                                      "nerin_pcie Error: class_create",
                                      "nerin-swd Error: class_create"};
    char first_bad[1024] = "";
    size_t i;

    check("kernel log opens", kernel_log_find("", NULL, 0) >= 0, "errno %d", errno);
    for (i = 0; i < sizeof(bad) / sizeof(bad[0]) && !first_bad[0]; i++)
        kernel_log_find(bad[i], first_bad, sizeof(first_bad));
    check("kernel log without warnings", !first_bad[0], "%s", first_bad);
    check("driver messages reach the kernel log",
          kernel_log_find("nerin_pcie Error: magic number not correct.", NULL, 0) > 0, "no refusal message");
    check("a board too small for the engines runs without DMA", kernel_log_find("running without DMA", NULL, 0) > 0,
          "no message");
}

int main(void)
{
    struct stat st;
    struct nerin_resource_request req;
    int fd;

    setvbuf(stdout, NULL, _IONBF, 0);
    printf("NERIN-GUEST-START\n");
    mount("proc", "/proc", "proc", 0, NULL);
    mount("sysfs", "/sys", "sysfs", 0, NULL);
    mount("devtmpfs", "/dev", "devtmpfs", 0, NULL);

    swd_load();
    check("module loads", load_module(MODULE_FILE) == 0, "errno %d", errno);
    check("driver registers", exists(DRIVER_DIR), "no %s", DRIVER_DIR);
    check("no node without a board", !exists(NODE), "node present");

    bind_stand_in("board binds", "8086 10d3");
    check("node is a character device for its owner only",
          stat(NODE, &st) == 0 && S_ISCHR(st.st_mode) && (st.st_mode & 07777) == 0600, "mode %o", st.st_mode);
    node_refusals();
    diagnostics_trees();

    check("module unloads", unload_module(MODULE_NAME) == 0, "errno %d", errno);
    check("node goes with the board", wait_for(NODE, 0), "node present");
    check("driver unregisters", !exists(DRIVER_DIR), "driver present");

    /* A second load finds everything of the first one released. The stand-in now poses as an
     * image with DMA, but its BAR 0 is too small for the engines. */
    check("module loads again", load_module(MODULE_FILE) == 0, "errno %d", errno);
    bind_stand_in("board binds again", "8086 10d3 ffffffff ffffffff 0 0 3");
    fd = open(NODE, O_RDWR | O_CLOEXEC);
    memset(&req, 0, sizeof(req));
    req.kind = NERIN_RESOURCE_DMA_BUFFER;
    req.dma.size = 4096;
    refused("no DMA without its BARs", fd, NERIN_IOC_REQUEST_RESOURCE, &req, EPERM);
    close(fd);
    unbind_while_open();
    check("module unloads again", unload_module(MODULE_NAME) == 0, "errno %d", errno);

    swd_checks(getenv("NERIN_SWD_BACKEND"));
    vlan_checks();
    scan_kernel_log();
    printf("NERIN-GUEST-DONE failures=%d\n", guest_failures);
    sync();
    reboot(RB_POWER_OFF);
    return 0;
}
