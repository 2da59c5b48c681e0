// SPDX-License-Identifier: GPL-2.0
/*
 * PCI driver of the FPGA board: module life cycle, probe and remove, interrupts.
 *
 * Probe builds in a fixed order and every failure unwinds what was built, in reverse; remove is
 * the same unwinding. Nothing that lives in a BAR is built when that BAR is not mapped.
 */

#include "a2p.h"
#include "nerin_mmio_route.h"
#include "nerin_net.h"
#include "nerin_pcie.h"

static const struct pci_device_id nerin_id_table[] = {
	{ PCI_DEVICE(NERIN_PCI_VENDOR_ALTERA, 0xE005),
	  .driver_data = NERIN_BOARD_DMA | NERIN_BOARD_PORT_IN_TAG },
	{ PCI_DEVICE(NERIN_PCI_VENDOR_ALTERA, 0xE105),
	  .driver_data = NERIN_BOARD_DMA | NERIN_BOARD_PORT_IN_TAG },
	{ PCI_DEVICE(NERIN_PCI_VENDOR_ALTERA, 0xE205),
	  .driver_data = NERIN_BOARD_DMA },
	{ PCI_DEVICE(NERIN_PCI_VENDOR_ALTERA, 0xE305),
	  .driver_data = NERIN_BOARD_DMA | NERIN_BOARD_BRISAL },
	{ PCI_DEVICE(NERIN_PCI_VENDOR_ALTERA, 0xE008), .driver_data = 0 },
	{ PCI_DEVICE(NERIN_PCI_VENDOR_ALTERA, 0xE308),
	  .driver_data = NERIN_BOARD_BRISAL },
	{ 0 },
};
MODULE_DEVICE_TABLE(pci, nerin_id_table);

/* Bytes of each BAR that probe maps; 0 for a BAR that the driver does not use. */
static const resource_size_t barSizes[NERIN_BAR_COUNT] = {
	0x1000000, 0, 0x10000000, 0x10000000, 0x1000000, 0x10000
};

/* The push engines in BAR 0, by slot. */
static const struct {
	u32 dispatcher;
	u32 prefetcher;
	const char *debugfs_name;
} push_engines[NERIN_PUSH_SLOT_COUNT] = {
	{ 0x70020, 0x70000, "thumbnaildma" },
	{ 0x70080, 0x70060, "histogramdma" },
	{ 0x700E0, 0x700C0, "videooncanvasdma" },
};

static irqreturn_t nerin_isr(int irq, void *cookie)
{
	(void)irq;
	(void)cookie;
	return IRQ_HANDLED;
}

static irqreturn_t nerin_main_dma_isr(int irq, void *cookie)
{
	struct nerin_pcie_device *dev = cookie;

	(void)irq;
	if (!dev->maindma)
		return IRQ_HANDLED;
	/* The engine's interrupt is cleared before the waiter may start the next transfer. */
	msgdma_clearint(dev->maindma);
	smp_wmb();
	WRITE_ONCE(dev->maindma_done, 1);
	wake_up_interruptible(&dev->maindma_waitq);
	return IRQ_HANDLED;
}

static irqreturn_t nerin_net_rx_dma_isr(int irq, void *cookie)
{
	(void)irq;
	nerin_pcie_net_rx_complete(cookie);
	return IRQ_HANDLED;
}

static irqreturn_t nerin_net_tx_dma_isr(int irq, void *cookie)
{
	(void)irq;
	nerin_pcie_net_tx_complete(cookie);
	return IRQ_HANDLED;
}

/* Names and handlers of the MSI-X vectors; a vector in none of the ranges is "nerin-def". */
static const struct nerin_vector {
	unsigned int first;
	unsigned int last;
	const char *name;
	irq_handler_t handler;
} nerin_vectors[] = {
	{ 0, 0, "nerin-pcie", nerin_isr },
	{ 2, 2, "nerin-main-dma", nerin_main_dma_isr },
	{ 3, 3, "nerin-eth-10G-rx-dma", nerin_isr },
	{ 4, 4, "nerin-eth-10G-tx-dma", nerin_isr },
	{ 5, 5, "nerin-eth-10G-rxbuf", nerin_isr },
	{ 6, 9, "nerin-eth-10G-txbuf-rd", nerin_isr },
	{ 11, 14, "nerin-eth-10G-mac", nerin_isr },
	{ 15, 15, "nerin-eth-10G-txbuf-wr", nerin_isr },
	{ 18, 20, "nerin-eth-1G", nerin_isr },
	{ 21, 25, "nerin-eth-hw", nerin_isr },
	{ 26, 26, "nerin-thumbnail-dma", async_push_thumbnail_isr },
	{ 27, 27, "nerin-histogram-dma", async_push_histogram_isr },
	{ 28, 28, "nerin-video-on-canvas-dma",
	  async_push_video_on_canvas_dma_isr },
};

static const struct nerin_vector *nerin_vector_of(unsigned int vector)
{
	static const struct nerin_vector other = { 0, NERIN_MAX_VECTORS - 1,
						   "nerin-def", nerin_isr };
	size_t i;

	for (i = 0; i < ARRAY_SIZE(nerin_vectors); i++) {
		if (vector >= nerin_vectors[i].first &&
		    vector <= nerin_vectors[i].last)
			return &nerin_vectors[i];
	}
	return &other;
}

static void free_irqs(struct pci_dev *pdev, struct nerin_pcie_device *dev,
		      unsigned int requested)
{
	while (requested--)
		free_irq(pci_irq_vector(pdev, requested), dev);
}

static int nerin_pcie_setup_irq(struct pci_dev *pdev,
				struct nerin_pcie_device *dev)
{
	int granted =
		pci_alloc_irq_vectors(pdev, 1, NERIN_MAX_VECTORS, PCI_IRQ_MSIX);
	unsigned int i;

	if (granted < 0) {
		nerin_log("error allocating interrupt vectors\n");
		return -1;
	}
	for (i = 0; i < (unsigned int)granted; i++) {
		const struct nerin_vector *v = nerin_vector_of(i);
		irq_handler_t handler = v->handler;

		/* The panel-network device's engines complete on vectors 3 and 4. */
		if ((dev->board & NERIN_BOARD_DMA) && i == 3)
			handler = nerin_net_rx_dma_isr;
		else if ((dev->board & NERIN_BOARD_DMA) && i == 4)
			handler = nerin_net_tx_dma_isr;
		if (request_irq(pci_irq_vector(pdev, i), handler, 0, v->name,
				dev)) {
			nerin_log("error requesting irq %d\n", (int)pdev->irq);
			free_irqs(pdev, dev, i);
			pci_free_irq_vectors(pdev);
			return -1;
		}
	}
	dev->irq_count = granted;
	return 0;
}

static void nerin_pcie_teardown_irq(struct pci_dev *pdev,
				    struct nerin_pcie_device *dev)
{
	free_irqs(pdev, dev, dev->irq_count);
	pci_free_irq_vectors(pdev);
	dev->irq_count = 0;
}

static void map_bars(struct pci_dev *pdev, struct nerin_pcie_device *dev)
{
	int bar;

	for (bar = 0; bar < NERIN_BAR_COUNT; bar++) {
		void __iomem *address;

		if (!barSizes[bar] || pci_request_region(pdev, bar, "nerin"))
			continue;
		address = pci_iomap_range(pdev, bar, 0, barSizes[bar]);
		if (!address) {
			pci_release_region(pdev, bar);
			continue;
		}
		dev->bars[bar].address = address;
		dev->bars[bar].length = min_t(resource_size_t, barSizes[bar],
					      pci_resource_len(pdev, bar));
		dev->bars[bar].mapped = 1;
	}
}

static void unmap_bars(struct pci_dev *pdev, struct nerin_pcie_device *dev)
{
	int bar = NERIN_BAR_COUNT;

	while (bar--) {
		if (!dev->bars[bar].mapped)
			continue;
		pci_iounmap(pdev, dev->bars[bar].address);
		pci_release_region(pdev, bar);
		dev->bars[bar].mapped = 0;
		dev->bars[bar].address = NULL;
	}
}

static bool bar_holds(const struct nerin_pcie_device *dev, int bar, u64 end)
{
	return dev->bars[bar].mapped && dev->bars[bar].length >= end;
}

static void teardown_dma(struct nerin_pcie_device *dev)
{
	unsigned int slot = NERIN_PUSH_SLOT_COUNT;

	while (slot--)
		release_async_push_engine(dev, slot);
	dev->push_available = false;
	if (dev->maindma) {
		int result = msgdma_stop(dev->maindma);

		if (result)
			nerin_log(
				"nerin_pcie Error: main DMA engine did not stop (%d).\n",
				result);
		kfree(dev->maindma);
		dev->maindma = NULL;
	}
	if (dev->maindma_desc) {
		msgdma_free_descriptor_list(1, dev->maindma_desc,
					    dev->maindma_desc_bus,
					    &dev->pdev->dev);
		dev->maindma_desc = NULL;
	}
}

/* Main and push engines and the address translation. 0, or -1 when DMA cannot be set up at all.
 * Without the BARs that hold the engines and the table the board runs without DMA. */
static int setup_dma(struct nerin_pcie_device *dev)
{
	struct a2p_table table = { dev->bars[NERIN_A2P_BAR].address,
				   NERIN_A2P_OFFSET, NERIN_A2P_ENTRIES, 0 };
	struct device *dma_dev = &dev->pdev->dev;
	void __iomem *bar0 = dev->bars[0].address;
	unsigned int slot;
	u64 mask;
	int result;

	if (!bar_holds(dev, 0, NERIN_PUSH_ENGINES_END) ||
	    !bar_holds(dev, NERIN_A2P_BAR,
		       NERIN_A2P_OFFSET +
			       (u64)NERIN_A2P_ENTRIES * A2P_ENTRY_BYTES)) {
		nerin_log(
			"nerin_pcie Error: BAR 0 or BAR 4 is not mapped, running without DMA.\n");
		dev->board &= ~NERIN_BOARD_DMA;
		return 0;
	}
	/* The FPGA reaches host memory only through the translation table: DMA memory must lie in
     * what the table maps one to one. */
	mask = a2p_dma_mask(&table);
	if (!mask || dma_set_mask_and_coherent(dma_dev, mask)) {
		nerin_log("nerin_pcie Error: no suitable DMA available.\n");
		return -1;
	}
	result = msgdma_build_descriptor_list(1, &dev->maindma_desc,
					      &dev->maindma_desc_bus, dma_dev);
	if (result) {
		nerin_log("Error: unable to setup msgdma descriptor list: %d\n",
			  result);
		return -1;
	}
	dev->maindma = kzalloc(sizeof(*dev->maindma), GFP_KERNEL);
	if (!dev->maindma) {
		nerin_log("error allocating memory for dma privates\n");
		teardown_dma(dev);
		return -1;
	}
	dev->maindma->base = bar0;
	dev->maindma->dispatcher = NERIN_MAINDMA_DISPATCHER;
	dev->maindma->prefetcher = NERIN_MAINDMA_PREFETCHER;

	for (slot = 0; slot < NERIN_PUSH_SLOT_COUNT; slot++) {
		if (setup_async_push_engine(dev, slot, bar0,
					    push_engines[slot].dispatcher,
					    push_engines[slot].prefetcher))
			break;
	}
	if (slot == NERIN_PUSH_SLOT_COUNT) {
		dev->push_available = true;
	} else {
		while (slot--)
			release_async_push_engine(dev, slot);
	}
	a2p_initialise(&table);
	return 0;
}

/* The "10g" tree and the video-input and scheduler trees: each only where the mapping of its BAR
 * holds every register that its files reach. */
static void create_diagnostics_trees(struct nerin_pcie_device *dev)
{
	const struct {
		const char *name;
		struct video_block *block;
		u32 offset;
		u32 bytes;
		void (*init)(struct list_head *files, struct dentry *dir,
			     struct video_block *block);
	} video_trees[] = {
		{ "scheduler", &dev->scheduler, VIDEO_SCHEDULER_OFFSET,
		  VIDEO_SCHEDULER_BYTES, scheduler_debugfs_init },
		{ "hdmi", &dev->hdmi, VIDEO_HDMI_OFFSET, VIDEO_HDMI_BYTES,
		  hdmi_debugfs_init },
		{ "hdmi_gvi", &dev->hdmi_gvi, VIDEO_HDMI_GVI_OFFSET,
		  VIDEO_HDMI_GVI_BYTES, hdmi_gvi_debugfs_init },
		{ "sdi_mra", &dev->sdi_mra, VIDEO_SDI_MRA_OFFSET,
		  VIDEO_SDI_MRA_BYTES, sdi_mra_debugfs_init },
	};
	bool brisal = dev->board & NERIN_BOARD_BRISAL;
	struct dentry *dir;
	size_t i;

	if (bar_holds(dev, 2,
		      brisal ? ETH_TENG_BRISAL_END : ETH_TENG_OSTREL_END)) {
		dir = debugfs_create_dir("10g", dev->debugfs_root);
		eth_teng_debugfs_init(&dev->diag_files, dir, &dev->eth,
				      dev->bars[2].address, brisal);
	}
	if (bar_holds(dev, 3, XCVR_BAR_BYTES)) {
		char name[16];

		dir = debugfs_create_dir("xcvr", dev->debugfs_root);
		for (i = 0; i < XCVR_COUNT; i++) {
			xcvr_instance_init(&dev->xcvrs[i], dev->bars[3].address,
					   i * XCVR_STRIDE);
			snprintf(name, sizeof(name), "xcvr%1u",
				 (unsigned int)i);
			xcvr_debugfs_init(&dev->diag_files, dir, name,
					  &dev->xcvrs[i]);
		}
	}
	for (i = 0; i < ARRAY_SIZE(video_trees); i++) {
		if (!bar_holds(dev, 0,
			       (u64)video_trees[i].offset +
				       video_trees[i].bytes))
			continue;
		video_block_init(video_trees[i].block, dev->bars[0].address,
				 video_trees[i].offset);
		video_trees[i].init(&dev->diag_files,
				    debugfs_create_dir(video_trees[i].name,
						       dev->debugfs_root),
				    video_trees[i].block);
	}
}

static void create_debugfs(struct nerin_pcie_device *dev)
{
	struct dentry *dir;
	unsigned int slot;

	dev->debugfs_root = debugfs_create_dir("nerin", NULL);
	if (IS_ERR_OR_NULL(dev->debugfs_root)) {
		nerin_log("no debugfs support, skipping interface\n");
		dev->debugfs_root = NULL;
		return;
	}
	if (dev->maindma) {
		dir = debugfs_create_dir("maindma", dev->debugfs_root);
		msgdma_debugfs_init(dir, dev->maindma);
	}
	for (slot = 0; slot < NERIN_PUSH_SLOT_COUNT; slot++) {
		if (!dev->push[slot].engine)
			continue;
		dir = debugfs_create_dir(push_engines[slot].debugfs_name,
					 dev->debugfs_root);
		msgdma_debugfs_init(dir, dev->push[slot].engine);
	}
	create_diagnostics_trees(dev);
}

#if LINUX_VERSION_CODE >= KERNEL_VERSION(6, 2, 0)
static char *nerin_devnode(const struct device *device, umode_t *mode)
#else
static char *nerin_devnode(struct device *device, umode_t *mode)
#endif
{
	(void)device;
	/* Register windows reach the whole board: the node is for its owner only. */
	if (mode)
		*mode = 0600;
	return NULL;
}

/* The last reference to the node's device frees the record: probe holds one until remove, each
 * open file one until release, and the node's cdev one while a file opened through it is open. */
static void nerin_node_release(struct device *node)
{
	kfree(container_of(node, struct nerin_pcie_device, node));
}

static int create_node(struct nerin_pcie_device *dev)
{
	int result;

#if LINUX_VERSION_CODE >= KERNEL_VERSION(6, 4, 0)
	dev->class = class_create(NERIN_DRIVER_NAME);
#else
	dev->class = class_create(THIS_MODULE, NERIN_DRIVER_NAME);
#endif
	if (IS_ERR(dev->class)) {
		nerin_log("nerin_pcie Error: class_create failed.\n");
		return -1;
	}
	dev->class->devnode = nerin_devnode;
	result = dev_set_name(&dev->node, NERIN_DRIVER_NAME);
	if (result) {
		nerin_log("nerin_pcie Error: code %d. Couldn't name device.\n",
			  result);
		goto destroy_class;
	}
	dev->node.class = dev->class;
	dev->node.parent = &dev->pdev->dev;
	dev->node.devt = dev->devt;
	cdev_init(&dev->cdev, &drv_conf_fops);
	dev->cdev.owner = THIS_MODULE;
	/* The cdev holds the node's device from here on, so an open file outlives remove. */
	result = cdev_device_add(&dev->cdev, &dev->node);
	if (result) {
		nerin_log("nerin_pcie Error: code %d. Couldn't add device.\n",
			  result);
		goto destroy_class;
	}
	return 0;

destroy_class:
	dev->node.class = NULL;
	class_destroy(dev->class);
	return -1;
}

static void remove_node(struct nerin_pcie_device *dev)
{
	cdev_device_del(&dev->cdev, &dev->node);
	/* The class goes now; the node's device may live on while files are open. */
	dev->node.class = NULL;
	class_destroy(dev->class);
}

static int nerin_pci_probe(struct pci_dev *pdev, const struct pci_device_id *id)
{
	struct nerin_pcie_device *dev;
	int result;
	int bar;

	dev = kzalloc(sizeof(*dev), GFP_KERNEL);
	if (!dev) {
		nerin_log(
			"nerin_pcie Error: could not allocate memory for device structure.\n");
		return -ENOMEM;
	}
	/* From here on the record goes with its last reference (nerin_node_release), not kfree. */
	device_initialize(&dev->node);
	dev->node.release = nerin_node_release;
	init_rwsem(&dev->life_lock);
	init_waitqueue_head(&dev->life_waitq);
	INIT_LIST_HEAD(&dev->files);
	INIT_LIST_HEAD(&dev->diag_files);
	dev->pdev = pdev;
	dev->board = id->driver_data;
	pci_set_drvdata(pdev, dev);
	dev->cpu.vendor = boot_cpu_data.x86_vendor;
	dev->cpu.family = boot_cpu_data.x86;
	dev->cpu.model = boot_cpu_data.x86_model;

	result = pci_enable_device(pdev);
	if (result) {
		nerin_log(
			"nerin_pcie Error: pci_enable_device failed with %d.\n",
			result);
		goto free_dev;
	}
	if (nerin_mmio_route_needed(dev->cpu.vendor, dev->cpu.family,
				    dev->cpu.model) &&
	    nerin_mmio_route(pdev))
		goto disable;
	if (alloc_chrdev_region(&dev->devt, 0, 1, NERIN_DRIVER_NAME)) {
		nerin_log(
			"nerin_pcie Error: alloc_chrdev_region failed for configuration device node.\n");
		goto disable;
	}
	init_waitqueue_head(&dev->maindma_waitq);
	mutex_init(&dev->resourceMutex);
	mutex_init(&dev->maindma_mutex);
	for (bar = 0; bar < NERIN_BAR_COUNT; bar++)
		INIT_LIST_HEAD(&dev->windows[bar]);
	INIT_LIST_HEAD(&dev->dma_buffers);
	INIT_LIST_HEAD(&dev->push_rings);

	map_bars(pdev, dev);
	if ((dev->board & NERIN_BOARD_DMA) && setup_dma(dev))
		goto unmap;
	pci_set_master(pdev);
	if (nerin_pcie_setup_irq(pdev, dev))
		goto clear_master;
	if (create_node(dev))
		goto teardown_irq;
	create_debugfs(dev);
	if ((dev->board & NERIN_BOARD_DMA) && nerin_pcie_net_probe(dev))
		nerin_log("nerin_pcie Error: no panel-network device.\n");
	dev->probed = 1;
	return 0;

teardown_irq:
	nerin_pcie_teardown_irq(pdev, dev);
clear_master:
	pci_clear_master(pdev);
	teardown_dma(dev);
unmap:
	unmap_bars(pdev, dev);
	unregister_chrdev_region(dev->devt, 1);
disable:
	pci_disable_device(pdev);
free_dev:
	pci_set_drvdata(pdev, NULL);
	put_device(&dev->node);
	return -1;
}

static void nerin_pci_remove(struct pci_dev *pdev)
{
	struct nerin_pcie_device *dev = pci_get_drvdata(pdev);
	LIST_HEAD(mappers);
	size_t i;

	if (!dev)
		return;
	if (dev->probed) {
		if (dev->board & NERIN_BOARD_DMA)
			nerin_pcie_net_remove();
		/* Open files find the board gone from here on and never reach it again; what they hold
         * goes first (it came last), their user mappings before the memory under them. */
		nerin_files_disconnect(dev, &mappers);
		nerin_files_unmap(&mappers);
		nerin_files_release_resources(dev);
		debugfs_remove_recursive(dev->debugfs_root);
		/* No diagnostics file runs any more: what they reach can go. */
		diag_free_files(&dev->diag_files);
		for (i = 0; i < XCVR_COUNT; i++)
			xcvr_instance_release(&dev->xcvrs[i]);
		remove_node(dev);
		nerin_pcie_teardown_irq(pdev, dev);
		/* Bus mastering off first: no engine can touch host memory while it is torn down. */
		pci_clear_master(pdev);
		teardown_dma(dev);
		unmap_bars(pdev, dev);
		unregister_chrdev_region(dev->devt, 1);
		pci_disable_device(pdev);
	}
	pci_set_drvdata(pdev, NULL);
	/* Freed here, or at the release of the last file that is still open. */
	put_device(&dev->node);
}

static struct pci_driver nerin_pci_driver = {
	.name = NERIN_DRIVER_NAME,
	.id_table = nerin_id_table,
	.probe = nerin_pci_probe,
	.remove = nerin_pci_remove,
};

static int __init nerin_pcie_init(void)
{
	int result = pci_register_driver(&nerin_pci_driver);

	if (result)
		nerin_log("nerin_pcie Error: PCI device register ret %d.\n",
			  result);
	return result;
}

static void __exit nerin_pcie_exit(void)
{
	pci_unregister_driver(&nerin_pci_driver);
}

module_init(nerin_pcie_init);
module_exit(nerin_pcie_exit);

MODULE_LICENSE("GPL");
MODULE_DESCRIPTION(
	"FPGA board of the LED processing unit: register windows, DMA and push engines");
