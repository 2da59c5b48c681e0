// SPDX-License-Identifier: GPL-2.0
/* Asynchronous push engines: the FPGA fills one ring buffer per start on its own. */

#include "nerin_pcie.h"

/* Control bits that a push keeps from the descriptor: 8-11, 13 and 16-29. */
#define PUSH_CONTROL_KEEP 0x3FFF2F00u
// ORed in after the old control word is masked, so these bits are on for every push whatever the
// descriptor held before. An old value of 0xFFFFFFFF is first cut to 0x3FFF2F00, which drops bits
// 0-7, 12, 14, 15, 30 and 31.
#define PUSH_CONTROL_SET                                  \
	(MSGDMA_CTRL_END_ON_EOP | MSGDMA_CTRL_TC_IRQ_EN | \
	 MSGDMA_CTRL_ET_IRQ_EN | MSGDMA_CTRL_OWNED_BY_HW | MSGDMA_CTRL_GO)

// Returns 0, -ENOMEM or -1. Both failures leave s->engine NULL, the mark by which release and the
// interrupt path recognise a slot without an engine. The wait queue is initialised last, so it may
// be used only after a return of 0.
int setup_async_push_engine(struct nerin_pcie_device *dev, unsigned int slot,
			    void __iomem *bar0, u32 dispatcher, u32 prefetcher)
{
	struct nerin_async_push_slot *s = &dev->push[slot];
	int result;

	s->engine = kzalloc(sizeof(*s->engine), GFP_KERNEL);
	if (!s->engine) {
		nerin_log(
			"nerin_pcie Error: Could not allocate async push dma engine.\n");
		return -ENOMEM;
	}
	s->engine->base = bar0;
	s->engine->dispatcher = dispatcher;
	s->engine->prefetcher = prefetcher;
	result = msgdma_build_descriptor_list(1, &s->desc, &s->desc_bus,
					      &dev->pdev->dev);
	if (result) {
		nerin_log("Error: unable to setup msgdma descriptor list: %d\n",
			  result);
		kfree(s->engine);
		s->engine = NULL;
		return -1;
	}
	{
		/* Lockdep names the queue's lock after this expression: "&engine->waitQ". */
		struct nerin_async_push_slot *engine = s;

		init_waitqueue_head(&engine->waitQ);
	}
	return 0;
}

// A second call for the same slot does nothing, because the first one leaves engine NULL.
void release_async_push_engine(struct nerin_pcie_device *dev, unsigned int slot)
{
	struct nerin_async_push_slot *s = &dev->push[slot];
	int result;

	if (!s->engine)
		return;
	// Comes before the list is freed because async_push_start gave the engine the list's bus
	// address.
	result = msgdma_stop(s->engine);
	if (result)
		nerin_log(
			"nerin_pcie Error: push engine %u did not stop (%d).\n",
			slot, result);
	msgdma_free_descriptor_list(1, s->desc, s->desc_bus, &dev->pdev->dev);
	kfree(s->engine);
	s->engine = NULL;
	s->desc = NULL;
}

// Needs a slot that was set up and has no push running, since the single descriptor is rewritten
// in place.
void async_push_start(struct nerin_pcie_device *dev, unsigned int slot,
		      dma_addr_t buffer, u32 size)
{
	struct nerin_async_push_slot *s = &dev->push[slot];
	struct device *dma_dev = &dev->pdev->dev;
	struct msgdma_descriptor *desc = s->desc;

	// The CPU takes the descriptor back before touching it: the old control word is read below,
	// not just overwritten.
	dma_sync_single_for_cpu(dma_dev, s->desc_bus, MSGDMA_SINGLE_LIST_BYTES,
				DMA_BIDIRECTIONAL);
	desc->read_addr_lo = 0;
	desc->read_addr_hi = 0;
	// A bus address of 0x123456000 is split into 0x23456000 here and 0x1 in the high word.
	desc->write_addr_lo = lower_32_bits(buffer);
	desc->write_addr_hi = upper_32_bits(buffer);
	desc->length = size;
	desc->control = (desc->control & PUSH_CONTROL_KEEP) | PUSH_CONTROL_SET;
	// Hands the finished descriptor to the device; fields written after this point might not reach
	// the engine.
	dma_sync_single_for_device(dma_dev, s->desc_bus,
				   MSGDMA_SINGLE_LIST_BYTES, DMA_BIDIRECTIONAL);
	/* Marked before the start: a short packet can complete before the start returns. */
	WRITE_ONCE(s->in_progress, 1);
	smp_wmb();
	msgdma_start(s->engine, s->desc_bus, 0);
}

// Returns 0 without touching the engine when no push runs. On failure in_progress stays 1, so the
// caller can tell that the memory may still be written. byte_count keeps the value of the last
// completed push.
int async_push_stop(struct nerin_pcie_device *dev, unsigned int slot)
{
	struct nerin_async_push_slot *s = &dev->push[slot];
	int result;

	if (!READ_ONCE(s->in_progress))
		return 0;
	result = msgdma_stop(s->engine);
	if (result) {
		nerin_log(
			"nerin_pcie Error: push engine %u did not stop (%d).\n",
			slot, result);
		return result;
	}
	WRITE_ONCE(s->in_progress, 0);
	wake_up_interruptible(&s->waitQ);
	return 0;
}

// Shared by the three handlers below, which differ only in the slot. Their cookie must be the
// nerin_pcie_device, as it is converted from void * unchecked.
static irqreturn_t push_complete(struct nerin_pcie_device *dev,
				 unsigned int slot)
{
	struct nerin_async_push_slot *s = &dev->push[slot];

	if (!s->engine)
		return IRQ_HANDLED;
	msgdma_clearint(s->engine);
	// Without this the CPU could read a stale actual_bytes from before the engine's write-back.
	dma_sync_single_for_cpu(&dev->pdev->dev, s->desc_bus,
				MSGDMA_SINGLE_LIST_BYTES, DMA_BIDIRECTIONAL);
	/* The count first: whoever sees the push finished reads the count of this push. */
	WRITE_ONCE(s->byte_count, READ_ONCE(s->desc->actual_bytes));
	smp_wmb();
	WRITE_ONCE(s->in_progress, 0);
	wake_up_interruptible(&s->waitQ);
	return IRQ_HANDLED;
}

irqreturn_t async_push_thumbnail_isr(int irq, void *cookie)
{
	(void)irq;
	return push_complete(cookie, NERIN_PUSH_SLOT_THUMBNAIL);
}

irqreturn_t async_push_histogram_isr(int irq, void *cookie)
{
	(void)irq;
	return push_complete(cookie, NERIN_PUSH_SLOT_HISTOGRAM);
}

irqreturn_t async_push_video_on_canvas_dma_isr(int irq, void *cookie)
{
	(void)irq;
	return push_complete(cookie, NERIN_PUSH_SLOT_VIDEO_ON_CANVAS);
}
