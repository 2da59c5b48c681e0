// SPDX-License-Identifier: GPL-2.0
/* Banded Kestrel (AMD family 17h, model 18h): a fixed block of 32-bit GPIO
 * registers. */

#include "nerin_swd.h"

#define BANDED_KESTREL_GPIO 0xFED81500u
#define BANDED_KESTREL_GPIO_LENGTH 510

static const struct nerinswd_layout banded_kestrel_layout = {
	.pin = { 0x24, 0x1C, 0x20, 0x150, 0x154 },
	.extra_output = 0x14,
	.extra_inputs = { 0xA0, 0x7C },
};

static int banded_kestrel_setup(struct nerinswd_device *swd)
{
	return nerinswd_fixed_block_setup(swd, BANDED_KESTREL_GPIO,
					  BANDED_KESTREL_GPIO_LENGTH,
					  &banded_kestrel_layout);
}

static void banded_kestrel_release(struct nerinswd_device *swd)
{
	nerinswd_fixed_block_release(swd, BANDED_KESTREL_GPIO_LENGTH);
}

const struct nerinswd_backend nerinswd_banded_kestrel = {
	.name = "Banded Kestrel",
	.family = 0x17,
	.model = 0x18,
	.setup = banded_kestrel_setup,
	.release = banded_kestrel_release,
};
