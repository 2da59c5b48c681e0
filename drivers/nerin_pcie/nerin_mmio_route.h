#pragma once
/*
 * MMIO routing on AMD family 16h processors: the processor only forwards physical address ranges
 * that a base/limit pair of its address map names, so the board's bridge window gets a pair.
 */

#include "nerin_kernel.h"

#define NERIN_MMIO_PAIRS 12
#define NERIN_MMIO_DEVFN PCI_DEVFN(0x18, 1)
#define NERIN_MMIO_FIRST_BASE \
	0x80 /* pair i: base at 0x80 + 8 i, limit 4 above */
#define NERIN_MMIO_READ_WRITE_ENABLE 0x3u

struct nerin_mmio_plan {
	int pair; /* index of the pair to program */
	u32 base; /* value of its base register */
	u32 limit; /* value of its limit register, written first */
};

/* True for the processors whose address map needs the route. */
bool nerin_mmio_route_needed(u8 vendor, u8 family, u8 model);

/* Chooses how to route [start, end] given the current pairs: 1 when an enabled pair already
 * covers the window (nothing to write, e.g. after the module was loaded before), 0 with plan
 * filled for the first pair whose registers both read 0, -ENOSPC when there is none. */
int nerin_mmio_route_plan(const u32 base[NERIN_MMIO_PAIRS],
			  const u32 limit[NERIN_MMIO_PAIRS], u64 start, u64 end,
			  struct nerin_mmio_plan *plan);

/* Routes the bridge window of the bus that pdev sits on: 0 or -1 (logged). */
int nerin_mmio_route(struct pci_dev *pdev);
