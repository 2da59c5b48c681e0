#pragma once
/*
 * The panel-network device "nerin0" of a board with DMA: frames between the network stack and
 * the FPGA's Ethernet pipeline, moved by the board's TX and RX mSGDMA engines in BAR 2. One
 * board per system: the module holds one device.
 *
 * Probe and remove run in process context; the completions run from the DMA interrupt handlers
 * and do nothing while the board has no device.
 */

struct nerin_pcie_device;

/* Creates and registers the device: 0, -ENOMEM or -ENODEV. */
int nerin_pcie_net_probe(struct nerin_pcie_device *dev);
/* Unregisters and frees the device when there is one. */
void nerin_pcie_net_remove(void);
void nerin_pcie_net_tx_complete(struct nerin_pcie_device *dev);
void nerin_pcie_net_rx_complete(struct nerin_pcie_device *dev);
