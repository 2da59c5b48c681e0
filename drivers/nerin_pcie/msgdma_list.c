// SPDX-License-Identifier: GPL-2.0
/* Descriptor lists and rings in host memory, mapped for the engines' prefetchers. */

#include "msgdma.h"

static int build(size_t bytes, struct msgdma_descriptor **cpu, dma_addr_t *bus,
		 struct device *dev)
{
	struct msgdma_descriptor *memory = kzalloc(bytes, GFP_KERNEL);
	dma_addr_t address;

	if (!memory) {
		nerin_log("unable to allocate descriptor memory\n");
		return -ENOMEM;
	}
	address = dma_map_single(dev, memory, bytes, DMA_BIDIRECTIONAL);
	if (dma_mapping_error(dev, address)) {
		nerin_log("unable to map descriptor memory to dma space\n");
		kfree(memory);
		return -ENOMEM;
	}
	dma_sync_single_for_cpu(dev, address, bytes, DMA_BIDIRECTIONAL);
	*cpu = memory;
	*bus = address;
	return 0;
}

static void release(size_t bytes, struct msgdma_descriptor *cpu, dma_addr_t bus,
		    struct device *dev)
{
	if (!cpu)
		return;
	dma_unmap_single(dev, bus, bytes, DMA_BIDIRECTIONAL);
	kfree(cpu);
}

static int build_laid_out(u16 n, size_t bytes,
			  void (*layout)(struct msgdma_descriptor *, u16,
					 dma_addr_t),
			  struct msgdma_descriptor **cpu, dma_addr_t *bus,
			  struct device *dev)
{
	int result;

	if (n == 0)
		return -EINVAL;
	result = build(bytes, cpu, bus, dev);
	if (result)
		return result;
	layout(*cpu, n, *bus);
	dma_sync_single_for_device(dev, *bus, bytes, DMA_BIDIRECTIONAL);
	return 0;
}

int msgdma_build_descriptor_list(u16 n, struct msgdma_descriptor **cpu,
				 dma_addr_t *bus, struct device *dev)
{
	return build_laid_out(n, ((size_t)n + 1) * MSGDMA_DESCRIPTOR_BYTES,
			      msgdma_layout_list, cpu, bus, dev);
}

void msgdma_free_descriptor_list(u16 n, struct msgdma_descriptor *cpu,
				 dma_addr_t bus, struct device *dev)
{
	release(((size_t)n + 1) * MSGDMA_DESCRIPTOR_BYTES, cpu, bus, dev);
}

int msgdma_build_descriptor_ring(u16 n, struct msgdma_descriptor **cpu,
				 dma_addr_t *bus, struct device *dev)
{
	return build_laid_out(n, (size_t)n * MSGDMA_DESCRIPTOR_BYTES,
			      msgdma_layout_ring, cpu, bus, dev);
}

void msgdma_free_descriptor_ring(u16 n, struct msgdma_descriptor *cpu,
				 dma_addr_t bus, struct device *dev)
{
	release((size_t)n * MSGDMA_DESCRIPTOR_BYTES, cpu, bus, dev);
}
