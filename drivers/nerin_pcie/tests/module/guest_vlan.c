/*
 * Replays prepared "ip link" command lines as ioctls on a dummy device named nerin0 and checks the
 * outcome in /proc and /sys. vlan_checks loads the modules, prepares nerin0 and then handles the
 * command file line by line over one socket. An add line creates and renames an interface; the
 * address line after it sets its address, brings it up and compares it with the id remembered from
 * the add line. Failures in the loop are gathered into a single check at the end.
 */
#include "guest_vlan.h"

#include "guest_checks.h"

#include <errno.h>
#include <linux/if_vlan.h>
#include <linux/sockios.h>
#include <net/if.h>
#include <stdio.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#define COMMANDS "/vlan_commands"

/* The order matters, since finit_module does not load dependencies: stp needs llc, garp needs stp,
   and 8021q needs garp and mrp. */
static const char *const vlan_modules[] = {"/llc.ko", "/stp.ko", "/garp.ko", "/mrp.ko", "/8021q.ko"};

static int set_flags_up(int sock, const char *name)
{
    struct ifreq ifr;

    memset(&ifr, 0, sizeof(ifr));
    snprintf(ifr.ifr_name, IFNAMSIZ, "%s", name);
    /* The flags are read first, so that setting IFF_UP leaves the others as they were. */
    if (ioctl(sock, SIOCGIFFLAGS, &ifr) != 0)
        return -errno;
    ifr.ifr_flags |= IFF_UP;
    return ioctl(sock, SIOCSIFFLAGS, &ifr) == 0 ? 0 : -errno;
}

static int rename_link(int sock, const char *from, const char *to)
{
    struct ifreq ifr;

    memset(&ifr, 0, sizeof(ifr));
    snprintf(ifr.ifr_name, IFNAMSIZ, "%s", from);
    snprintf(ifr.ifr_newname, IFNAMSIZ, "%s", to);
    return ioctl(sock, SIOCSIFNAME, &ifr) == 0 ? 0 : -errno;
}

/* "ip link add link nerin0 <name> type vlan id <id>" */
static int add_vlan(int sock, const char *name, unsigned int id)
{
    struct vlan_ioctl_args args;
    char made[IFNAMSIZ];

    memset(&args, 0, sizeof(args));
    args.cmd = ADD_VLAN_CMD;
    snprintf(args.device1, sizeof(args.device1), "nerin0");
    args.u.VID = (int)id;
    if (ioctl(sock, SIOCSIFVLAN, &args) != 0)
        return -errno;
    /* The kernel names a new VLAN device after its parent and id by default, so id 5 on nerin0
       appears as "nerin0.5" and is then renamed. */
    snprintf(made, sizeof(made), "nerin0.%u", id);
    return rename_link(sock, made, name);
}

/* "ip link set add <mac> <name> up" */
static int set_address_up(int sock, const char *name, const char *mac)
{
    unsigned int bytes[6];
    struct ifreq ifr;
    int i;

    /* All six hexadecimal parts must be there; otherwise nothing is changed on the interface. */
    if (sscanf(mac, "%x:%x:%x:%x:%x:%x", &bytes[0], &bytes[1], &bytes[2], &bytes[3], &bytes[4], &bytes[5]) != 6)
        return -EINVAL;
    memset(&ifr, 0, sizeof(ifr));
    snprintf(ifr.ifr_name, IFNAMSIZ, "%s", name);
    ifr.ifr_hwaddr.sa_family = 1; /* ARPHRD_ETHER */
    for (i = 0; i < 6; i++)
        ifr.ifr_hwaddr.sa_data[i] = (char)bytes[i];
    if (ioctl(sock, SIOCSIFHWADDR, &ifr) != 0)
        return -errno;
    return set_flags_up(sock, name);
}

/* The interface as the kernel shows it: its VLAN id and its address. */
static int shown(const char *name, unsigned int id, const char *mac)
{
    char path[128];
    char text[64];

    snprintf(path, sizeof(path), "/proc/net/vlan/%s", name);
    /* The tab closes the number, so that id 10 is not found in a line with "VID: 100". */
    snprintf(text, sizeof(text), "VID: %u\t", id);
    if (!file_contains(path, text))
        return 0;
    snprintf(path, sizeof(path), "/sys/class/net/%s/address", name);
    /* The comparison is case-sensitive and sysfs prints lower-case digits, so the command lines
       must write the address in lower case. */
    return file_contains(path, mac);
}

void vlan_checks(void)
{
    char line[256], name[IFNAMSIZ], mac[32], group[16] = "";
    char first_failure[256] = "";
    unsigned int id = 0, created = 0, addressed = 0;
    size_t i;
    int sock, result;
    FILE *commands;

    for (i = 0; i < sizeof(vlan_modules) / sizeof(vlan_modules[0]); i++) {
        result = load_module(vlan_modules[i]);
        check("vlan module loads", result == 0, "%s errno %d", vlan_modules[i], -result);
    }
    result = load_module("/dummy.ko");
    check("dummy device for nerin0", result == 0, "errno %d", -result);
    sock = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    result = rename_link(sock, "dummy0", "nerin0");
    check("nerin0 stands in", result == 0 && set_flags_up(sock, "nerin0") == 0, "errno %d", -result);

    commands = fopen(COMMANDS, "r");
    check("vlan command lines", commands != NULL, "errno %d", errno);
    while (commands && fgets(line, sizeof(line), commands)) {
        /* The type is kept only to name the product type in a failure message. */
        if (sscanf(line, "type %15s", group) == 1)
            continue;
        /* id stays set for the address line that follows, which does not carry it; each address
           line must therefore come after its own add line. */
        if (sscanf(line, "ip link add link nerin0 %15s type vlan id %u", name, &id) == 2) {
            result = add_vlan(sock, name, id);
            if (result == 0)
                created++;
            else if (!first_failure[0])
                snprintf(first_failure, sizeof(first_failure), "type %s: add %s id %u: errno %d", group, name, id,
                         -result);
        } else if (sscanf(line, "ip link set add %31s %15s up", mac, name) == 2) {
            result = set_address_up(sock, name, mac);
            /* An address that was set but is not shown as expected also counts as a failure,
               reported with errno 0. Only the first failure is kept. */
            if (result == 0 && shown(name, id, mac))
                addressed++;
            else if (!first_failure[0])
                snprintf(first_failure, sizeof(first_failure), "type %s: %s %s: errno %d", group, name, mac, -result);
        }
    }
    if (commands)
        fclose(commands);
    close(sock);
    /* created > 0 keeps a missing or empty command file from passing, and equal counts catch an
       interface whose address line never came. */
    check("vlan interfaces created with their ids, addresses and up",
          !first_failure[0] && created > 0 && addressed == created, "%s (%u created, %u addressed)", first_failure,
          created, addressed);
    printf("NERIN-VLANS created=%u\n", created);
}
