#pragma once
/*
 * Frames of the panel-network device as the FPGA's Ethernet pipeline moves them: the check of a
 * frame handed over for transmission, the rewrite of the panel port that travels in the VLAN
 * tag on some boards, and the splitting of a receive buffer into frames. Plain functions of
 * bytes, free of kernel services, so the same code runs in the module and in its tests.
 *
 * Offsets: destination 0-5, source 6-11, type or tag 12-13, tag control 14-15, inner type 16-17;
 * the panel header's 16-bit length word is at 20-21 in a tagged frame, 16-17 in an untagged one.
 */

#include "nerin_kernel.h"

#define NERIN_NET_MTU 1500u
#define NERIN_NET_PANEL_TYPE 0x8944u
#define NERIN_NET_VLAN_TYPE 0x8100u
#define NERIN_NET_TX_BUFFER_BYTES 65536u
#define NERIN_NET_RX_BUFFER_BYTES 4096u
#define NERIN_NET_RX_BUFFERS 256u
#define NERIN_NET_TX_MIN_DMA_BYTES 48u
/* Bytes of a tagged panel frame up to and including its header's length word. */
#define NERIN_NET_TX_HEADER_BYTES 22u
/* Frame bytes besides the panel header's length: Ethernet header and tag. */
#define NERIN_NET_TAGGED_OVERHEAD 18u
#define NERIN_NET_UNTAGGED_OVERHEAD 14u

enum nerin_net_tx_verdict {
	NERIN_NET_TX_SEND, /* a tagged panel frame whose length matches its header */
	NERIN_NET_TX_TOO_BIG, /* longer than the MTU: logged and dropped */
	NERIN_NET_TX_NOT_PANEL, /* not a tagged panel frame, or too short for one: dropped silently */
	NERIN_NET_TX_LENGTH_MISMATCH, /* logged and dropped */
};

/* Checks the frame of len bytes, of which the first min(len, NERIN_NET_TX_HEADER_BYTES) are at
 * header. *header_len gets the panel header's length when it could be read. */
enum nerin_net_tx_verdict nerin_net_tx_check(const u8 *header, u32 len,
					     u32 *header_len);

/* On boards with the port in the tag: the first destination byte D (not broadcast 0xFF) moves
 * into the tag, bit 8 of the VLAN id cleared and D << 4 or-ed into its low byte, and the
 * destination's first byte becomes 0. frame holds at least NERIN_NET_TX_HEADER_BYTES. */
void nerin_net_tx_move_port(u8 *frame);

/* Bytes the TX engine sends for a frame of len bytes: the frame, at least 48. */
u32 nerin_net_tx_dma_length(u32 len);

enum nerin_net_rx_verdict {
	NERIN_NET_RX_FRAME, /* a frame of *frame_len bytes at the start of the bytes */
	NERIN_NET_RX_END, /* fewer bytes left than a header needs: the buffer is done */
	NERIN_NET_RX_UNHANDLED, /* *type is neither an 802.3 length nor the panel type */
	NERIN_NET_RX_OVERRUN, /* the frame of *frame_len bytes runs past the bytes left */
};

/* The frame at the start of the remaining bytes of a receive buffer. With port_in_tag, a tagged
 * frame's panel port goes back from the tag into the source's first byte (in place). */
enum nerin_net_rx_verdict nerin_net_rx_next(u8 *bytes, u32 remaining,
					    bool port_in_tag, u32 *frame_len,
					    u32 *type);

/* The engine's count of bytes written into a receive buffer, clamped to the buffer. */
u32 nerin_net_rx_filled(u32 actual_bytes);
