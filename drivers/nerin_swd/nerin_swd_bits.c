// SPDX-License-Identifier: GPL-2.0
/* Bit transfers and turnarounds over a pair of pin functions. */

#include "nerin_swd_pins.h"

static void clock_cycle(const struct nerinswd_pins *pins)
{
	pins->write(pins, NERINSWD_PIN_CLOCK, 0);
	pins->write(pins, NERINSWD_PIN_CLOCK, 1);
}

int nerinswd_transfer(const struct nerinswd_pins *pins,
		      struct nerin_swd_transfer *transfer)
{
	unsigned int i;

	if (transfer->bit_count > NERIN_SWD_MAX_BITS) {
		nerinswd_log("nerin-swd do_spi %d bits is too many, max %d\n",
			     transfer->bit_count, NERIN_SWD_MAX_BITS);
		return -EINVAL;
	}
	for (i = 0; i < transfer->bit_count; i++) {
		u8 *byte = &transfer->data[i / 8];
		u8 mask = 1u << (i % 8);
		int level = (*byte & mask) != 0;

		pins->write(pins, NERINSWD_PIN_CLOCK, 0);
		pins->write(pins, NERINSWD_PIN_DATA_OUT, level);
		if (transfer->mode == NERIN_SWD_MODE_READ_FIRST)
			level = pins->read(pins, NERINSWD_PIN_DATA_IN);
		else if (transfer->mode == NERIN_SWD_MODE_READ_SECOND)
			level = pins->read(pins, NERINSWD_PIN_DATA_IN2);
		if (level)
			*byte |= mask;
		else
			*byte &= ~mask;
		pins->write(pins, NERINSWD_PIN_CLOCK, 1);
	}
	return 0;
}

void nerinswd_turnaround(const struct nerinswd_pins *pins,
			 const struct nerin_swd_turnaround *turnaround)
{
	unsigned int i;

	if (turnaround->direction == NERIN_SWD_RELEASE_LINE)
		pins->write(pins, NERINSWD_PIN_DIRECTION, 0);
	for (i = 0; i < turnaround->clock_count; i++)
		clock_cycle(pins);
	if (turnaround->direction != NERIN_SWD_RELEASE_LINE)
		pins->write(pins, NERINSWD_PIN_DIRECTION, 1);
}
