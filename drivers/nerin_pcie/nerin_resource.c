// SPDX-License-Identifier: GPL-2.0
/* Checks of resource requests and the sorted register-window lists. */

#include "nerin_resource.h"

// Decides whether offsets, sizes and counts from requests fit their BAR, buffer or ring, and keeps
// the windows of a BAR in a list sorted by offset. The range checks meet in this helper, which
// compares the offset first so that limit - offset cannot wrap: offset 0xFFFFF0 with length 0x20
// and limit 0x1000000 leaves 0x10 and fails. The sorted list holds no overlaps, so an insert needs
// to look only at its two neighbours, under the caller's lock.
bool nerin_range_within(u64 offset, u64 length, u64 limit)
{
	return offset <= limit && length <= limit - offset;
}

int nerin_check_window_request(const struct nerin_resource_request *req,
			       u64 bar_length)
{
	if (req->window.bar >= NERIN_BAR_COUNT || bar_length == 0)
		return -1;
	if (!nerin_range_within(req->window.offset, req->window.size,
				bar_length)) {
		nerin_log(
			"nerin_pcie Error: window 0x%llx, size 0x%x reaches beyond the end of BAR %u.\n",
			(unsigned long long)req->window.offset,
			req->window.size, req->window.bar);
		return -EINVAL;
	}
	return 0;
}

int nerin_check_dma_request(const struct nerin_resource_request *req)
{
	if (req->dma.size > NERIN_MAX_DMA_BUFFER_BYTES) {
		nerin_log(
			"nerin_pcie Error: DMA buffer of %u bytes is larger than the limit of %u bytes.\n",
			req->dma.size, NERIN_MAX_DMA_BUFFER_BYTES);
		return -EINVAL;
	}
	return 0;
}

int nerin_check_push_request(const struct nerin_resource_request *req)
{
	u32 size = req->push.buffer_size;
	u32 count = req->push.buffer_count;

	if (req->push.slot >= NERIN_PUSH_SLOT_COUNT) {
		nerin_log("nerin_pcie Error: there is no push slot %u.\n",
			  req->push.slot);
		return -EINVAL;
	}
	if (size == 0 || count == 0) {
		nerin_log(
			"nerin_pcie Error: size and number of buffers must be non zero.\n");
		return -1;
	}
	// The product is formed in 64 bits because 0x10000 * 0x10000 would be 0 in 32 bits.
	if (size > NERIN_MAX_PUSH_BUFFER_BYTES ||
	    count > NERIN_MAX_PUSH_BUFFERS ||
	    (u64)size * count > NERIN_MAX_PUSH_RING_BYTES) {
		nerin_log(
			"nerin_pcie Error: a ring of %u buffers of %u bytes is larger than the limits.\n",
			count, size);
		return -EINVAL;
	}
	return 0;
}

/* A window that starts at offset must not begin inside below. */
static bool ends_at_or_below(const struct nerin_resource *below, u64 offset)
{
	// With below at 0x100 and size 0x100, offset 0x1FF gives 0xFF and fails, while 0x200 gives
	// 0x100 and passes. The first test keeps the subtraction from wrapping.
	return below->offset <= offset && offset - below->offset >= below->size;
}

int add_bar_resource(struct mutex *lock, struct list_head *bar_list,
		     struct nerin_resource *window)
{
	struct nerin_resource *above = NULL;
	struct nerin_resource *entry;

	// This shows only that someone holds the mutex, not that the caller does.
	if (!mutex_is_locked(lock)) {
		nerin_log(
			"nerin_pcie Error: add_bar_resource - mutex must be locked!\n");
		return -1;
	}
	// An empty list has no last entry, so it must be handled before list_last_entry below.
	if (list_empty(bar_list)) {
		list_add(&window->link, bar_list);
		return 0;
	}
	/* The first window above the new one; windows at the same offset count as below it. */
	list_for_each_entry(entry, bar_list, link) {
		if (entry->offset > window->offset) {
			above = entry;
			break;
		}
	}
	if (!above) {
		if (!ends_at_or_below(list_last_entry(bar_list,
						      struct nerin_resource,
						      link),
				      window->offset)) {
			nerin_log(
				"nerin_pcie Error: bottom end of requested resource overlaps last resource in BAR.\n");
			return -1;
		}
		list_add_tail(&window->link, bar_list);
		return 0;
	}
	// When above is the first window, its prev is the list head, which is not embedded in a window
	// and must not be read as one.
	if (above->link.prev != bar_list &&
	    !ends_at_or_below(list_prev_entry(above, link), window->offset)) {
		nerin_log(
			"nerin_pcie Error: at least the bottom end of requested resource overlaps another.\n");
		return -1;
	}
	// above starts strictly higher, so the difference is positive and cannot wrap.
	if (above->offset - window->offset < window->size) {
		nerin_log(
			"nerin_pcie Error: top end of requested resource overlaps the resource above.\n");
		return -1;
	}
	// Adding at the "tail" of above's link inserts directly before above, which keeps the order.
	list_add_tail(&window->link, &above->link);
	return 0;
}

// The caller's pointer is invalid afterwards.
void wipe_bar_resource(struct mutex *lock, struct nerin_resource *window)
{
	if (!mutex_is_locked(lock))
		nerin_log(
			"nerin_pcie Error: wipe_bar_resource - mutex must be locked!\n");
	list_del(&window->link);
	kfree(window);
}

bool nerin_register_offset_ok(u32 offset, u32 size)
{
	// In a window of 0x100 bytes, offset 0xFC leaves exactly 4 bytes and passes; 0xFD leaves 3 and
	// fails.
	return nerin_range_within(offset, sizeof(u32), size);
}

int nerin_check_transfer(const struct nerin_dma_transfer *transfer,
			 u32 buffer_size)
{
	// Any direction value other than device-to-memory counts as reading memory, so source is then
	// the offset in the buffer.
	bool to_memory = transfer->direction == NERIN_DMA_DEVICE_TO_MEMORY;
	u64 buffer_offset = to_memory ? transfer->destination :
					transfer->source;

	if (transfer->length == 0)
		return -1;
	if (to_memory && transfer->length > buffer_size) {
		nerin_log(
			"nerin_pcie Error: DMA request (%d bytes) was larger than the COM-side buffer available (%d "
			"bytes).\n",
			(int)transfer->length, (int)buffer_size);
		return -EFAULT;
	}
	if (!nerin_range_within(buffer_offset, transfer->length, buffer_size)) {
		nerin_log(
			"nerin_pcie Error: DMA request of %u bytes at offset 0x%llx leaves the buffer of %u bytes.\n",
			transfer->length, (unsigned long long)buffer_offset,
			buffer_size);
		return -EINVAL;
	}
	return 0;
}

bool nerin_mmap_span_ok(u64 buffer_bytes, unsigned long pgoff,
			unsigned long length)
{
	/* Compare pages before shifting, so that a huge page offset cannot wrap. */
	if (pgoff > (buffer_bytes >> PAGE_SHIFT))
		return false;
	// With 4 KiB pages and 8192 bytes, page 1 leaves room for 4096; page 2 passes the test above
	// but leaves room for nothing.
	return nerin_range_within((u64)pgoff << PAGE_SHIFT, length,
				  buffer_bytes);
}

u32 nerin_ring_next_index(u32 index, u32 count)
{
	// A ring of one buffer stays at 0, and with count 3 index 2 wraps to 0.
	return index + 1 >= count ? 0 : index + 1;
}
