// SPDX-License-Identifier: GPL-2.0
/* The "10g" diagnostics tree: which Ethernet pipeline components each board variant has, where
 * their registers lie in BAR 2 and under which names they appear. */

#include "eth_debugfs.h"

#define ETH_DESERIALIZER 0x800080
#define ETH_SERIALIZER 0x8000C0

#define ETH_BRISAL_MAC 0x1000000
#define ETH_BRISAL_RXBUF 0x1000400
#define ETH_BRISAL_TXBUF 0x1000800
#define ETH_BRISAL_TX_PAD 0x1000C00

#define ETH_OSTREL_TX_INSP 0x800
#define ETH_OSTREL_TX_STRIP 0x880
#define ETH_OSTREL_TX_PAD 0x900
#define ETH_OSTREL_TXBUF 0x0
#define ETH_OSTREL_RXBUF 0x400
#define ETH_OSTREL_PORT_MAC(port) (0x100000u * ((port) + 1))
#define ETH_OSTREL_RX_INSP 0x1000 /* from the port's MAC */
#define ETH_OSTREL_RX_TAG 0x1080 /* from the port's MAC */

/* Redundancy: one snooper and one multiplexer for each pair of ports. */
static const struct {
	u8 ports[2];
	u32 snooper;
	u32 mux;
} eth_redundancy_pairs[ETH_REDUNDANCY_PAIRS] = {
	{ { 0, 1 }, 0x1000, 0x1100 },
	{ { 2, 3 }, 0x1040, 0x1120 },
};

static void eth_window(struct eth_component *c, void __iomem *base, u32 offset)
{
	c->base = base;
	c->offset = offset;
}

static void eth_buffer_window(struct eth_channel_component *buffer,
			      void __iomem *base, u32 offset, u8 channels)
{
	eth_window(&buffer->component, base, offset);
	buffer->channel_count = channels;
}

static void eth_brisal_tree(struct list_head *files, struct dentry *parent,
			    struct eth_system *s, void __iomem *base)
{
	struct dentry *dir = debugfs_create_dir("brisal", parent);

	eth_window(&s->brisal_mac, base, ETH_BRISAL_MAC);
	eth_mac_debugfs_init(files, dir, &s->brisal_mac);
	eth_buffer_window(&s->brisal_rxbuf, base, ETH_BRISAL_RXBUF, 1);
	eth_rxbuf_debugfs_init(files, dir, &s->brisal_rxbuf);
	eth_buffer_window(&s->brisal_txbuf, base, ETH_BRISAL_TXBUF, 1);
	eth_txbuf_debugfs_init(files, dir, &s->brisal_txbuf);
	eth_window(&s->brisal_tx_pad, base, ETH_BRISAL_TX_PAD);
	eth_8021q_padder_debugfs_init(files, dir, &s->brisal_tx_pad, "tx_pad");
}

static void eth_ostrel_tree(struct list_head *files, struct dentry *parent,
			    struct eth_system *s, void __iomem *base)
{
	struct dentry *dir = debugfs_create_dir("ostrel", parent);
	struct dentry *sub;
	char name[16];
	unsigned int i;

	eth_window(&s->tx_insp, base, ETH_OSTREL_TX_INSP);
	eth_8021ad_inspector_debugfs_init(files, dir, &s->tx_insp, "tx_insp");
	eth_window(&s->tx_strip, base, ETH_OSTREL_TX_STRIP);
	eth_8021ad_stripper_debugfs_init(files, dir, &s->tx_strip, "tx_strip");
	eth_window(&s->tx_pad, base, ETH_OSTREL_TX_PAD);
	eth_8021q_padder_debugfs_init(files, dir, &s->tx_pad, "tx_pad");
	eth_buffer_window(&s->txbuf, base, ETH_OSTREL_TXBUF, ETH_MAX_CHANNELS);
	eth_txbuf_debugfs_init(files, dir, &s->txbuf);
	eth_buffer_window(&s->rxbuf, base, ETH_OSTREL_RXBUF, ETH_MAX_CHANNELS);
	eth_rxbuf_debugfs_init(files, dir, &s->rxbuf);

	for (i = 0; i < ETH_OSTREL_PORTS; i++) {
		u32 mac = ETH_OSTREL_PORT_MAC(i);

		snprintf(name, sizeof(name), "port%1u", i);
		sub = debugfs_create_dir(name, dir);
		eth_window(&s->ports[i].mac, base, mac);
		eth_window(&s->ports[i].rx_insp, base,
			   mac + ETH_OSTREL_RX_INSP);
		eth_window(&s->ports[i].rx_tag, base, mac + ETH_OSTREL_RX_TAG);
		eth_mac_debugfs_init(files, sub, &s->ports[i].mac);
		eth_8021ad_inspector_debugfs_init(
			files, sub, &s->ports[i].rx_insp, "rx_insp");
		eth_8021ad_tagger_debugfs_init(files, sub, &s->ports[i].rx_tag,
					       "rx_tag");
	}

	sub = debugfs_create_dir("redundancy", dir);
	for (i = 0; i < ETH_REDUNDANCY_PAIRS; i++) {
		const u8 *ports = eth_redundancy_pairs[i].ports;

		eth_window(&s->redundancy[i].snooper, base,
			   eth_redundancy_pairs[i].snooper);
		snprintf(name, sizeof(name), "snooper%1u%1u", ports[0],
			 ports[1]);
		eth_snooper_debugfs_init(files, sub, &s->redundancy[i].snooper,
					 name);
		eth_window(&s->redundancy[i].mux, base,
			   eth_redundancy_pairs[i].mux);
		snprintf(name, sizeof(name), "mux%1u%1u", ports[0], ports[1]);
		eth_mux_debugfs_init(files, sub, &s->redundancy[i].mux, name);
	}
}

void eth_teng_debugfs_init(struct list_head *files, struct dentry *parent,
			   struct eth_system *system, void __iomem *base,
			   bool brisal)
{
	eth_window(&system->deserializer, base, ETH_DESERIALIZER);
	eth_deserializer_debugfs_init(files, parent, &system->deserializer);
	eth_window(&system->serializer, base, ETH_SERIALIZER);
	eth_serializer_debugfs_init(files, parent, &system->serializer);
	if (brisal)
		eth_brisal_tree(files, parent, system, base);
	else
		eth_ostrel_tree(files, parent, system, base);
}
