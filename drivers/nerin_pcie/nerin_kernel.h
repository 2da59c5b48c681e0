#pragma once
/*
 * The kernel services that the driver uses, in one place. Under kbuild these are the kernel's own
 * headers; the user-space test build of the same sources gets a stand-in with the same names
 * (tests/kernel_compat.h), so that the driver's logic runs against a simulated board.
 */

#ifdef __KERNEL__
#include <asm/byteorder.h>
#include <asm/processor.h>
#include <linux/cdev.h>
#include <linux/debugfs.h>
#include <linux/delay.h>
#include <linux/device.h>
#include <linux/dma-mapping.h>
#include <linux/etherdevice.h>
#include <linux/fs.h>
#include <linux/interrupt.h>
#include <linux/io.h>
#include <linux/jiffies.h>
#include <linux/kernel.h>
#include <linux/list.h>
#include <linux/mm.h>
#include <linux/module.h>
#include <linux/mutex.h>
#include <linux/netdevice.h>
#include <linux/pci.h>
#include <linux/poll.h>
#include <linux/rwsem.h>
#include <linux/sched.h>
#include <linux/sched/mm.h>
#include <linux/sched/signal.h>
#include <linux/skbuff.h>
#include <linux/slab.h>
#include <linux/uaccess.h>
#include <linux/version.h>
#include <linux/wait.h>
#include <linux/workqueue.h>

/* Descriptors and registers are little-endian words; the board only sits in x86 hosts. */
#ifdef __BIG_ENDIAN
#error "nerin_pcie supports little-endian hosts only"
#endif
#else
#include "kernel_compat.h"
#endif

/* Every message of the driver goes to the kernel log at the default level. */
#define nerin_log(fmt, ...) printk(KERN_DEFAULT fmt, ##__VA_ARGS__)
