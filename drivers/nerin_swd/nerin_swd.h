#pragma once
/*
 * The serial-wire debug driver: it bit-bangs the debug port of the unit's
 * microcontrollers through general-purpose I/O pins of the host's AMD
 * chipset, and offers the bit transfers through one character device.
 *
 * Locking: one mutex (lock) serialises the requests, so that the pin
 * sequences of two callers never interleave. Nothing that copies from or to
 * user memory runs under it. Probe and remove run alone: the driver offers
 * no sysfs bind or unbind, and the module cannot go while a file of its node
 * is open, so no file outlives the record.
 */

#include "nerin_swd_pins.h"

#define NERINSWD_NAME "nerin-swd"
#define NERINSWD_DRIVER_NAME "NERIN SWD"
#define NERINSWD_VERSION "0.1"

/* The one device record, zeroed at allocation. */
struct nerinswd_device {
	struct platform_device *pdev;
	struct cdev cdev;
	struct device *node;
	struct class *class;
	dev_t devt;
	const struct nerinswd_backend *backend; /* NULL: no back-end */
	void __iomem *iomux; /* IOMUX block (Kabini only) */
	u32 gpio_phys;
	u32 iomux_phys;
	struct nerinswd_pins pins; /* functions NULL without a back-end */
	struct mutex lock; /* serialises requests */
	bool refusal_logged; /* the no-back-end refusal was logged */
};

/*
 * Claims a block of chipset registers exclusively under name and maps it. A
 * claimed range logs "mmio address ... already in use", a failed mapping
 * "failed to get <what> address"; either leaves nothing claimed.
 */
int nerinswd_claim_block(u32 phys, u32 length, const char *name,
			 const char *what, void __iomem **mapping);
void nerinswd_release_block(void __iomem *mapping, u32 phys, u32 length);

/*
 * Set-up and release of a fixed block of 32-bit registers at phys: claimed
 * exclusively as "AMD GPIO", mapped, pins configured in the order of
 * nerinswd_config_order, 32-bit pin functions installed.
 */
int nerinswd_fixed_block_setup(struct nerinswd_device *swd, u32 phys,
			       u32 length,
			       const struct nerinswd_layout *layout);
void nerinswd_fixed_block_release(struct nerinswd_device *swd, u32 length);
