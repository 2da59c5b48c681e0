#pragma once
/*
 * The PCIe bridge's Avalon-to-PCIe address translation table: the FPGA's DMA masters reach host
 * memory through it, one table entry per page of the bridge's window.
 */

#include "nerin_kernel.h"

struct a2p_table {
	void __iomem *base; /* BAR mapping that holds the table */
	u32 offset; /* byte offset of entry 0 in that BAR */
	u16 entries;
	u8 address64; /* 0: 32-bit addressing, 1: 64-bit */
};

#define A2P_ENTRY_BYTES 8u

/* Bytes that one entry translates: 2^32 / entries with 32-bit addressing, 0 with 64-bit. */
u64 a2p_page_size(const struct a2p_table *table);

/* The value of entry i after initialisation: i pages, address space in bits 1-0. */
u64 a2p_entry_value(const struct a2p_table *table, u32 i);

/* Writes every entry so that the window maps bus addresses one to one. Returns 0. */
int a2p_initialise(const struct a2p_table *table);

/* The DMA mask of the bus addresses that the initialised table reaches one to one (all of the
 * first 4 GiB for a 32-bit table), or 0 when it maps none: DMA memory must stay below it. */
u64 a2p_dma_mask(const struct a2p_table *table);
