#pragma once
/*
 * The user interface of the serial-wire debug driver: the device node, its two
 * ioctl requests and their argument records. Shared by the driver, the
 * microcontroller flashing code and the tests, in C and C++.
 *
 * The driver only clocks bits; the SWD protocol (requests, acknowledgements,
 * parity, retries) runs in user space. Records are byte arrays without
 * padding; their sizes are part of the ABI and must not change.
 */

#include <linux/ioctl.h>
#include <linux/types.h>

#define NERIN_SWD_DEVICE_PATH "/dev/nerin-swd"
#define NERIN_SWD_IOC_MAGIC 'o'

/* Most bits that one transfer clocks. */
#define NERIN_SWD_MAX_BITS 32

/*
 * nerin_swd_transfer.mode: 0 only sends; 1 also samples each bit from the
 * first input, 2 from the second.
 */
#define NERIN_SWD_MODE_WRITE 0
#define NERIN_SWD_MODE_READ_FIRST 1
#define NERIN_SWD_MODE_READ_SECOND 2

/* nerin_swd_turnaround.direction; any value but 0 takes the line back. */
#define NERIN_SWD_RELEASE_LINE 0
#define NERIN_SWD_TAKE_LINE 1

/*
 * Argument of NERIN_SWD_IOC_TRANSFER (6 bytes). Bit i travels in data[i / 8]
 * at bit position i % 8, least significant bit first. With a mode other than
 * 0 the record comes back with every clocked bit replaced by what was sampled
 * (the first input in mode 1, the second in mode 2, the sent bit otherwise);
 * bits beyond bit_count come back unchanged.
 */
struct nerin_swd_transfer {
	__u8 bit_count; /* 0 to NERIN_SWD_MAX_BITS */
	__u8 mode; /* NERIN_SWD_MODE_* */
	__u8 data[4];
};

/*
 * Argument of NERIN_SWD_IOC_TURNAROUND (2 bytes): hands the data line over.
 * Releasing drops the direction pin before the clock cycles; taking the line
 * back raises it after them.
 */
struct nerin_swd_turnaround {
	__u8 clock_count; /* clock cycles, low then high */
	__u8 direction; /* NERIN_SWD_RELEASE_LINE or NERIN_SWD_TAKE_LINE */
};

#define NERIN_SWD_IOC_TRANSFER \
	_IOWR(NERIN_SWD_IOC_MAGIC, 0xD0, struct nerin_swd_transfer)
#define NERIN_SWD_IOC_TURNAROUND \
	_IOWR(NERIN_SWD_IOC_MAGIC, 0xD1, struct nerin_swd_turnaround)
