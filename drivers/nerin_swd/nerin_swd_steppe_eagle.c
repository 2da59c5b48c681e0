// SPDX-License-Identifier: GPL-2.0
/* Steppe Eagle (AMD family 16h, model 30h): a fixed block of 32-bit GPIO
 * registers. */

#include "nerin_swd.h"

#define STEPPE_EAGLE_GPIO 0xFED81600u
#define STEPPE_EAGLE_GPIO_LENGTH 255

static const struct nerinswd_layout steppe_eagle_layout = {
	.pin = { 0x7C, 0x80, 0x94, 0x84, 0x88 },
	.extra_output = 0x78,
	.extra_inputs = { 0x8C, 0x90 },
};

static int steppe_eagle_setup(struct nerinswd_device *swd)
{
	return nerinswd_fixed_block_setup(swd, STEPPE_EAGLE_GPIO,
					  STEPPE_EAGLE_GPIO_LENGTH,
					  &steppe_eagle_layout);
}

static void steppe_eagle_release(struct nerinswd_device *swd)
{
	nerinswd_fixed_block_release(swd, STEPPE_EAGLE_GPIO_LENGTH);
}

const struct nerinswd_backend nerinswd_steppe_eagle = {
	.name = "Steppe Eagle",
	.family = 0x16,
	.model = 0x30,
	.setup = steppe_eagle_setup,
	.release = steppe_eagle_release,
};
