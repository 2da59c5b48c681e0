// SPDX-License-Identifier: GPL-2.0
/*
 * Kabini (AMD family 16h, model 00h): byte GPIO registers and their IOMUX
 * block, both found from the chipset's power-management registers.
 */

#include "nerin_swd.h"

/* The power-management index and data ports, which the chipset's watchdog
 * and SMBus drivers share: each index and data pair runs under the muxed
 * region. */
#define KABINI_PM_INDEX 0xCD6
#define KABINI_PM_PORTS 2
#define KABINI_PM_DATA 0xCD7
#define KABINI_PM_BASE 0x24 /* four registers, lowest byte first */

#define KABINI_GPIO_OFFSET 0x100
#define KABINI_IOMUX_OFFSET 0xD00
#define KABINI_BLOCK_LENGTH 256
#define KABINI_IOMUX_GPIO 0x03 /* function 3 selects the GPIO */

// The same offsets index the GPIO block and the IOMUX block, one byte register per pin in each.
static const struct nerinswd_layout kabini_layout = {
	.pin = { 0x49, 0x4A, 0x4C, 0x4D, 0x4E },
	.extra_output = 0x4B,
	.extra_inputs = { 0x4F, 0x50 },
};

// The cast keeps a top byte of 0x80 or more from being shifted into int's sign bit. Bytes 0x01,
// 0x10, 0xD8, 0xFE make 0xFED81001, masked to 0xFED80000.
u32 nerinswd_kabini_base(const u8 bytes[4])
{
	u32 value = bytes[0] | bytes[1] << 8 | bytes[2] << 16 |
		    (u32)bytes[3] << 24;

	return value & NERINSWD_KABINI_BASE_MASK;
}

// Takes and releases the ports for each byte, so other drivers get a turn in between. The index
// write and its data read stay inside one claim, or another driver could move the index between
// them. On failure bytes may be partly filled.
static int read_pm_bytes(u8 bytes[4])
{
	unsigned int i;

	for (i = 0; i < 4; i++) {
		if (!request_muxed_region(KABINI_PM_INDEX, KABINI_PM_PORTS,
					  NERINSWD_NAME)) {
			nerinswd_log(
				"nerin-swd ports 0x%x and 0x%x are in use\n",
				KABINI_PM_INDEX, KABINI_PM_DATA);
			return -EBUSY;
		}
		outb(KABINI_PM_BASE + i, KABINI_PM_INDEX);
		bytes[i] = inb(KABINI_PM_DATA);
		release_region(KABINI_PM_INDEX, KABINI_PM_PORTS);
	}
	return 0;
}

// Stops at the first unavailable pin; pins configured before it keep their new values, and the
// caller gives the blocks back.
static int configure_pins(u8 __iomem *gpio, u8 __iomem *iomux)
{
	u16 order[NERINSWD_CONFIG_PINS];
	unsigned int i;

	nerinswd_config_order(&kabini_layout, order);
	for (i = 0; i < NERINSWD_CONFIG_PINS; i++) {
		u8 value = ioread8(gpio + order[i]);

		if (!nerinswd_gpio8_available(value)) {
			nerinswd_log("nerin-swd GPIO pin %u not available\n",
				     order[i]);
			return -EBUSY;
		}
		if (i < NERINSWD_CONFIG_OUTPUTS)
			iowrite8(nerinswd_gpio8_output(value), gpio + order[i]);
		else
			iowrite8(nerinswd_gpio8_input(value), gpio + order[i]);
		// Switched after the GPIO register is written, so the pin is already set up when the GPIO
		// takes it over. The OR keeps the other bits: 0xF0 becomes 0xF3.
		iowrite8(ioread8(iomux + order[i]) | KABINI_IOMUX_GPIO,
			 iomux + order[i]);
	}
	return 0;
}

static int kabini_setup(struct nerinswd_device *swd)
{
	void __iomem *gpio;
	void __iomem *iomux;
	u8 bytes[4];
	u32 base;
	int result;

	result = read_pm_bytes(bytes);
	if (result)
		return result;
	// Four 0xFF bytes come out as the mask itself, which is why the test below compares with it.
	base = nerinswd_kabini_base(bytes);
	/* Ports that nothing answers read all ones. */
	if (base == 0 || base == NERINSWD_KABINI_BASE_MASK) {
		nerinswd_log("nerin-swd no chipset GPIO block (base 0x%08x)\n",
			     base);
		return -ENODEV;
	}
	result = nerinswd_claim_block(base + KABINI_GPIO_OFFSET,
				      KABINI_BLOCK_LENGTH, "AMD GPIO",
				      "gpiobase", &gpio);
	if (result)
		return result;
	result = nerinswd_claim_block(base + KABINI_IOMUX_OFFSET,
				      KABINI_BLOCK_LENGTH, "AMD IOMUX",
				      "iomuxbase", &iomux);
	if (result)
		goto release_gpio;
	result = configure_pins(gpio, iomux);
	if (result) {
		nerinswd_log("nerin-swd failed to configure pins as gpio\n");
		goto release_iomux;
	}
	// swd is filled in once nothing can fail any more, so a failed set-up leaves these fields
	// untouched.
	swd->gpio_phys = base + KABINI_GPIO_OFFSET;
	swd->iomux_phys = base + KABINI_IOMUX_OFFSET;
	swd->iomux = iomux;
	nerinswd_use_gpio8(&swd->pins, gpio, &kabini_layout);
	return 0;

// Undoes the claims in reverse; this label falls through to the next, so the GPIO block goes too.
release_iomux:
	nerinswd_release_block(iomux, base + KABINI_IOMUX_OFFSET,
			       KABINI_BLOCK_LENGTH);
release_gpio:
	nerinswd_release_block(gpio, base + KABINI_GPIO_OFFSET,
			       KABINI_BLOCK_LENGTH);
	return result;
}

static void kabini_release(struct nerinswd_device *swd)
{
	nerinswd_release_block(swd->iomux, swd->iomux_phys,
			       KABINI_BLOCK_LENGTH);
	nerinswd_release_block(swd->pins.gpio, swd->gpio_phys,
			       KABINI_BLOCK_LENGTH);
}

const struct nerinswd_backend nerinswd_kabini = {
	.name = "Kabini",
	.family = 0x16,
	.model = 0x00,
	.setup = kabini_setup,
	.release = kabini_release,
};
