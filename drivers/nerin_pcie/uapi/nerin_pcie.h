#pragma once
/*
 * The user interface of the FPGA board driver: the device node, its ioctl requests and their
 * argument records. Shared by the driver, the hardware-access layer and the tests, in C and C++.
 *
 * Every open file of the node holds at most one resource: a register window, a DMA buffer or a
 * push ring. Records are little-endian with natural alignment; their sizes and field offsets are
 * part of the ABI and must not change.
 */

#include <linux/ioctl.h>
#include <linux/types.h>

#define NERIN_PCIE_DEVICE_PATH "/dev/nerin_pcie"
#define NERIN_PCIE_IOC_MAGIC 'o'

/* Resource kinds of nerin_resource_request.kind. */
#define NERIN_RESOURCE_REGISTER_WINDOW 0
#define NERIN_RESOURCE_DMA_BUFFER 1
#define NERIN_RESOURCE_PUSH_RING 2

/* Push slots: one FPGA stream each. */
#define NERIN_PUSH_SLOT_THUMBNAIL 0
#define NERIN_PUSH_SLOT_HISTOGRAM 1
#define NERIN_PUSH_SLOT_VIDEO_ON_CANVAS 2
#define NERIN_PUSH_SLOT_COUNT 3

#define NERIN_BAR_COUNT 6

/* nerin_dma_transfer.direction; any value other than 1 moves memory to the device. */
#define NERIN_DMA_MEMORY_TO_DEVICE 0
#define NERIN_DMA_DEVICE_TO_MEMORY 1

/* Largest resources the driver grants. The biggest users are a 35 MB preview frame ring of two
 * buffers and a 9.6 MB DMA buffer; larger requests are refused with -EINVAL. */
#define NERIN_MAX_DMA_BUFFER_BYTES (64u << 20)
#define NERIN_MAX_PUSH_BUFFER_BYTES (64u << 20)
#define NERIN_MAX_PUSH_BUFFERS 16u
#define NERIN_MAX_PUSH_RING_BYTES (256u << 20)

/* Argument of NERIN_IOC_REQUEST_RESOURCE (24 bytes). The meaning of the words after kind
 * depends on the kind. */
struct nerin_resource_request {
	__u32 kind;
	__u32 reserved;
	union {
		struct {
			__u32 size; /* window size in bytes */
			__u32 bar; /* BAR index, 0 to 5 */
			__u64 offset; /* byte offset of the window inside the BAR */
		} window;
		struct {
			__u32 size; /* buffer size in bytes */
			__u32 unused0;
			__u64 unused1;
		} dma;
		struct {
			__u32 slot; /* NERIN_PUSH_SLOT_* */
			__u32 buffer_size; /* bytes of each ring buffer */
			__u32 buffer_count; /* number of ring buffers */
			__u32 unused;
		} push;
	};
};

/* Argument of the register read and write requests (8 bytes). */
struct nerin_register_access {
	__u32 offset; /* byte offset inside the window */
	__u32 value; /* filled by a read, taken by a write */
};

/* Argument of NERIN_IOC_DMA_TRANSFER (24 bytes). Offsets inside the file's DMA buffer and
 * addresses in the board's DMA address space, by direction. */
struct nerin_dma_transfer {
	__u32 length; /* bytes */
	__u32 direction; /* NERIN_DMA_* */
	__u64 source; /* to device: buffer offset; to memory: board address */
	__u64 destination; /* to device: board address; to memory: buffer offset */
};

/* Answer of NERIN_IOC_CPU_INFO (3 bytes): the boot processor as the kernel numbers it
 * (vendor 0 Intel, 2 AMD). */
struct nerin_cpu_info {
	__u8 vendor;
	__u8 family;
	__u8 model;
};

#define NERIN_IOC_REQUEST_RESOURCE \
	_IOWR(NERIN_PCIE_IOC_MAGIC, 0xB0, struct nerin_resource_request)
#define NERIN_IOC_READ_REGISTER \
	_IOWR(NERIN_PCIE_IOC_MAGIC, 0xB1, struct nerin_register_access)
#define NERIN_IOC_WRITE_REGISTER \
	_IOWR(NERIN_PCIE_IOC_MAGIC, 0xB2, struct nerin_register_access)
#define NERIN_IOC_DMA_TRANSFER \
	_IOWR(NERIN_PCIE_IOC_MAGIC, 0xB3, struct nerin_dma_transfer)
/* Out: index of the ring buffer that the started push fills. */
#define NERIN_IOC_START_PUSH _IOWR(NERIN_PCIE_IOC_MAGIC, 0xB4, __u32)
/* Out: bytes written by the slot's last completed push. */
#define NERIN_IOC_PUSH_STATUS _IOWR(NERIN_PCIE_IOC_MAGIC, 0xB5, __u32)
#define NERIN_IOC_CPU_INFO \
	_IOWR(NERIN_PCIE_IOC_MAGIC, 0xB6, struct nerin_cpu_info)
