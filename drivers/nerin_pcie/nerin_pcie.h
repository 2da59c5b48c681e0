#pragma once
/*
 * The FPGA board driver: the per-board device record and what its parts share.
 *
 * Lock order: life_lock before the main engine's transfer mutex (maindma_mutex) before
 * resourceMutex. Every file operation holds life_lock for reading while it uses the board; mmap
 * is called under the caller's mmap lock and takes it too, so no file operation copies from or
 * to user memory while it holds life_lock. Interrupt handlers take no lock; they only store
 * flags and counts and wake wait queues.
 *
 * Lifetime: the record lives as long as the device of its node (node), whose last reference
 * frees it: probe holds one until remove, each open file one until release, and the node's cdev
 * one until the last open file is gone. Remove marks the board gone under life_lock, so open
 * files outlive the board and find it gone (-ENODEV) instead of freed memory.
 */

#include "eth_debugfs.h"
#include "msgdma.h"
#include "nerin_kernel.h"
#include "nerin_resource.h"
#include "uapi/nerin_pcie.h"
#include "video_debugfs.h"
#include "xcvr_debugfs.h"

#define NERIN_DRIVER_NAME "nerin_pcie"
#define NERIN_PCI_VENDOR_ALTERA 0x1172

/* What the FPGA image offers, by PCI device id: driver_data of the id table. */
#define NERIN_BOARD_DMA BIT(0) /* DMA engines and the panel network */
#define NERIN_BOARD_PORT_IN_TAG \
	BIT(1) /* the panel port travels in the VLAN tag */
#define NERIN_BOARD_BRISAL \
	BIT(2) /* board variant flag of the 10G diagnostics */

/* Registers inside BAR 0 and BAR 4. */
#define NERIN_MAINDMA_DISPATCHER 0x50020
#define NERIN_MAINDMA_PREFETCHER 0x50000
#define NERIN_PUSH_ENGINES_END \
	0x70100 /* end of the last push engine's registers */
#define NERIN_A2P_BAR 4
#define NERIN_A2P_OFFSET 0x101000
#define NERIN_A2P_ENTRIES 512

#define NERIN_MAX_VECTORS 32

/* Bounds of the waits of a main DMA transfer. */
#define NERIN_DMA_IDLE_WAIT_US 10000
#define NERIN_DMA_TIMEOUT_MS 1000

struct nerin_bar {
	void __iomem *address;
	u32 mapped; /* 1 when the region was requested and mapped */
	resource_size_t length; /* bytes mapped */
};

/* One stream that the FPGA pushes into a ring of host buffers on its own. */
struct nerin_async_push_slot {
	struct msgdma_engine
		*engine; /* NULL when the slot's engine could not be set up */
	struct msgdma_descriptor *desc; /* one descriptor and its terminator */
	dma_addr_t desc_bus;
	u32 in_use; /* an open file holds the slot's ring; under resourceMutex */
	u32 in_progress; /* from start push until the completion interrupt */
	wait_queue_head_t waitQ; /* woken at completion */
	u32 byte_count; /* bytes written by the last completed push; stored before in_progress clears */
};

struct nerin_pcie_device {
	struct pci_dev *pdev;
	struct nerin_cpu_info cpu;
	struct nerin_bar bars[NERIN_BAR_COUNT];
	struct list_head windows
		[NERIN_BAR_COUNT]; /* sorted by offset; under resourceMutex */
	struct list_head dma_buffers; /* under resourceMutex */
	struct list_head push_rings; /* under resourceMutex */
	u32 irq_count;
	struct mutex resourceMutex;

	unsigned long
		board; /* NERIN_BOARD_*; DMA cleared when the DMA set-up cannot be built */
	struct msgdma_engine *maindma;
	struct msgdma_descriptor *maindma_desc;
	dma_addr_t maindma_desc_bus;
	struct mutex maindma_mutex; /* one main DMA transfer at a time */
	u8 maindma_done;
	wait_queue_head_t maindma_waitq;

	struct nerin_async_push_slot push[NERIN_PUSH_SLOT_COUNT];
	bool push_available; /* all three push engines are set up */

	struct rw_semaphore
		life_lock; /* read: a file operation; write: remove marking the board gone */
	bool gone; /* the board was removed; set under life_lock held for writing */
	struct list_head
		files; /* open files (nerin_file_context.link), newest first; under resourceMutex */
	wait_queue_head_t
		life_waitq; /* every poller waits here too; woken when the board goes */

	struct device
		node; /* the device of the node; its reference count is the record's */
	struct cdev cdev;
	struct class *class;
	dev_t devt;
	u32 probed;
	struct dentry *debugfs_root;

	/* The diagnostics trees: the records of their files (struct diag_file) and the windows
	 * that the files reach, freed only after the debugfs tree is removed. */
	struct list_head diag_files;
	struct eth_system eth;
	struct video_block scheduler;
	struct video_block hdmi;
	struct video_block hdmi_gvi;
	struct video_block sdi_mra;
	struct xcvr_instance xcvrs[XCVR_COUNT];
};

/* An open file of the device node. */
struct nerin_file_context {
	struct nerin_pcie_device *device; /* holds a reference until release */
	struct nerin_resource *
		resource; /* NULL until a resource request succeeds, and after remove */
	struct list_head link; /* in device->files */
	struct list_head
		mappers; /* struct nerin_mapper: who mapped the file's memory; under resourceMutex */
};

/* An address space that mapped a file's memory into a process. Remove waits for the process's
 * mmap lock, so that a mapping still being set up is complete, then takes every mapping of the
 * inode away before the memory is freed. */
struct nerin_mapper {
	struct list_head link;
	struct mm_struct *mm; /* counted with mmgrab */
	struct inode *
		inode; /* counted with ihold: its i_mapping holds the mappings */
};

extern const struct file_operations drv_conf_fops;

/* Open files (nerin_fops.c), for remove in this order: marks the board gone for every open file
 * and moves who mapped their memory to mappers; takes those mappings away; frees the files'
 * resources, stopping the push engines that write into them. */
void nerin_files_disconnect(struct nerin_pcie_device *dev,
			    struct list_head *mappers);
void nerin_files_unmap(struct list_head *mappers);
void nerin_files_release_resources(struct nerin_pcie_device *dev);

/* Push engines (nerin_push.c). */
int setup_async_push_engine(struct nerin_pcie_device *dev, unsigned int slot,
			    void __iomem *bar0, u32 dispatcher, u32 prefetcher);
/* Stops the slot's engine and frees its descriptor list and handle. */
void release_async_push_engine(struct nerin_pcie_device *dev,
			       unsigned int slot);
/* Points the slot's descriptor at one ring buffer and starts the engine. */
void async_push_start(struct nerin_pcie_device *dev, unsigned int slot,
		      dma_addr_t buffer, u32 size);
/* Stops a push that is still running so that its ring can be freed: 0, or the stop's failure
 * (the engine may still write into the ring). */
int async_push_stop(struct nerin_pcie_device *dev, unsigned int slot);
irqreturn_t async_push_thumbnail_isr(int irq, void *cookie);
irqreturn_t async_push_histogram_isr(int irq, void *cookie);
irqreturn_t async_push_video_on_canvas_dma_isr(int irq, void *cookie);
