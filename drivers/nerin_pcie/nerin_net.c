// SPDX-License-Identifier: GPL-2.0
/*
 * The panel-network device: two 64 KiB transmit buffers sent alternately by the TX engine, and
 * a ring of 256 receive buffers of 4 KiB that the RX engine fills with several frames each. A
 * stimulus every 100 jiffies restarts the RX engine when an interrupt went missing or the engine stalled.
 *
 * Lock order: none nests. The TX lock guards the fill index, TX busy and the buffers' waiting
 * lengths; the RX lock is held by the receive tasklet for a whole pass, and the timer only looks
 * at it. open is true from the end of open until release starts; interrupts, the stimulus and
 * the tasklets do nothing while it is false.
 */

#include "nerin_net.h"
#include "nerin_net_frame.h"
#include "nerin_pcie.h"

#define NERIN_NET_TX_DISPATCHER 0x800000
#define NERIN_NET_TX_PREFETCHER 0x800020
#define NERIN_NET_RX_DISPATCHER 0x800040
#define NERIN_NET_RX_PREFETCHER 0x800060
#define NERIN_NET_ENGINE_BAR 2
#define NERIN_NET_RX_POLL_FREQ 1024
#define NERIN_NET_RX_STIM_JIFFIES 100
#define NERIN_NET_RX_VECTOR 3
#define NERIN_NET_TX_VECTOR 4

/* Locally administered unicast address: the board has no address of its own. */
static const u8 nerin_net_hw_addr[ETH_ALEN] = { 0x02, 0x4e, 0x45,
						0x52, 0x00, 0x01 };

struct nerin_net_tx_buffer {
	u8 *cpu;
	dma_addr_t bus;
	u32 waiting; /* length of the frame waiting in it, 0 when free */
	u32 frames; /* frames placed in it since its last transmission */
};

struct nerin_net_priv {
	struct nerin_pcie_device *board;
	struct net_device_stats stats;
	struct net_device *ndev;
	u32 port_in_tag;
	bool open;

	struct nerin_net_tx_buffer tx[2];
	u32 fill;
	struct msgdma_engine *tx_engine;
	u32 tx_busy;
	struct msgdma_descriptor *tx_desc;
	dma_addr_t tx_desc_bus;
	spinlock_t tx_lock;

	struct msgdma_descriptor *rx_ring;
	dma_addr_t rx_ring_bus;
	u8 *rx_cpu[NERIN_NET_RX_BUFFERS];
	dma_addr_t rx_bus[NERIN_NET_RX_BUFFERS];
	struct msgdma_engine *rx_engine;
	spinlock_t rx_lock;
	struct delayed_work
		rx_stim; /* stopping an engine sleeps: work, not a timer */

	struct dentry *debugfs_tx;
	struct dentry *debugfs_rx;
};

static struct net_device *nerin_pcie_net_dev;

static void nerin_pcie_net_tx_complete_do_tasklet(struct tasklet_struct *t);
static void nerin_pcie_net_rx_complete_do_tasklet(struct tasklet_struct *t);
static DECLARE_TASKLET(nerin_pcie_net_tx_complete_tasklet,
		       nerin_pcie_net_tx_complete_do_tasklet);
static DECLARE_TASKLET(nerin_pcie_net_rx_complete_tasklet,
		       nerin_pcie_net_rx_complete_do_tasklet);

static struct device *nerin_net_dma_dev(struct nerin_net_priv *priv)
{
	return &priv->board->pdev->dev;
}

static struct nerin_net_priv *nerin_net_open_priv(void)
{
	struct net_device *ndev = READ_ONCE(nerin_pcie_net_dev);
	struct nerin_net_priv *priv;

	if (!ndev)
		return NULL;
	priv = netdev_priv(ndev);
	return READ_ONCE(priv->open) ? priv : NULL;
}

static struct msgdma_engine *nerin_net_engine(struct nerin_net_priv *priv,
					      u32 dispatcher, u32 prefetcher)
{
	struct msgdma_engine *engine = kzalloc(sizeof(*engine), GFP_KERNEL);

	if (!engine)
		return NULL;
	engine->base = priv->board->bars[NERIN_NET_ENGINE_BAR].address;
	engine->dispatcher = dispatcher;
	engine->prefetcher = prefetcher;
	return engine;
}

static void nerin_net_free_tx_buffers(struct nerin_net_priv *priv)
{
	int i = 2;

	while (i--) {
		if (!priv->tx[i].cpu)
			continue;
		dma_unmap_single(nerin_net_dma_dev(priv), priv->tx[i].bus,
				 NERIN_NET_TX_BUFFER_BYTES, DMA_TO_DEVICE);
		kfree(priv->tx[i].cpu);
		priv->tx[i].cpu = NULL;
	}
}

static void nerin_net_free_rx_buffers(struct nerin_net_priv *priv)
{
	int i = NERIN_NET_RX_BUFFERS;

	while (i--) {
		if (!priv->rx_cpu[i])
			continue;
		dma_unmap_single(nerin_net_dma_dev(priv), priv->rx_bus[i],
				 NERIN_NET_RX_BUFFER_BYTES, DMA_FROM_DEVICE);
		kfree(priv->rx_cpu[i]);
		priv->rx_cpu[i] = NULL;
	}
}

/* Frees what open built, in reverse; each part only when it exists. */
static void nerin_net_free_all(struct nerin_net_priv *priv)
{
	struct device *dma_dev = nerin_net_dma_dev(priv);

	kfree(priv->rx_engine);
	priv->rx_engine = NULL;
	nerin_net_free_rx_buffers(priv);
	if (priv->rx_ring) {
		msgdma_free_descriptor_ring(NERIN_NET_RX_BUFFERS, priv->rx_ring,
					    priv->rx_ring_bus, dma_dev);
		priv->rx_ring = NULL;
	}
	if (priv->tx_desc) {
		msgdma_free_descriptor_list(1, priv->tx_desc, priv->tx_desc_bus,
					    dma_dev);
		priv->tx_desc = NULL;
	}
	kfree(priv->tx_engine);
	priv->tx_engine = NULL;
	nerin_net_free_tx_buffers(priv);
}

static int nerin_net_setup_tx(struct nerin_net_priv *priv)
{
	struct device *dma_dev = nerin_net_dma_dev(priv);
	struct msgdma_descriptor *desc;
	int result;
	int i;

	for (i = 0; i < 2; i++) {
		priv->tx[i].cpu =
			kzalloc(NERIN_NET_TX_BUFFER_BYTES, GFP_KERNEL);
		if (!priv->tx[i].cpu) {
			nerin_log(
				"nerin_pcie_netError: could not allocate TX buffer\n");
			return -1;
		}
		priv->tx[i].bus = dma_map_single(dma_dev, priv->tx[i].cpu,
						 NERIN_NET_TX_BUFFER_BYTES,
						 DMA_TO_DEVICE);
		if (dma_mapping_error(dma_dev, priv->tx[i].bus)) {
			nerin_log(
				"nerin_pcie_netError: unable to map TX buffer memory to dma space\n");
			kfree(priv->tx[i].cpu);
			priv->tx[i].cpu = NULL;
			return -1;
		}
		priv->tx[i].waiting = 0;
		priv->tx[i].frames = 0;
	}
	priv->fill = 0;
	priv->tx_busy = 0;
	spin_lock_init(&priv->tx_lock);
	priv->tx_engine = nerin_net_engine(priv, NERIN_NET_TX_DISPATCHER,
					   NERIN_NET_TX_PREFETCHER);
	if (!priv->tx_engine) {
		nerin_log("nerin_pcie_netError: could not allocate TX dma\n");
		return -1;
	}
	result = msgdma_build_descriptor_list(1, &priv->tx_desc,
					      &priv->tx_desc_bus, dma_dev);
	if (result) {
		nerin_log("Error: unable to setup tx descriptor list: %d\n",
			  result);
		return -1;
	}
	/* The engine writes to its stream output. */
	desc = priv->tx_desc;
	desc->write_addr_lo = 0;
	desc->write_addr_hi = 0;
	desc->control = (desc->control & ~0xFFFFu) | MSGDMA_CTRL_GO |
			(desc->control & 0x3C00u) | MSGDMA_CTRL_GEN_SOP |
			MSGDMA_CTRL_GEN_EOP | MSGDMA_CTRL_TC_IRQ_EN |
			MSGDMA_CTRL_ET_IRQ_EN;
	return 0;
}

static int nerin_net_setup_rx(struct nerin_net_priv *priv)
{
	struct device *dma_dev = nerin_net_dma_dev(priv);
	int result;
	u32 j;

	result = msgdma_build_descriptor_ring(NERIN_NET_RX_BUFFERS,
					      &priv->rx_ring,
					      &priv->rx_ring_bus, dma_dev);
	if (result) {
		nerin_log("Error: unable to setup rx descriptor list: %d\n",
			  result);
		return -1;
	}
	for (j = 0; j < NERIN_NET_RX_BUFFERS; j++) {
		priv->rx_cpu[j] =
			kzalloc(NERIN_NET_RX_BUFFER_BYTES, GFP_KERNEL);
		if (!priv->rx_cpu[j]) {
			nerin_log(
				"nerin_pcie_netError: could not allocate RX buffer\n");
			return -1;
		}
		priv->rx_bus[j] = dma_map_single(dma_dev, priv->rx_cpu[j],
						 NERIN_NET_RX_BUFFER_BYTES,
						 DMA_FROM_DEVICE);
		if (dma_mapping_error(dma_dev, priv->rx_bus[j])) {
			nerin_log(
				"nerin_pcie_netError: Unable to map RX buffer memory to dma space\n");
			kfree(priv->rx_cpu[j]);
			priv->rx_cpu[j] = NULL;
			return -1;
		}
	}
	priv->rx_engine = nerin_net_engine(priv, NERIN_NET_RX_DISPATCHER,
					   NERIN_NET_RX_PREFETCHER);
	if (!priv->rx_engine) {
		nerin_log("nerin_pcie_netError: could not allocate RX dma\n");
		return -1;
	}
	spin_lock_init(&priv->rx_lock);
	for (j = 0; j < NERIN_NET_RX_BUFFERS; j++) {
		struct msgdma_descriptor *desc = &priv->rx_ring[j];
		u32 low = desc->control & 0xFFFFu;

		/* The engine reads its stream input into buffer j. */
		desc->read_addr_lo = 0;
		desc->read_addr_hi = 0;
		desc->length = NERIN_NET_RX_BUFFER_BYTES;
		desc->write_addr_lo = lower_32_bits(priv->rx_bus[j]);
		desc->write_addr_hi = upper_32_bits(priv->rx_bus[j]);
		low = (low & 0x2F00u) | MSGDMA_CTRL_END_ON_EOP |
		      MSGDMA_CTRL_TC_IRQ_EN | MSGDMA_CTRL_ET_IRQ_EN;
		desc->control = (desc->control & ~0xFFFFu) | low |
				MSGDMA_CTRL_GO | MSGDMA_CTRL_OWNED_BY_HW;
	}
	dma_sync_single_for_device(dma_dev, priv->rx_ring_bus,
				   NERIN_NET_RX_BUFFERS *
					   MSGDMA_DESCRIPTOR_BYTES,
				   DMA_BIDIRECTIONAL);
	msgdma_start(priv->rx_engine, priv->rx_ring_bus,
		     NERIN_NET_RX_POLL_FREQ);
	return 0;
}

static void nerin_pcie_net_rx_poll(struct work_struct *work);

/* dev_addr is const from 5.15 on: the address is set through eth_hw_addr_set. */
static void nerin_net_set_hw_addr(struct net_device *ndev)
{
#if LINUX_VERSION_CODE >= KERNEL_VERSION(5, 15, 0)
	eth_hw_addr_set(ndev, nerin_net_hw_addr);
#else
	memcpy(ndev->dev_addr, nerin_net_hw_addr, ETH_ALEN);
#endif
}

static int nerin_net_open(struct net_device *ndev)
{
	struct nerin_net_priv *priv = netdev_priv(ndev);
	struct dentry *root = priv->board->debugfs_root;

	if (nerin_net_setup_tx(priv) || nerin_net_setup_rx(priv)) {
		nerin_net_free_all(priv);
		return -1;
	}
	WRITE_ONCE(priv->open, true);
	INIT_DELAYED_WORK(&priv->rx_stim, nerin_pcie_net_rx_poll);
	schedule_delayed_work(&priv->rx_stim, NERIN_NET_RX_STIM_JIFFIES);
	if (root) {
		priv->debugfs_tx = debugfs_create_dir("ethdmatx", root);
		msgdma_debugfs_init(priv->debugfs_tx, priv->tx_engine);
		priv->debugfs_rx = debugfs_create_dir("ethdmarx", root);
		msgdma_debugfs_init(priv->debugfs_rx, priv->rx_engine);
	}
	nerin_net_set_hw_addr(ndev);
	netif_start_queue(ndev);
	return 0;
}

static void nerin_net_sync_irq(struct nerin_net_priv *priv, unsigned int vector)
{
	if (vector < priv->board->irq_count)
		synchronize_irq(pci_irq_vector(priv->board->pdev, vector));
}

/* Nothing is freed while an engine, an interrupt handler, the stimulus or a tasklet can still
 * use it: the stimulus goes first (it restarts the RX engine and schedules a tasklet), then the engines
 * stop, the handlers finish and the tasklets are killed. */
static int nerin_net_release(struct net_device *ndev)
{
	struct nerin_net_priv *priv = netdev_priv(ndev);
	int result;

	netif_stop_queue(ndev);
	WRITE_ONCE(priv->open, false);
	cancel_delayed_work_sync(&priv->rx_stim);
	result = msgdma_stop(priv->tx_engine);
	if (result)
		nerin_log("nerin_pcie_net TX DMA engine did not stop %d\n",
			  result);
	result = msgdma_stop(priv->rx_engine);
	if (result)
		nerin_log("nerin_pcie_net RX DMA engine did not stop %d\n",
			  result);
	nerin_net_sync_irq(priv, NERIN_NET_RX_VECTOR);
	nerin_net_sync_irq(priv, NERIN_NET_TX_VECTOR);
	tasklet_kill(&nerin_pcie_net_tx_complete_tasklet);
	tasklet_kill(&nerin_pcie_net_rx_complete_tasklet);
	debugfs_remove_recursive(priv->debugfs_rx);
	debugfs_remove_recursive(priv->debugfs_tx);
	priv->debugfs_rx = NULL;
	priv->debugfs_tx = NULL;
	nerin_net_free_all(priv);
	return 0;
}

/* With the TX lock held and the engine idle. */
static void nerin_net_do_tx_dma(struct nerin_net_priv *priv,
				struct nerin_net_tx_buffer *buffer)
{
	struct device *dma_dev = nerin_net_dma_dev(priv);
	struct msgdma_descriptor *desc = priv->tx_desc;

	dma_sync_single_for_cpu(dma_dev, priv->tx_desc_bus,
				MSGDMA_SINGLE_LIST_BYTES, DMA_BIDIRECTIONAL);
	dma_sync_single_for_cpu(dma_dev, buffer->bus, NERIN_NET_TX_BUFFER_BYTES,
				DMA_TO_DEVICE);
	desc->read_addr_lo = lower_32_bits(buffer->bus);
	desc->read_addr_hi = upper_32_bits(buffer->bus);
	desc->control |= MSGDMA_CTRL_OWNED_BY_HW;
	desc->length = nerin_net_tx_dma_length(buffer->waiting);
	dma_sync_single_for_device(dma_dev, priv->tx_desc_bus,
				   MSGDMA_SINGLE_LIST_BYTES, DMA_BIDIRECTIONAL);
	dma_sync_single_for_device(dma_dev, buffer->bus,
				   NERIN_NET_TX_BUFFER_BYTES, DMA_TO_DEVICE);
	msgdma_start(priv->tx_engine, priv->tx_desc_bus, 0);
	buffer->waiting = 0;
	buffer->frames = 0;
}

static netdev_tx_t nerin_net_tx(struct sk_buff *skb, struct net_device *ndev)
{
	struct nerin_net_priv *priv = netdev_priv(ndev);
	u8 copy[NERIN_NET_TX_HEADER_BYTES];
	struct nerin_net_tx_buffer *buffer;
	const u8 *header;
	unsigned long flags;
	u32 header_len = 0;
	u32 len = skb->len;

	header =
		skb_header_pointer(skb, 0, min_t(u32, len, sizeof(copy)), copy);
	if (!header)
		goto drop;
	switch (nerin_net_tx_check(header, len, &header_len)) {
	case NERIN_NET_TX_SEND:
		break;
	case NERIN_NET_TX_TOO_BIG:
		nerin_log(
			"nerin_pcie_net Error: packet is too big len = %d, max = %d\n",
			(int)len, (int)NERIN_NET_MTU);
		goto drop;
	case NERIN_NET_TX_LENGTH_MISMATCH:
		nerin_log(
			"nerin_pcie_net Error: packet len %d does not match zorvin header %d\n",
			(int)len, (int)header_len);
		goto drop;
	default:
		goto drop;
	}

	spin_lock_irqsave(&priv->tx_lock, flags);
	buffer = &priv->tx[priv->fill];
	if (buffer->waiting) {
		if (net_ratelimit())
			nerin_log("nerin_pcie_net TX dropped packet\n");
		priv->stats.tx_dropped++;
		spin_unlock_irqrestore(&priv->tx_lock, flags);
		goto drop;
	}
	/* The frame may be in fragments; the port is rewritten in the copy, never in a buffer
	 * that the stack may share with a capture. */
	skb_copy_bits(skb, 0, buffer->cpu, len);
	if (priv->port_in_tag)
		nerin_net_tx_move_port(buffer->cpu);
	buffer->frames++;
	buffer->waiting = len;
	if (priv->tx_busy) {
		netif_stop_queue(ndev);
	} else {
		nerin_net_do_tx_dma(priv, buffer);
		priv->tx_busy = 1;
		priv->fill ^= 1;
	}
	priv->stats.tx_packets++;
	priv->stats.tx_bytes += len;
	spin_unlock_irqrestore(&priv->tx_lock, flags);
drop:
	dev_kfree_skb_any(skb);
	return NETDEV_TX_OK;
}

static void nerin_pcie_net_tx_complete_do_tasklet(struct tasklet_struct *t)
{
	struct nerin_net_priv *priv = nerin_net_open_priv();
	struct nerin_net_tx_buffer *buffer;
	unsigned long flags;

	(void)t;
	if (!priv)
		return;
	spin_lock_irqsave(&priv->tx_lock, flags);
	buffer = &priv->tx[priv->fill];
	if (buffer->waiting) {
		nerin_net_do_tx_dma(priv, buffer);
		priv->fill ^= 1;
	} else {
		priv->tx_busy = 0;
	}
	if (netif_queue_stopped(priv->ndev))
		netif_wake_queue(priv->ndev);
	spin_unlock_irqrestore(&priv->tx_lock, flags);
}

/* false when no socket buffer was left: the rest of the receive buffer is given up. */
static bool nerin_net_rx_deliver(struct nerin_net_priv *priv, const u8 *frame,
				 u32 len)
{
	struct sk_buff *skb = netdev_alloc_skb(priv->ndev, len);

	if (!skb) {
		nerin_log("nerin_pcie_net Unable to alloc skb\n");
		priv->stats.rx_dropped++;
		return false;
	}
	skb_put_data(skb, frame, len);
	skb->protocol = eth_type_trans(skb, priv->ndev);
	skb->ip_summed = CHECKSUM_UNNECESSARY;
	priv->stats.rx_packets++;
	priv->stats.rx_bytes += len;
	netif_rx(skb);
	return true;
}

/* Splits one filled receive buffer into frames and passes them up. */
static void nerin_net_rx_buffer(struct nerin_net_priv *priv, u32 j)
{
	struct msgdma_descriptor *desc = &priv->rx_ring[j];
	u32 remaining = nerin_net_rx_filled(desc->actual_bytes);
	u8 *frame = priv->rx_cpu[j];
	u32 len = 0;
	u32 type = 0;

	for (;;) {
		switch (nerin_net_rx_next(frame, remaining, priv->port_in_tag,
					  &len, &type)) {
		case NERIN_NET_RX_FRAME:
			break;
		case NERIN_NET_RX_UNHANDLED:
			nerin_log(
				"nerin_pcie_net Unhandled ethertype 0x%x buffer_remaining %u\n",
				type, remaining);
			priv->stats.rx_dropped++;
			return;
		case NERIN_NET_RX_OVERRUN:
			nerin_log(
				"nerin_pcie_net Buffer length overrun length %d remaining %d\n",
				(int)len, (int)remaining);
			return;
		default:
			return;
		}
		if (!nerin_net_rx_deliver(priv, frame, len))
			return;
		frame += len;
		remaining -= len;
	}
}

static void nerin_pcie_net_rx_complete_do_tasklet(struct tasklet_struct *t)
{
	struct nerin_net_priv *priv = nerin_net_open_priv();
	struct device *dma_dev;
	u32 j;

	(void)t;
	if (!priv)
		return;
	dma_dev = nerin_net_dma_dev(priv);
	spin_lock(&priv->rx_lock);
	dma_sync_single_for_cpu(dma_dev, priv->rx_ring_bus,
				NERIN_NET_RX_BUFFERS * MSGDMA_DESCRIPTOR_BYTES,
				DMA_BIDIRECTIONAL);
	for (j = 0; j < NERIN_NET_RX_BUFFERS; j++) {
		struct msgdma_descriptor *desc = &priv->rx_ring[j];

		if (desc->control & MSGDMA_CTRL_OWNED_BY_HW)
			continue;
		dma_sync_single_for_cpu(dma_dev, priv->rx_bus[j],
					NERIN_NET_RX_BUFFER_BYTES,
					DMA_FROM_DEVICE);
		nerin_net_rx_buffer(priv, j);
		/* The buffer goes back to the engine whatever it held. */
		dma_sync_single_for_device(dma_dev, priv->rx_bus[j],
					   NERIN_NET_RX_BUFFER_BYTES,
					   DMA_FROM_DEVICE);
		desc->control |= MSGDMA_CTRL_OWNED_BY_HW;
		dma_sync_single_for_device(
			dma_dev,
			priv->rx_ring_bus + j * MSGDMA_DESCRIPTOR_BYTES,
			MSGDMA_DESCRIPTOR_BYTES, DMA_BIDIRECTIONAL);
	}
	spin_unlock(&priv->rx_lock);
}

static void nerin_net_schedule_rx(struct nerin_net_priv *priv)
{
	msgdma_clearint(priv->rx_engine);
	tasklet_schedule(&nerin_pcie_net_rx_complete_tasklet);
}

/* Guards against a lost interrupt or a stalled RX engine. */
static void nerin_pcie_net_rx_poll(struct work_struct *work)
{
	struct nerin_net_priv *priv = container_of(
		to_delayed_work(work), struct nerin_net_priv, rx_stim);
	bool working = spin_is_locked(&priv->rx_lock);
	int result;
	u32 j;

	if (!READ_ONCE(priv->open))
		return;
	dma_sync_single_for_cpu(nerin_net_dma_dev(priv), priv->rx_ring_bus,
				NERIN_NET_RX_BUFFERS * MSGDMA_DESCRIPTOR_BYTES,
				DMA_BIDIRECTIONAL);
	for (j = 0; j < NERIN_NET_RX_BUFFERS && !working; j++) {
		if (priv->rx_ring[j].control & MSGDMA_CTRL_OWNED_BY_HW)
			continue;
		nerin_log(
			"nerin_pcie_net RX Stim: found descriptor not owned by HW, IRQ %d\n",
			(int)(msgdma_pf_read(priv->rx_engine,
					     MSGDMA_PF_STATUS) &
			      MSGDMA_PSTATUS_IRQ));
		nerin_net_schedule_rx(priv);
		goto rearm;
	}
	if (msgdma_busy(priv->rx_engine))
		goto rearm;
	if (msgdma_irq(priv->rx_engine) && !spin_is_locked(&priv->rx_lock)) {
		nerin_log("nerin_pcie_net RX Stim: found missed IRQ\n");
		nerin_net_schedule_rx(priv);
		goto rearm;
	}
	nerin_log(
		"nerin_pcie_net RX Stim: DMA engine not busy, attempting restart\n");
	result = msgdma_stop(priv->rx_engine);
	if (result) {
		nerin_log(
			"nerin_pcie_net RX Stim: Failed to stop DMA engine %d\n",
			result);
	} else {
		msgdma_dispatcher_reset(priv->rx_engine);
		msgdma_start(priv->rx_engine, priv->rx_ring_bus,
			     NERIN_NET_RX_POLL_FREQ);
	}
rearm:
	schedule_delayed_work(&priv->rx_stim, NERIN_NET_RX_STIM_JIFFIES);
}

void nerin_pcie_net_tx_complete(struct nerin_pcie_device *dev)
{
	struct nerin_net_priv *priv = nerin_net_open_priv();

	(void)dev;
	if (!priv)
		return;
	msgdma_clearint(priv->tx_engine);
	tasklet_schedule(&nerin_pcie_net_tx_complete_tasklet);
}

void nerin_pcie_net_rx_complete(struct nerin_pcie_device *dev)
{
	struct nerin_net_priv *priv = nerin_net_open_priv();

	(void)dev;
	if (priv)
		nerin_net_schedule_rx(priv);
}

static struct net_device_stats *nerin_net_stats(struct net_device *ndev)
{
	struct nerin_net_priv *priv = netdev_priv(ndev);

	return &priv->stats;
}

static int nerin_net_config(struct net_device *ndev, struct ifmap *map)
{
	(void)ndev;
	(void)map;
	return 0;
}

static const struct net_device_ops nerin_net_netdev_ops = {
	.ndo_open = nerin_net_open,
	.ndo_stop = nerin_net_release,
	.ndo_start_xmit = nerin_net_tx,
	.ndo_set_config = nerin_net_config,
	.ndo_get_stats = nerin_net_stats,
};

static void nerin_pcie_net_init(struct net_device *ndev)
{
	struct nerin_net_priv *priv = netdev_priv(ndev);

	ether_setup(ndev);
	ndev->flags |= IFF_NOARP;
	ndev->netdev_ops = &nerin_net_netdev_ops;
	memset(priv, 0, sizeof(*priv));
	priv->ndev = ndev;
}

int nerin_pcie_net_probe(struct nerin_pcie_device *dev)
{
	struct net_device *ndev;
	struct nerin_net_priv *priv;
	int result;

	ndev = alloc_netdev(sizeof(struct nerin_net_priv), "nerin%d",
			    NET_NAME_UNKNOWN, nerin_pcie_net_init);
	if (!ndev)
		return -ENOMEM;
	priv = netdev_priv(ndev);
	priv->board = dev;
	priv->port_in_tag = (dev->board & NERIN_BOARD_PORT_IN_TAG) ? 1 : 0;
	SET_NETDEV_DEV(ndev, &dev->pdev->dev);
	result = register_netdev(ndev);
	if (result) {
		nerin_log("Error registering nerin net device %d\n", result);
		free_netdev(ndev);
		return -ENODEV;
	}
	WRITE_ONCE(nerin_pcie_net_dev, ndev);
	return 0;
}

void nerin_pcie_net_remove(void)
{
	struct net_device *ndev = nerin_pcie_net_dev;

	if (!ndev)
		return;
	/* Unregistering closes an open device first. */
	unregister_netdev(ndev);
	WRITE_ONCE(nerin_pcie_net_dev, NULL);
	/* A handler that read the pointer before it was cleared is done before the memory goes. */
	nerin_net_sync_irq(netdev_priv(ndev), NERIN_NET_RX_VECTOR);
	nerin_net_sync_irq(netdev_priv(ndev), NERIN_NET_TX_VECTOR);
	free_netdev(ndev);
}
