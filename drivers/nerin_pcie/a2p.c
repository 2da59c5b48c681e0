// SPDX-License-Identifier: GPL-2.0
/* Address translation table of the PCIe bridge. */

#include "a2p.h"

#define A2P_SPACE_MASK 0x3ull

u64 a2p_page_size(const struct a2p_table *table)
{
	if (table->address64 || table->entries == 0)
		return 0;
	return (1ull << 32) / table->entries;
}

u64 a2p_entry_value(const struct a2p_table *table, u32 i)
{
	return ((u64)i * a2p_page_size(table) & ~A2P_SPACE_MASK) |
	       table->address64;
}

int a2p_initialise(const struct a2p_table *table)
{
	u32 i;

	for (i = 0; i < table->entries; i++) {
		void __iomem *entry = table->base + table->offset +
				      (size_t)i * A2P_ENTRY_BYTES;
		u64 value = a2p_entry_value(table, i);

		iowrite32(lower_32_bits(value), entry);
		iowrite32(upper_32_bits(value), entry + 4);
	}
	return 0;
}

u64 a2p_dma_mask(const struct a2p_table *table)
{
	u64 mapped = a2p_page_size(table) * table->entries;
	unsigned int bits = 0;

	/* Pages of the window translate [0, mapped) one to one: a mask of the widest power of two
     * inside it. */
	if (mapped == 0)
		return 0;
	while (bits < 63 && (2ull << bits) <= mapped)
		bits++;
	return (1ull << bits) - 1;
}
