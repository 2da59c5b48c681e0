// SPDX-License-Identifier: GPL-2.0
/* Checks, port rewrites and receive-buffer splitting of the panel-network device's frames. */

#include "nerin_net_frame.h"

static u32 nerin_net_be16(const u8 *bytes)
{
	return ((u32)bytes[0] << 8) | bytes[1];
}

/* The panel header carries its length in the low 11 bits of its length word. */
static u32 nerin_net_panel_length(const u8 *word)
{
	return nerin_net_be16(word) & 0x7FFu;
}

enum nerin_net_tx_verdict nerin_net_tx_check(const u8 *header, u32 len,
					     u32 *header_len)
{
	if (len > NERIN_NET_MTU)
		return NERIN_NET_TX_TOO_BIG;
	/* A raw socket may hand over a frame shorter than the bytes read below. */
	if (len < NERIN_NET_TX_HEADER_BYTES)
		return NERIN_NET_TX_NOT_PANEL;
	if (nerin_net_be16(header + 12) != NERIN_NET_VLAN_TYPE ||
	    nerin_net_be16(header + 16) != NERIN_NET_PANEL_TYPE)
		return NERIN_NET_TX_NOT_PANEL;
	*header_len = nerin_net_panel_length(header + 20);
	if (len != *header_len + NERIN_NET_TAGGED_OVERHEAD)
		return NERIN_NET_TX_LENGTH_MISMATCH;
	return NERIN_NET_TX_SEND;
}

void nerin_net_tx_move_port(u8 *frame)
{
	u8 port = frame[0];

	if (port == 0xFF)
		return;
	frame[14] &= (u8)~0x01u;
	frame[15] |= (u8)(port << 4);
	frame[0] = 0;
}

u32 nerin_net_tx_dma_length(u32 len)
{
	return len < NERIN_NET_TX_MIN_DMA_BYTES ? NERIN_NET_TX_MIN_DMA_BYTES :
						  len;
}

enum nerin_net_rx_verdict nerin_net_rx_next(u8 *bytes, u32 remaining,
					    bool port_in_tag, u32 *frame_len,
					    u32 *type)
{
	u32 needed;

	/* The engine leaves no frame shorter than a tagged header in a buffer. */
	if (remaining < NERIN_NET_TAGGED_OVERHEAD)
		return NERIN_NET_RX_END;
	*type = nerin_net_be16(bytes + 12);
	if (*type == NERIN_NET_VLAN_TYPE) {
		*type = nerin_net_be16(bytes + 16);
		if (*type <= NERIN_NET_MTU) {
			*frame_len = *type + NERIN_NET_TAGGED_OVERHEAD;
		} else if (*type == NERIN_NET_PANEL_TYPE) {
			needed = NERIN_NET_TAGGED_OVERHEAD + 4;
			if (remaining < needed) {
				*frame_len = needed;
				return NERIN_NET_RX_OVERRUN;
			}
			*frame_len = nerin_net_panel_length(bytes + 20) +
				     NERIN_NET_TAGGED_OVERHEAD;
		} else {
			return NERIN_NET_RX_UNHANDLED;
		}
		if (*frame_len > remaining)
			return NERIN_NET_RX_OVERRUN;
		/* Ports 0 to 15 travel in the tag's high nibble; 0xFA and above are not ports. */
		if (port_in_tag && bytes[15] <= 0xF9) {
			bytes[6] = bytes[15] >> 4;
			bytes[15] &= 0x0F;
		}
		return NERIN_NET_RX_FRAME;
	}
	if (*type <= NERIN_NET_MTU) {
		*frame_len = *type + NERIN_NET_UNTAGGED_OVERHEAD;
	} else if (*type == NERIN_NET_PANEL_TYPE) {
		*frame_len = nerin_net_panel_length(bytes + 16) +
			     NERIN_NET_UNTAGGED_OVERHEAD;
	} else {
		return NERIN_NET_RX_UNHANDLED;
	}
	if (*frame_len > remaining)
		return NERIN_NET_RX_OVERRUN;
	return NERIN_NET_RX_FRAME;
}

u32 nerin_net_rx_filled(u32 actual_bytes)
{
	return actual_bytes > NERIN_NET_RX_BUFFER_BYTES ?
		       NERIN_NET_RX_BUFFER_BYTES :
		       actual_bytes;
}
