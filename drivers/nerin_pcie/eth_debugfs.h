#pragma once
/*
 * Diagnostics files of the FPGA's Ethernet pipeline components (deserializer, serializer, MACs,
 * buffers, 802.1ad taggers, strippers and inspectors, 802.1q padders, redundancy snoopers and
 * multiplexers), and the "10g" tree that places them on the two board variants.
 *
 * Reads only read registers and answer once per open file (then end of file); hardware state
 * changes only through writes of the rw files (mode 0600). Control writes are read-modify-writes
 * without a lock: two writers of one register at once can lose one change.
 */

#include "diag_file.h"
#include "nerin_kernel.h"

/* The registers of one component: register r is the 32-bit word at base + offset + r. */
struct eth_component {
	void __iomem *base;
	u32 offset;
};

/* A buffer component with up to four readers (transmit) or writers (receive). */
#define ETH_MAX_CHANNELS 4
struct eth_channel_component {
	struct eth_component component;
	u8 channel_count;
};

#define ETH_OSTREL_PORTS 4
#define ETH_REDUNDANCY_PAIRS 2

/* The component windows of one board's "10g" tree, kept in the board's record. */
struct eth_system {
	struct eth_component deserializer;
	struct eth_component serializer;
	/* Brisal */
	struct eth_component brisal_mac;
	struct eth_channel_component brisal_rxbuf;
	struct eth_channel_component brisal_txbuf;
	struct eth_component brisal_tx_pad;
	/* Ostrel */
	struct eth_component tx_insp;
	struct eth_component tx_strip;
	struct eth_component tx_pad;
	struct eth_channel_component txbuf;
	struct eth_channel_component rxbuf;
	struct {
		struct eth_component mac;
		struct eth_component rx_insp;
		struct eth_component rx_tag;
	} ports[ETH_OSTREL_PORTS];
	struct {
		struct eth_component snooper;
		struct eth_component mux;
	} redundancy[ETH_REDUNDANCY_PAIRS];
};

/* The last byte of BAR 2 that the tree of a variant reaches, plus one: the tree needs a mapping
 * at least this long. */
#define ETH_TENG_BRISAL_END 0x1000C10u
#define ETH_TENG_OSTREL_END 0x800100u

/*
 * Sub-tree builders: each creates its files (and directory) under parent for one component;
 * every file's record goes into files (diag_create_file). The component must outlive the files.
 */
void eth_deserializer_debugfs_init(struct list_head *files,
				   struct dentry *parent,
				   struct eth_component *component);
void eth_serializer_debugfs_init(struct list_head *files, struct dentry *parent,
				 struct eth_component *component);
void eth_mac_debugfs_init(struct list_head *files, struct dentry *parent,
			  struct eth_component *component);
void eth_8021ad_inspector_debugfs_init(struct list_head *files,
				       struct dentry *parent,
				       struct eth_component *component,
				       const char *name);
void eth_8021ad_tagger_debugfs_init(struct list_head *files,
				    struct dentry *parent,
				    struct eth_component *component,
				    const char *name);
void eth_8021ad_stripper_debugfs_init(struct list_head *files,
				      struct dentry *parent,
				      struct eth_component *component,
				      const char *name);
void eth_8021q_padder_debugfs_init(struct list_head *files,
				   struct dentry *parent,
				   struct eth_component *component,
				   const char *name);
void eth_snooper_debugfs_init(struct list_head *files, struct dentry *parent,
			      struct eth_component *component,
			      const char *name);
/* The multiplexer file name and its override control, name followed by "_override". */
void eth_mux_debugfs_init(struct list_head *files, struct dentry *parent,
			  struct eth_component *component, const char *name);
void eth_txbuf_debugfs_init(struct list_head *files, struct dentry *parent,
			    struct eth_channel_component *buffer);
void eth_rxbuf_debugfs_init(struct list_head *files, struct dentry *parent,
			    struct eth_channel_component *buffer);

/* Fills system with the windows of the variant in BAR 2 (base) and builds the tree under parent
 * (the "10g" directory). */
void eth_teng_debugfs_init(struct list_head *files, struct dentry *parent,
			   struct eth_system *system, void __iomem *base,
			   bool brisal);

/* Name tables of the MAC files. */
extern const struct named_map_entry eth_mac_linkfault_names[];
extern const struct named_map_entry eth_mac_3220_preset_names[];
extern const struct named_map_entry eth_mac_ifg_preset_names[];
