#pragma once
/*
 * The kernel services that the serial-wire debug driver uses, in one place.
 * Under kbuild these are the kernel's own headers; the user-space test build
 * of the same sources gets the simulated kernel of the FPGA board driver's
 * tests (kernel_compat.h), so that the pin logic runs against a simulated
 * chipset.
 */

#ifdef __KERNEL__
#include <asm/processor.h>
#include <linux/cdev.h>
#include <linux/device.h>
#include <linux/fs.h>
#include <linux/io.h>
#include <linux/ioport.h>
#include <linux/kernel.h>
#include <linux/module.h>
#include <linux/mutex.h>
#include <linux/platform_device.h>
#include <linux/slab.h>
#include <linux/uaccess.h>
#include <linux/version.h>
#else
#include "kernel_compat.h"
#endif

/* Every message of the driver goes to the kernel log at the default level. */
#define nerinswd_log(fmt, ...) printk(KERN_DEFAULT fmt, ##__VA_ARGS__)
