#pragma once
/*
 * Modular scatter-gather DMA engines (a dispatcher with a descriptor prefetcher) of the FPGA:
 * the engine handle, the descriptor format, descriptor lists and rings in host memory, start,
 * stop and reset, the status tests and the engine's diagnostics files.
 *
 * The library takes no locks: each caller owns its engine. Stop and reset sleep, so they are
 * called from process context only.
 */

#include "nerin_kernel.h"

struct dentry;

/* One engine: the BAR mapping that holds it and the offsets of its two register blocks. */
struct msgdma_engine {
	void __iomem *base;
	u32 dispatcher; /* offset of the dispatcher registers */
	u32 prefetcher; /* offset of the prefetcher registers, 0 when the engine has none */
};

/* The prefetcher's extended descriptor, as the engine reads it from host memory. */
struct msgdma_descriptor {
	u32 read_addr_lo; /* 0x00, 0 when the engine reads a stream */
	u32 write_addr_lo; /* 0x04, 0 when the engine writes a stream */
	u32 length; /* 0x08, bytes */
	u32 next_lo; /* 0x0C */
	u32 actual_bytes; /* 0x10, written back by the engine */
	u32 reserved_14;
	u32 reserved_18;
	u16 sequence; /* 0x1C */
	u8 read_burst; /* 0x1E */
	u8 write_burst; /* 0x1F */
	u16 read_stride; /* 0x20 */
	u16 write_stride; /* 0x22 */
	u32 read_addr_hi; /* 0x24 */
	u32 write_addr_hi; /* 0x28 */
	u32 next_hi; /* 0x2C */
	u32 reserved_30[3];
	u32 control; /* 0x3C */
};
static_assert(sizeof(struct msgdma_descriptor) == 64,
	      "the engine reads 64-byte descriptors");

#define MSGDMA_DESCRIPTOR_BYTES 64u
/* A list of one working descriptor and its terminator, what every single-transfer user owns. */
#define MSGDMA_SINGLE_LIST_BYTES (2u * MSGDMA_DESCRIPTOR_BYTES)

/* Descriptor control word. */
#define MSGDMA_CTRL_CHANNEL_MASK 0xFFu
#define MSGDMA_CTRL_GEN_SOP BIT(8)
#define MSGDMA_CTRL_GEN_EOP BIT(9)
#define MSGDMA_CTRL_END_ON_EOP BIT(12)
#define MSGDMA_CTRL_TC_IRQ_EN BIT(14)
#define MSGDMA_CTRL_ET_IRQ_EN BIT(15)
#define MSGDMA_CTRL_EARLY_DONE BIT(24)
#define MSGDMA_CTRL_OWNED_BY_HW BIT(30)
#define MSGDMA_CTRL_GO BIT(31)

/* Dispatcher registers, offsets from the dispatcher's base. */
#define MSGDMA_DISP_STATUS 0x00
#define MSGDMA_DISP_CONTROL 0x04
#define MSGDMA_DISP_FILL_LEVEL 0x08
#define MSGDMA_DISP_RESP_FILL_LEVEL 0x0C
#define MSGDMA_DISP_SEQUENCE 0x10
#define MSGDMA_DISP_CONFIG1 0x14
#define MSGDMA_DISP_CONFIG2 0x18
#define MSGDMA_DISP_VERSION 0x1C

#define MSGDMA_STATUS_BUSY BIT(0)
#define MSGDMA_STATUS_STOPPED BIT(5)
#define MSGDMA_STATUS_RESETTING BIT(6)
#define MSGDMA_STATUS_STOPPED_ON_ERROR BIT(7)
#define MSGDMA_STATUS_IRQ BIT(9)

#define MSGDMA_DCTRL_STOP BIT(0)
#define MSGDMA_DCTRL_RESET BIT(1)
#define MSGDMA_DCTRL_STOP_ON_ERROR BIT(2)
#define MSGDMA_DCTRL_STOP_DESCRIPTORS BIT(5)

#define MSGDMA_CONFIG2_PREFETCHER BIT(17)
#define MSGDMA_VERSION_ID 0xDA01u

/* Prefetcher registers, offsets from the prefetcher's base. */
#define MSGDMA_PF_CONTROL 0x00
#define MSGDMA_PF_NEXT_LO 0x04
#define MSGDMA_PF_NEXT_HI 0x08
#define MSGDMA_PF_POLL_FREQ 0x0C
#define MSGDMA_PF_STATUS 0x10

#define MSGDMA_PCTRL_RUN BIT(0)
#define MSGDMA_PCTRL_POLL_EN BIT(1)
#define MSGDMA_PCTRL_RESET BIT(2)
#define MSGDMA_PCTRL_GLOBAL_IRQ BIT(3)
#define MSGDMA_PSTATUS_IRQ BIT(0)

/* How often stop and reset look at the engine, 1 ms apart, before they give up. */
#define MSGDMA_WAIT_TRIES 65

/* Results of msgdma_stop besides 0. */
#define MSGDMA_STOP_PREFETCHER_STUCK (-1)
#define MSGDMA_STOP_LATE_DISPATCHER_STOP (-6)
#define MSGDMA_STOP_LATE_DISPATCHER_RESET (-7)
#define MSGDMA_STOP_DISPATCHER_STOP (-11)
#define MSGDMA_STOP_DISPATCHER_RESET (-12)

/* Register access of one engine. */
static inline u32 msgdma_disp_read(const struct msgdma_engine *e, u32 reg)
{
	return ioread32((u8 __iomem *)e->base + e->dispatcher + reg);
}

static inline void msgdma_disp_write(const struct msgdma_engine *e, u32 reg,
				     u32 value)
{
	iowrite32(value, (u8 __iomem *)e->base + e->dispatcher + reg);
}

static inline u32 msgdma_pf_read(const struct msgdma_engine *e, u32 reg)
{
	return ioread32((u8 __iomem *)e->base + e->prefetcher + reg);
}

static inline void msgdma_pf_write(const struct msgdma_engine *e, u32 reg,
				   u32 value)
{
	iowrite32(value, (u8 __iomem *)e->base + e->prefetcher + reg);
}

/* Lays out n descriptors and a terminator at cpu, whose bus address is bus: each descriptor
 * owned by the engine and pointing at the next, early done on all but the last. */
void msgdma_layout_list(struct msgdma_descriptor *cpu, u16 n, dma_addr_t bus);
/* Lays out a ring of n descriptors whose last points back to the first, all owned and with
 * early done. */
void msgdma_layout_ring(struct msgdma_descriptor *cpu, u16 n, dma_addr_t bus);

/* Allocate descriptor memory, map it for DMA in both directions and lay it out. 0, -EINVAL for
 * n = 0 or -ENOMEM; nothing stays allocated on failure. */
int msgdma_build_descriptor_list(u16 n, struct msgdma_descriptor **cpu,
				 dma_addr_t *bus, struct device *dev);
void msgdma_free_descriptor_list(u16 n, struct msgdma_descriptor *cpu,
				 dma_addr_t bus, struct device *dev);
int msgdma_build_descriptor_ring(u16 n, struct msgdma_descriptor **cpu,
				 dma_addr_t *bus, struct device *dev);
void msgdma_free_descriptor_ring(u16 n, struct msgdma_descriptor *cpu,
				 dma_addr_t bus, struct device *dev);

struct msgdma_descriptor *msgdma_list_next(struct msgdma_descriptor *desc);
bool msgdma_list_is_term(const struct msgdma_descriptor *desc);
bool msgdma_list_is_last(const struct msgdma_descriptor *desc);

/* Starts the engine on the descriptors at bus; poll_freq 0 leaves descriptor polling off. */
int msgdma_start(const struct msgdma_engine *engine, dma_addr_t bus,
		 u16 poll_freq);
/* Stops and resets prefetcher and dispatcher: 0 or one of MSGDMA_STOP_*. Sleeps. */
int msgdma_stop(const struct msgdma_engine *engine);
void msgdma_dispatcher_reset(const struct msgdma_engine *engine);
int msgdma_busy(const struct msgdma_engine *engine);
int msgdma_stopped(const struct msgdma_engine *engine);
int msgdma_stopped_on_error(const struct msgdma_engine *engine);
int msgdma_irq(const struct msgdma_engine *engine);
void msgdma_clearint(const struct msgdma_engine *engine);
/* 1 when the registers at the handle's offsets belong to an engine of this kind. */
int msgdma_exist(const struct msgdma_engine *engine);

/* Creates the engine's "reset" and "clearint" files and its "dispatcher" and "prefetcher"
 * directories in dir. The engine must outlive the files. */
void msgdma_debugfs_init(struct dentry *dir, struct msgdma_engine *engine);
