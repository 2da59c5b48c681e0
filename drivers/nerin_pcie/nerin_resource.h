#pragma once
/*
 * The resources that open files of the device node hold, and the checks of the requests that
 * create and use them. Every check computes without overflow: offsets and lengths come from
 * user space.
 */

#include "nerin_kernel.h"
#include "uapi/nerin_pcie.h"

struct nerin_push_buffer {
	void *cpu;
	dma_addr_t bus;
};

struct nerin_resource {
	u32 kind; /* NERIN_RESOURCE_* */
	u32 size; /* window size, buffer size or size of each ring buffer */
	u64 offset; /* window: offset inside its BAR */
	void __iomem *mmio; /* window: its kernel address */
	void *cpu; /* DMA buffer: CPU address, NULL for a buffer of size 0 */
	struct list_head link; /* in one of the device's resource lists */
	dma_addr_t bus; /* DMA buffer: bus address */
	u32 slot; /* push ring */
	u32 count; /* push ring: number of buffers */
	struct nerin_push_buffer *buffers; /* push ring: count entries */
	u32 mmap_position; /* push ring: buffer that the next mmap maps */
	u32 current_index; /* push ring: buffer of the latest started push */
	bool engine_may_write; /* a transfer into the memory could not be stopped: never free it */
};

/* True when [offset, offset + length) lies inside [0, limit). */
bool nerin_range_within(u64 offset, u64 length, u64 limit);

/* Checks a register-window request against the mapped length of its BAR (0 when the BAR is not
 * mapped): 0, -1 for a missing BAR, -EINVAL for a window that leaves the BAR. */
int nerin_check_window_request(const struct nerin_resource_request *req,
			       u64 bar_length);
/* 0, or -EINVAL for a buffer above NERIN_MAX_DMA_BUFFER_BYTES. */
int nerin_check_dma_request(const struct nerin_resource_request *req);
/* 0, -EINVAL for a slot that does not exist or a ring above the limits, -1 for an empty ring. */
int nerin_check_push_request(const struct nerin_resource_request *req);

/* Inserts a window into its BAR's list, kept sorted by offset, unless it overlaps a neighbour:
 * 0 or -1. The caller holds lock. */
int add_bar_resource(struct mutex *lock, struct list_head *bar_list,
		     struct nerin_resource *window);
/* Unlinks and frees a window. The caller holds lock. */
void wipe_bar_resource(struct mutex *lock, struct nerin_resource *window);

/* A 32-bit access at offset stays inside a window of size bytes. */
bool nerin_register_offset_ok(u32 offset, u32 size);
/* Checks a transfer against the file's DMA buffer: 0, -1 for length 0, -EFAULT for a
 * device-to-memory transfer longer than the buffer, -EINVAL for any other range that leaves it. */
int nerin_check_transfer(const struct nerin_dma_transfer *transfer,
			 u32 buffer_size);

/* True when a mapping of length bytes from page pgoff stays inside a buffer of buffer_bytes. */
bool nerin_mmap_span_ok(u64 buffer_bytes, unsigned long pgoff,
			unsigned long length);

/* The ring buffer after index: 1, 2, ..., count - 1, 0, ... */
u32 nerin_ring_next_index(u32 index, u32 count);
