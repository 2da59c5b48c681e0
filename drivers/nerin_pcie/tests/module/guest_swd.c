/*
 * The serial-wire debug module's checks in the emulated machine. Its pins
 * cannot be watched here: on the Steppe Eagle boot the GPIO block is memory
 * that nothing backs, so what is checked is probe, the node, the refusals,
 * the claimed block and the unload.
 */

#include "guest_swd.h"
#include "guest_checks.h"
#include "nerin_swd/uapi/nerin_swd.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#define SWD_NODE NERIN_SWD_DEVICE_PATH
#define SWD_MODULE_FILE "/nerin_swd.ko"
#define SWD_MODULE_NAME "nerin_swd"
#define SWD_DRIVER_DIR "/sys/bus/platform/drivers/NERIN SWD"
#define SWD_DEVICE_DIR "/sys/bus/platform/devices/NERIN SWD"

/* The data bytes are taken in the machine's own order: on little-endian x86, 0x78563412 is stored
   as 12 34 56 78. */
static struct nerin_swd_transfer transfer(__u8 bit_count, __u8 mode, __u32 data)
{
    struct nerin_swd_transfer t;

    t.bit_count = bit_count;
    t.mode = mode;
    memcpy(t.data, &data, sizeof(t.data));
    return t;
}

static void node_for_owner_only(void)
{
    struct stat st;
    /* st is filled only when stat succeeds, so both the mode test and the printed detail depend on
       found. The mask 07777 takes in the set-id and sticky bits, so the mode must be 0600 exactly. */
    int found = stat(SWD_NODE, &st) == 0;

    check("swd node is a character device for its owner only",
          found && S_ISCHR(st.st_mode) && (st.st_mode & 07777) == 0600, "%s mode %o", found ? "present" : "missing",
          found ? st.st_mode : 0);
}

void swd_load(void)
{
    check("swd module loads", load_module(SWD_MODULE_FILE) == 0, "errno %d", errno);
    /* The count must be 1, so a banner that is missing and one that is logged twice both fail.
       This runs before swd_checks loads the module a second time. */
    check("swd module names its version", kernel_log_find("nerin-swd NERIN SWD Driver v0.1", NULL, 0) == 1,
          "no banner");
    /* The folder must exist while its two control files do not; sysfs leaves them out for a driver
       that sets suppress_bind_attrs. */
    check("swd driver registers without bind and unbind",
          exists(SWD_DRIVER_DIR) && !exists(SWD_DRIVER_DIR "/bind") && !exists(SWD_DRIVER_DIR "/unbind"), "driver %s",
          exists(SWD_DRIVER_DIR) ? "with bind files" : "missing");
    check("swd device registers", exists(SWD_DEVICE_DIR), "no %s", SWD_DEVICE_DIR);
}

/* Runs the node's refusals first, then transfers and turnarounds that must succeed, and tries the
   unload last while the file is still open. */
static void with_backend(void)
{
    struct nerin_swd_transfer t = transfer(0, NERIN_SWD_MODE_READ_FIRST, 0x78563412);
    /* The copy is taken before the ioctl, which may write back into t, so that the two can be
       compared afterwards. */
    struct nerin_swd_transfer sent = t;
    struct nerin_swd_turnaround turn = {1, NERIN_SWD_RELEASE_LINE};
    int fd;
    int result;

    node_for_owner_only();
    check("swd GPIO block claimed", file_contains("/proc/iomem", "AMD GPIO"), "not in /proc/iomem");
    fd = open(SWD_NODE, O_RDWR | O_CLOEXEC);
    check("swd node opens", fd >= 0, "errno %d", errno);
    if (fd < 0)
        return;
    refused("swd other type letter", fd, _IOWR('x', 0xD0, struct nerin_swd_transfer), &t, ENOTTY);
    /* With the right type letter but an unused number the driver answers EINVAL, whereas a foreign
       type letter above gives ENOTTY. */
    refused("swd unknown request", fd, _IOWR(NERIN_SWD_IOC_MAGIC, 0xD2, struct nerin_swd_transfer), &t, EINVAL);
    /* Address 16 lies in the first page, which is not mapped in this process, so copying the
       argument fails. */
    refused("swd argument outside the caller's memory", fd, NERIN_SWD_IOC_TRANSFER, (void *)16, EFAULT);

    result = ioctl(fd, NERIN_SWD_IOC_TRANSFER, &t);
    check("swd transfer of 0 bits returns its argument", result == 0 && memcmp(&t, &sent, sizeof(t)) == 0,
          "result %d errno %d", result, errno);
    /* 33 is the first bit count over the limit; the 32 bits tried next are the largest transfer
       and must pass. */
    t = transfer(33, NERIN_SWD_MODE_WRITE, 0);
    refused("swd transfer of 33 bits", fd, NERIN_SWD_IOC_TRANSFER, &t, EINVAL);
    t = transfer(32, NERIN_SWD_MODE_WRITE, 0xA5C3F00F);
    result = ioctl(fd, NERIN_SWD_IOC_TRANSFER, &t);
    check("swd transfer of 32 bits", result == 0, "errno %d", errno);
    result = ioctl(fd, NERIN_SWD_IOC_TURNAROUND, &turn);
    check("swd turnaround releases the line", result == 0, "errno %d", errno);
    /* The same structure is sent again with only the direction changed, so the line is released
       first and taken back after. */
    turn.direction = NERIN_SWD_TAKE_LINE;
    result = ioctl(fd, NERIN_SWD_IOC_TURNAROUND, &turn);
    check("swd turnaround takes the line back", result == 0, "errno %d", errno);

    /* The open file holds a reference on the module, so this must come before the close. The
       unload in swd_checks succeeds only once the file is closed. */
    check("swd module stays while its node is open", unload_module(SWD_MODULE_NAME) == -EWOULDBLOCK, "errno %d", errno);
    close(fd);
}

/* The node exists and opens here, but each request must end in ENODEV, even those that
   with_backend sees refused with ENOTTY or EINVAL. */
static void without_backend(void)
{
    struct nerin_swd_transfer t = transfer(0, NERIN_SWD_MODE_READ_FIRST, 0);
    struct nerin_swd_turnaround turn = {1, NERIN_SWD_TAKE_LINE};
    int fd;

    node_for_owner_only();
    check("swd claims no GPIO block without a back-end", !file_contains("/proc/iomem", "AMD GPIO"), "in /proc/iomem");
    fd = open(SWD_NODE, O_RDWR | O_CLOEXEC);
    check("swd node opens", fd >= 0, "errno %d", errno);
    if (fd < 0)
        return;
    refused("swd transfer without a back-end", fd, NERIN_SWD_IOC_TRANSFER, &t, ENODEV);
    refused("swd turnaround without a back-end", fd, NERIN_SWD_IOC_TURNAROUND, &turn, ENODEV);
    refused("swd other type letter without a back-end", fd, _IOWR('x', 0xD0, struct nerin_swd_transfer), &t, ENODEV);
    refused("swd unknown request without a back-end", fd, _IOWR(NERIN_SWD_IOC_MAGIC, 0xD2, struct nerin_swd_transfer),
            &t, ENODEV);
    /* With a back-end 33 bits give EINVAL; ENODEV here shows that the missing back-end is found
       before the count is judged. */
    t.bit_count = 33;
    refused("swd transfer of 33 bits without a back-end", fd, NERIN_SWD_IOC_TRANSFER, &t, ENODEV);
    /* Five requests have been refused by now, yet the log must hold exactly one record of it, so
       this check has to follow them all. */
    check("swd refusal logged once", kernel_log_find("requests refused", NULL, 0) == 1, "%d records",
          kernel_log_find("requests refused", NULL, 0));
    close(fd);
}

/* The module itself loads on this boot and the platform device is registered; only the probe
   fails. The checks look for what a failed probe could leave behind: a node, a bound driver or
   claimed memory and ports. */
static void without_chipset(void)
{
    check("swd probe fails without a chipset", !exists(SWD_NODE), "node present");
    check("swd device stays without a driver", !exists(SWD_DEVICE_DIR "/driver"), "bound");
    check("swd claims no chipset block",
          !file_contains("/proc/iomem", "AMD GPIO") && !file_contains("/proc/iomem", "AMD IOMUX"), "in /proc/iomem");
    check("swd releases the chipset ports", !file_contains("/proc/ioports", "nerin-swd"), "in /proc/ioports");
    /* Counted before the second load, whose probe may log the message again. */
    check("swd names the missing chipset", kernel_log_find("nerin-swd no chipset GPIO block", NULL, 0) == 1,
          "no message");
}

/* Needs the node's files closed, or the module is still in use. The name tells the first unload
   from the second; the checks after it carry the same names both times. Without a chipset there
   was no node, so the wait ends at once. */
static void unload(const char *name)
{
    check(name, unload_module(SWD_MODULE_NAME) == 0, "errno %d", errno);
    check("swd node goes with the module", wait_for(SWD_NODE, 0), "node present");
    check("swd GPIO block released", !file_contains("/proc/iomem", "AMD GPIO"), "in /proc/iomem");
    check("swd driver unregisters", !exists(SWD_DRIVER_DIR), "driver present");
}

void swd_checks(const char *backend)
{
    if (!backend) {
        check("swd boot names its back-end", 0, "no NERIN_SWD_BACKEND");
        /* A missing name has already been counted as a failure; the pointer is replaced because
           strcmp must not be given NULL. The unloading and the second load are still carried out. */
        backend = "";
    }
    if (strcmp(backend, "steppe-eagle") == 0) {
        with_backend();
    } else if (strcmp(backend, "none") == 0) {
        without_backend();
    } else if (strcmp(backend, "kabini") == 0) {
        without_chipset();
    } else {
        check("swd boot names a known back-end", 0, "\"%s\"", backend);
    }
    unload("swd module unloads");

    /* A second load finds the class, the device number and the block of
     * the first one released. */
    check("swd module loads again", load_module(SWD_MODULE_FILE) == 0, "errno %d", errno);
    /* Both sides are 0 or 1: for "kabini" the node must be absent again, for any other name it
       must be present. */
    check("swd node comes back", exists(SWD_NODE) == (strcmp(backend, "kabini") != 0), "node %s",
          exists(SWD_NODE) ? "present" : "missing");
    unload("swd module unloads again");
}
