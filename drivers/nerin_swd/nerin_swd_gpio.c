// SPDX-License-Identifier: GPL-2.0
/*
 * The chipset's GPIO registers: configuration values and pin functions of the
 * byte registers (Kabini) and the 32-bit registers (Steppe Eagle, Banded
 * Kestrel), and the set-up of a fixed block of 32-bit registers.
 */

#include "nerin_swd.h"

/* Byte registers. */
#define GPIO8_KEEP 0x8F /* bits that configuration leaves alone */
#define GPIO8_OUTPUT 0x0A
#define GPIO8_INPUT 0x2A
#define GPIO8_HIGH 0x4A
#define GPIO8_LOW 0x0A
#define GPIO8_SENSE BIT(7)
#define GPIO8_UNAVAILABLE BIT(0)

/* 32-bit registers. */
#define GPIO32_SENSE BIT(16)
#define GPIO32_LEVEL BIT(22)
#define GPIO32_OUTPUT_ENABLE BIT(23)
#define GPIO32_OUTPUT_CLEAR 0xFF8FFFFFu /* bits 20 to 22 */
#define GPIO32_INPUT_CLEAR 0xFF4FFFFFu /* bits 20, 21 and 23 */

// Bits 4 to 6 are cleared before the new value is ORed in, so an earlier level or input setting
// cannot survive: 0x74 is masked to 0x04 and becomes 0x0E.
u8 nerinswd_gpio8_output(u8 value)
{
	return (value & GPIO8_KEEP) | GPIO8_OUTPUT;
}

u8 nerinswd_gpio8_input(u8 value)
{
	return (value & GPIO8_KEEP) | GPIO8_INPUT;
}

bool nerinswd_gpio8_available(u8 value)
{
	return !(value & GPIO8_UNAVAILABLE);
}

// Clears the level bit along with bits 20 and 21, so the pin drives low once enabled: 0x12345678
// becomes 0x12845678.
u32 nerinswd_gpio32_output(u32 value)
{
	return (value & GPIO32_OUTPUT_CLEAR) | GPIO32_OUTPUT_ENABLE;
}

// Bit 22, the output level, passes through unchanged: 0x87644321 becomes 0x87444321.
u32 nerinswd_gpio32_input(u32 value)
{
	return value & GPIO32_INPUT_CLEAR;
}

// Layout offsets count bytes, for 32-bit registers too, hence the cast before the addition. pin
// indexes the table directly and must be below NERINSWD_PIN_COUNT.
static u8 __iomem *pin_register(const struct nerinswd_pins *pins,
				unsigned int pin)
{
	return (u8 __iomem *)pins->gpio + pins->layout->pin[pin];
}

static int gpio8_read(const struct nerinswd_pins *pins, unsigned int pin)
{
	return (ioread8(pin_register(pins, pin)) & GPIO8_SENSE) != 0;
}

// Stores a whole constant without reading first, so the bits that configuration kept are replaced:
// a register set up as 0x0E is given 0x4A or 0x0A.
static void gpio8_write(const struct nerinswd_pins *pins, unsigned int pin,
			int level)
{
	iowrite8(level ? GPIO8_HIGH : GPIO8_LOW, pin_register(pins, pin));
}

static int gpio32_read(const struct nerinswd_pins *pins, unsigned int pin)
{
	return (ioread32(pin_register(pins, pin)) & GPIO32_SENSE) != 0;
}

// Reads first because the register also holds the output enable and other settings, which must
// survive a level change. Writes to one register must not overlap, or one would undo the other.
static void gpio32_write(const struct nerinswd_pins *pins, unsigned int pin,
			 int level)
{
	u8 __iomem *reg = pin_register(pins, pin);
	u32 value = ioread32(reg);

	if (level)
		value |= GPIO32_LEVEL;
	else
		value &= ~GPIO32_LEVEL;
	iowrite32(value, reg);
}

// Keeps both pointers and touches no register: the caller maps and configures the block, and the
// layout must outlive pins.
void nerinswd_use_gpio8(struct nerinswd_pins *pins, void __iomem *gpio,
			const struct nerinswd_layout *layout)
{
	pins->gpio = gpio;
	pins->layout = layout;
	pins->read = gpio8_read;
	pins->write = gpio8_write;
}

void nerinswd_use_gpio32(struct nerinswd_pins *pins, void __iomem *gpio,
			 const struct nerinswd_layout *layout)
{
	pins->gpio = gpio;
	pins->layout = layout;
	pins->read = gpio32_read;
	pins->write = gpio32_write;
}

void nerinswd_config_order(const struct nerinswd_layout *layout,
			   u16 order[NERINSWD_CONFIG_PINS])
{
	order[0] = layout->pin[NERINSWD_PIN_CLOCK];
	order[1] = layout->pin[NERINSWD_PIN_DATA_OUT];
	order[2] = layout->pin[NERINSWD_PIN_DIRECTION];
	order[3] = layout->extra_output;
	order[4] = layout->pin[NERINSWD_PIN_DATA_IN];
	order[5] = layout->pin[NERINSWD_PIN_DATA_IN2];
	order[6] = layout->extra_inputs[0];
	order[7] = layout->extra_inputs[1];
}

// On failure nothing stays claimed, so callers need no clean-up for this block; *mapping is usable
// only when 0 is returned.
int nerinswd_claim_block(u32 phys, u32 length, const char *name,
			 const char *what, void __iomem **mapping)
{
	if (!request_mem_region_exclusive(phys, length, name)) {
		nerinswd_log("nerin-swd mmio address 0x%04x already in use\n",
			     phys);
		return -EBUSY;
	}
	*mapping = ioremap(phys, length);
	if (!*mapping) {
		nerinswd_log("nerin-swd failed to get %s address\n", what);
		release_mem_region(phys, length);
		return -ENOMEM;
	}
	return 0;
}

void nerinswd_release_block(void __iomem *mapping, u32 phys, u32 length)
{
	iounmap(mapping);
	release_mem_region(phys, length);
}

int nerinswd_fixed_block_setup(struct nerinswd_device *swd, u32 phys,
			       u32 length, const struct nerinswd_layout *layout)
{
	u16 order[NERINSWD_CONFIG_PINS];
	void __iomem *gpio;
	unsigned int i;
	int result;

	result = nerinswd_claim_block(phys, length, "AMD GPIO", "gpiobase",
				      &gpio);
	if (result)
		return result;
	// The claim is the last step that can fail, so nothing below needs undoing.
	nerinswd_config_order(layout, order);
	for (i = 0; i < NERINSWD_CONFIG_PINS; i++) {
		u8 __iomem *reg = (u8 __iomem *)gpio + order[i];
		u32 value = ioread32(reg);

		if (i < NERINSWD_CONFIG_OUTPUTS)
			iowrite32(nerinswd_gpio32_output(value), reg);
		else
			iowrite32(nerinswd_gpio32_input(value), reg);
	}
	swd->gpio_phys = phys;
	nerinswd_use_gpio32(&swd->pins, gpio, layout);
	return 0;
}

// length must be the one given to set-up, which records the physical address but not the length.
void nerinswd_fixed_block_release(struct nerinswd_device *swd, u32 length)
{
	nerinswd_release_block(swd->pins.gpio, swd->gpio_phys, length);
}
