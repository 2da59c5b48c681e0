#pragma once
/*
 * The pin side of the serial-wire debug driver: five logical pins, the pair
 * of pin functions that drive them over one GPIO block, the bit transfer and
 * turnaround on top, the register values of the two register widths and the
 * back-ends of the three processors. Free of the device record, so that the
 * tests reach all of it.
 */

#include "nerin_swd_kernel.h"
#include "uapi/nerin_swd.h"

/* Logical pins of the requests. */
#define NERINSWD_PIN_CLOCK 0 /* output */
#define NERINSWD_PIN_DATA_OUT 1 /* output */
#define NERINSWD_PIN_DIRECTION 2 /* output, 1 while the host drives data */
#define NERINSWD_PIN_DATA_IN 3 /* input, sampled in mode 1 */
#define NERINSWD_PIN_DATA_IN2 4 /* input, sampled in mode 2 */
#define NERINSWD_PIN_COUNT 5

/* Where a back-end's pins sit: register offsets in bytes from the block. */
struct nerinswd_layout {
	u16 pin[NERINSWD_PIN_COUNT]; /* by logical pin */
	u16 extra_output; /* configured as an output, never driven */
	u16 extra_inputs[2]; /* configured as inputs, never read */
};

/*
 * A pair of pin functions over one GPIO block: everything the bit transfers
 * drive. Levels are 0 or 1. Each operation is one register access (a read,
 * modify and write for 32-bit registers), without delays.
 */
struct nerinswd_pins {
	void __iomem *gpio;
	const struct nerinswd_layout *layout;
	int (*read)(const struct nerinswd_pins *pins, unsigned int pin);
	void (*write)(const struct nerinswd_pins *pins, unsigned int pin,
		      int level);
};

/*
 * Clocks transfer->bit_count bits out of transfer->data, least significant
 * first, and in modes 1 and 2 replaces each with the level sampled on the
 * first or second input before the clock rises. More than NERIN_SWD_MAX_BITS
 * touches no pin and returns -EINVAL.
 */
int nerinswd_transfer(const struct nerinswd_pins *pins,
		      struct nerin_swd_transfer *transfer);
/* Hands the data line over: see struct nerin_swd_turnaround. */
void nerinswd_turnaround(const struct nerinswd_pins *pins,
			 const struct nerin_swd_turnaround *turnaround);

/*
 * Register values. Byte registers (Kabini): bit 7 reads the pin, 0x4A drives
 * it high and 0x0A low; bit 0 set marks a pin that is not available. 32-bit
 * registers: bit 16 reads the pin, bit 22 is the output level, bit 23 the
 * output enable.
 */
u8 nerinswd_gpio8_output(u8 value);
u8 nerinswd_gpio8_input(u8 value);
bool nerinswd_gpio8_available(u8 value);
u32 nerinswd_gpio32_output(u32 value);
u32 nerinswd_gpio32_input(u32 value);

/* Installs the pin functions of one register width over a mapped block. */
void nerinswd_use_gpio8(struct nerinswd_pins *pins, void __iomem *gpio,
			const struct nerinswd_layout *layout);
void nerinswd_use_gpio32(struct nerinswd_pins *pins, void __iomem *gpio,
			 const struct nerinswd_layout *layout);

/* The order in which set-up configures the pins: the outputs (pins 0 to 2,
 * then the extra output), then the inputs (pins 3 and 4, then the extra
 * inputs). */
#define NERINSWD_CONFIG_OUTPUTS 4
#define NERINSWD_CONFIG_PINS 8
void nerinswd_config_order(const struct nerinswd_layout *layout,
			   u16 order[NERINSWD_CONFIG_PINS]);

struct nerinswd_device;

/*
 * A processor's pin block. setup claims and maps the block, configures the
 * pins and installs the pin functions; on failure it leaves nothing claimed
 * and returns a negative error number. release undoes a successful setup.
 */
struct nerinswd_backend {
	const char *name;
	u8 family;
	u8 model;
	int (*setup)(struct nerinswd_device *swd);
	void (*release)(struct nerinswd_device *swd);
};

extern const struct nerinswd_backend nerinswd_kabini;
extern const struct nerinswd_backend nerinswd_steppe_eagle;
extern const struct nerinswd_backend nerinswd_banded_kestrel;

/* The back-end of an AMD processor of this family and model; NULL for every
 * other processor. */
const struct nerinswd_backend *nerinswd_backend_for(u8 vendor, u8 family,
						    u8 model);

/* The Kabini chipset's GPIO and IOMUX base from its power-management
 * registers 0x24 to 0x27, lowest first: the 32-bit value with its low 13 bits
 * cleared. */
#define NERINSWD_KABINI_BASE_MASK 0xFFFFE000u
u32 nerinswd_kabini_base(const u8 bytes[4]);
