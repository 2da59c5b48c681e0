// SPDX-License-Identifier: GPL-2.0
/* MMIO routing of the board's bridge window on AMD family 16h processors. */

#include "nerin_mmio_route.h"

/* Registers hold address bits 16 to 39 in their bits 8 to 31. */
#define ADDRESS_FIELD_MASK 0xFFFFFF0000ull

bool nerin_mmio_route_needed(u8 vendor, u8 family, u8 model)
{
	return vendor == X86_VENDOR_AMD && family == 0x16 &&
	       (model == 0x00 || model == 0x30);
}

int nerin_mmio_route_plan(const u32 base[NERIN_MMIO_PAIRS],
			  const u32 limit[NERIN_MMIO_PAIRS], u64 start, u64 end,
			  struct nerin_mmio_plan *plan)
{
	int free_pair = -1;
	int i;

	for (i = 0; i < NERIN_MMIO_PAIRS; i++) {
		u64 pair_start = ((u64)base[i] << 8) & ADDRESS_FIELD_MASK;
		u64 pair_end = (((u64)limit[i] << 8) & ADDRESS_FIELD_MASK) |
			       0xFFFF;

		if ((base[i] & NERIN_MMIO_READ_WRITE_ENABLE) ==
			    NERIN_MMIO_READ_WRITE_ENABLE &&
		    pair_start <= start && pair_end >= end)
			return 1;
		if (free_pair < 0 && base[i] == 0 && limit[i] == 0)
			free_pair = i;
	}
	if (free_pair < 0)
		return -ENOSPC;
	plan->pair = free_pair;
	plan->limit = (u32)((end >> 16) << 8);
	plan->base = (u32)((start >> 16) << 8) | NERIN_MMIO_READ_WRITE_ENABLE;
	return 0;
}

/* The last non-prefetchable memory window of the bus. Numbers below PCI_BRIDGE_RESOURCE_NUM may
 * be missing; after them the list ends at the first missing one. */
static void bridge_window(const struct pci_bus *bus, u64 *start, u64 *end)
{
	int n;

	for (n = 0;; n++) {
		struct resource *res = pci_bus_resource_n(bus, n);

		if (!res) {
			if (n < PCI_BRIDGE_RESOURCE_NUM)
				continue;
			return;
		}
		if ((res->flags & IORESOURCE_MEM) &&
		    !(res->flags & IORESOURCE_PREFETCH)) {
			*start = res->start;
			*end = res->end;
		}
	}
}

int nerin_mmio_route(struct pci_dev *pdev)
{
	u32 base[NERIN_MMIO_PAIRS];
	u32 limit[NERIN_MMIO_PAIRS];
	struct nerin_mmio_plan plan;
	struct pci_bus *bus0 = pci_find_bus(0, 0);
	u64 start = 0;
	u64 end = 0;
	int result;
	int i;

	if (!bus0) {
		nerin_log("nerin_pcie Error: failed to get MMIO bus.\n");
		return -1;
	}
	bridge_window(pdev->bus, &start, &end);
	if (!start || !end) {
		nerin_log(
			"nerin_pcie Error: unable to find bridge window start/end\n");
		return -1;
	}
	for (i = 0; i < NERIN_MMIO_PAIRS; i++) {
		int where = NERIN_MMIO_FIRST_BASE + 8 * i;

		if (pci_bus_read_config_dword(bus0, NERIN_MMIO_DEVFN, where,
					      &base[i]) ||
		    pci_bus_read_config_dword(bus0, NERIN_MMIO_DEVFN, where + 4,
					      &limit[i])) {
			nerin_log(
				"nerin_pcie Error: unable to read MMIO table\n");
			return -1;
		}
	}
	result = nerin_mmio_route_plan(base, limit, start, end, &plan);
	if (result == 1)
		return 0;
	if (result < 0) {
		nerin_log(
			"nerin_pcie Error: unable to find free slot in MMIO table\n");
		return -1;
	}
	if (pci_bus_write_config_dword(
		    bus0, NERIN_MMIO_DEVFN,
		    NERIN_MMIO_FIRST_BASE + 8 * plan.pair + 4, plan.limit) ||
	    pci_bus_write_config_dword(bus0, NERIN_MMIO_DEVFN,
				       NERIN_MMIO_FIRST_BASE + 8 * plan.pair,
				       plan.base)) {
		nerin_log("nerin_pcie Error: unable to write MMIO table\n");
		return -1;
	}
	return 0;
}
