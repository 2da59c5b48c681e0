// SPDX-License-Identifier: GPL-2.0
/* Diagnostics files of the Ethernet pipeline components: texts, commands and sub-trees. */

#include "eth_debugfs.h"

#include "diag_file.h"

const struct named_map_entry eth_mac_linkfault_names[] = {
	{ 0, "No Fault" },	    { 1, "Local Fault" }, { 2, "Remote Fault" },
	{ 3, "Link Interruption" }, { 0, NULL },
};

const struct named_map_entry eth_mac_3220_preset_names[] = {
	{ 0, "Default" },     { 1, "Conservative" }, { 2, "Aggressive" },
	{ 3, "Low Latency" }, { 0, NULL },
};

const struct named_map_entry eth_mac_ifg_preset_names[] = {
	{ 0, "802.3 TX spec" },
	{ 1, "802.3 RX spec + n" },
	{ 2, "n x 802.3 TX spec" },
	{ 3, "Disabled" },
	{ 0, NULL },
};

/*
 * What one file shows: a counter (width 32 or 64, register reg + stride * channel) or a text, and
 * how it is written: one command character (command, writes of at most 2 bytes) or a value text
 * (text_write). Both return 0, or -1 to refuse the write with the register untouched.
 */
struct eth_file_desc {
	const char *name;
	umode_t mode;
	u32 reg;
	u32 stride;
	u8 width;
	size_t cap;
	void (*text)(const struct eth_component *c, u32 channel, char *out,
		     size_t size);
	int (*command)(const struct eth_component *c, char command);
	int (*text_write)(const struct eth_component *c, const char *text);
};

#define ETH_MODE_R 0444
#define ETH_MODE_RW 0600
#define ETH_COUNTER_CAP 64
#define ETH_CHANNEL_COUNTER_CAP 40

#define ETH_U32(n, r)                                                 \
	{                                                             \
		.name = n, .mode = ETH_MODE_R, .reg = r, .width = 32, \
		.cap = ETH_COUNTER_CAP                                \
	}
#define ETH_U64(n, r)                                                 \
	{                                                             \
		.name = n, .mode = ETH_MODE_R, .reg = r, .width = 64, \
		.cap = ETH_COUNTER_CAP                                \
	}
#define ETH_CHANNEL_U32(n, r)                                         \
	{                                                             \
		.name = n, .mode = ETH_MODE_R, .reg = r, .stride = 4, \
		.width = 32, .cap = ETH_CHANNEL_COUNTER_CAP           \
	}
#define ETH_TEXT(n, fn, c)                                          \
	{                                                           \
		.name = n, .mode = ETH_MODE_R, .text = fn, .cap = c \
	}
#define ETH_COMMAND(n, fn, c, cmd)                                    \
	{                                                             \
		.name = n, .mode = ETH_MODE_RW, .text = fn, .cap = c, \
		.command = cmd                                        \
	}

static u32 eth_read(const struct eth_component *c, u32 reg)
{
	return ioread32(c->base + c->offset + reg);
}

static void eth_write(const struct eth_component *c, u32 reg, u32 value)
{
	iowrite32(value, c->base + c->offset + reg);
}

/* The low word first: the hardware takes the high word with it. */
static u64 eth_read64(const struct eth_component *c, u32 reg)
{
	u32 low = eth_read(c, reg);
	u32 high = eth_read(c, reg + 4);

	return ((u64)high << 32) | low;
}

static void eth_format(const struct diag_file *f, char *text, size_t size)
{
	const struct eth_file_desc *desc = f->desc;
	const struct eth_component *c = f->target;
	u32 reg = desc->reg + desc->stride * f->index;

	if (desc->width == 64)
		snprintf(text, size, "%llu\n", eth_read64(c, reg));
	else if (desc->width == 32)
		snprintf(text, size, "%u\n", eth_read(c, reg));
	else
		desc->text(c, f->index, text, size);
}

static ssize_t eth_file_read(struct file *file, char __user *buf, size_t count,
			     loff_t *pos)
{
	const struct eth_file_desc *desc = diag_open_file_of(file)->file->desc;

	(void)pos;
	return diag_one_shot(file, buf, count, desc->cap, eth_format);
}

static ssize_t eth_file_write(struct file *file, const char __user *buf,
			      size_t count, loff_t *pos)
{
	const struct diag_file *f = diag_open_file_of(file)->file;
	const struct eth_file_desc *desc = f->desc;
	ssize_t result;
	char *text;
	int status;

	(void)pos;
	if (count > (desc->command ? 2 : DIAG_MAX_WRITE))
		return -1;
	if (desc->text_write && count == 0)
		return -1;
	text = copy_data_from_userspace(buf, count, &result);
	if (!text)
		return result;
	if (desc->command)
		status = desc->command(f->target, text[0]);
	else
		status = desc->text_write(f->target, text);
	kfree(text);
	return status ? -1 : (ssize_t)count;
}

static const struct file_operations eth_ro_fops = {
	.owner = THIS_MODULE,
	.open = diag_open,
	.release = diag_release,
	.read = eth_file_read,
};

static const struct file_operations eth_rw_fops = {
	.owner = THIS_MODULE,
	.open = diag_open,
	.release = diag_release,
	.read = eth_file_read,
	.write = eth_file_write,
};

static void eth_create_files(struct list_head *files, struct dentry *dir,
			     const struct eth_file_desc *descs, size_t count,
			     struct eth_component *c, u32 channel)
{
	size_t i;

	for (i = 0; i < count; i++) {
		const struct eth_file_desc *desc = &descs[i];

		diag_create_file(files, desc->name, desc->mode, dir, desc, c,
				 channel,
				 desc->mode == ETH_MODE_RW ? &eth_rw_fops :
							     &eth_ro_fops);
	}
}

/* Replaces the bits of mask in a register by value (already shifted). */
static void eth_replace(const struct eth_component *c, u32 reg, u32 mask,
			u32 value)
{
	eth_write(c, reg, (eth_read(c, reg) & ~mask) | (value & mask));
}

/* Deserializer. */

static const struct eth_file_desc eth_deserializer_files[] = {
	ETH_U32("invalid_in", 0x00), ETH_U32("invalid_out", 0x04),
	ETH_U32("invalid_lt", 0x08), ETH_U32("dmas", 0x0C),
	ETH_U64("frames", 0x10),     ETH_U64("dbg0", 0x20),
	ETH_U64("dbg1", 0x28),	     ETH_U64("dbg2", 0x30),
	ETH_U64("dbg3", 0x38),
};

void eth_deserializer_debugfs_init(struct list_head *files,
				   struct dentry *parent,
				   struct eth_component *component)
{
	eth_create_files(files, debugfs_create_dir("deserializer", parent),
			 eth_deserializer_files,
			 ARRAY_SIZE(eth_deserializer_files), component, 0);
}

/* Serializer. */

#define ETH_SER_FIFO 0x3C
#define ETH_SER_CTRL0 0x38

static void eth_ser_fifo_text(const struct eth_component *c, u32 channel,
			      char *out, size_t size)
{
	u32 v = eth_read(c, ETH_SER_FIFO);

	(void)channel;
	snprintf(
		out, size,
		"empty: %u, full: %u, bempty: %u, bfull: %u, eempty: %u, efull: %u, term: %u, idle: %u, force_eop: %u\n",
		diag_bits(v, 0, 1), diag_bits(v, 1, 1), diag_bits(v, 5, 1),
		diag_bits(v, 6, 1), diag_bits(v, 7, 1), diag_bits(v, 8, 1),
		diag_bits(v, 2, 1), diag_bits(v, 3, 1), diag_bits(v, 4, 1));
}

static void eth_ser_ctrl0_text(const struct eth_component *c, u32 channel,
			       char *out, size_t size)
{
	u32 v = eth_read(c, ETH_SER_CTRL0);

	(void)channel;
	snprintf(
		out, size,
		"term_factor: %u, force_half: %x, force_min: %x, force_error: %x, force_bfifo: %x\n",
		diag_bits(v, 0, 4), diag_bits(v, 4, 1), diag_bits(v, 5, 1),
		diag_bits(v, 6, 1), diag_bits(v, 7, 1));
}

static int eth_ser_ctrl0_command(const struct eth_component *c, char command)
{
	u32 v = eth_read(c, ETH_SER_CTRL0);

	switch (command) {
	case '0':
	case '1':
	case '2':
	case '3':
		v = (v & ~0xFu) | (1u << (command - '0'));
		break;
	case 'd':
		v &= ~0xFu;
		break;
	case 'h':
		v ^= BIT(4);
		break;
	case 'm':
		v ^= BIT(5);
		break;
	case 'e':
		v ^= BIT(6);
		break;
	case 'w':
		v ^= BIT(7);
		break;
	default:
		nerin_log("unknown command, valid: [0-3dhmew]\n");
		break;
	}
	eth_write(c, ETH_SER_CTRL0, v);
	return 0;
}

static const struct eth_file_desc eth_serializer_files[] = {
	ETH_U32("eth_start", 0x30),
	ETH_U32("eth_term", 0x0C),
	ETH_U32("eth_err", 0x00),
	ETH_U32("dma_start", 0x08),
	ETH_U32("dma_term", 0x04),
	ETH_U64("dbg0", 0x10),
	ETH_U64("dbg1", 0x18),
	ETH_U64("dbg2", 0x20),
	ETH_U64("dbg3", 0x28),
	ETH_TEXT("fifo", eth_ser_fifo_text, 100),
	ETH_COMMAND("ctrl0", eth_ser_ctrl0_text, 100, eth_ser_ctrl0_command),
};

void eth_serializer_debugfs_init(struct list_head *files, struct dentry *parent,
				 struct eth_component *component)
{
	eth_create_files(files, debugfs_create_dir("serializer", parent),
			 eth_serializer_files, ARRAY_SIZE(eth_serializer_files),
			 component, 0);
}

/* MAC. */

#define ETH_MAC_LOCKED 0x00
#define ETH_MAC_STATUS 0x04
#define ETH_MAC_CTRL 0x7C

static void eth_mac_locked_phy_text(const struct eth_component *c, u32 channel,
				    char *out, size_t size)
{
	u32 v = eth_read(c, ETH_MAC_LOCKED);

	(void)channel;
	snprintf(
		out, size,
		"%spll %srx_blk %srx_cal_busy %stx_cal_busy %srx_ready %stx_ready\n",
		diag_flag(v, 0), diag_flag(v, 1), diag_flag(v, 2),
		diag_flag(v, 3), diag_flag(v, 4), diag_flag(v, 5));
}

static void eth_mac_locked_rx_text(const struct eth_component *c, u32 channel,
				   char *out, size_t size)
{
	u32 v = eth_read(c, ETH_MAC_LOCKED);

	(void)channel;
	snprintf(
		out, size,
		"%sskip %srx_high_wtmk %srx_low_wtmk %srx_incoming_stall fsm:0x%x\n",
		diag_flag(v, 10), diag_flag(v, 11), diag_flag(v, 12),
		diag_flag(v, 13), diag_bits(v, 14, 3));
}

static void eth_mac_locked_tx_text(const struct eth_component *c, u32 channel,
				   char *out, size_t size)
{
	u32 v = eth_read(c, ETH_MAC_LOCKED);

	(void)channel;
	snprintf(
		out, size,
		"%shas_link fsm:0x%x ready_fsm:0x%x reg_valids:0x%x %sifg_okay %sinsert_term_early %s3220_empty_enough\n",
		diag_flag(v, 23), diag_bits(v, 17, 3), diag_bits(v, 20, 3),
		diag_bits(v, 24, 2), diag_flag(v, 26), diag_flag(v, 27),
		diag_flag(v, 28));
}

static void eth_mac_link_fault_text(const struct eth_component *c, u32 channel,
				    char *out, size_t size)
{
	(void)channel;
	snprintf(
		out, size, "%s\n",
		named_map_lookup(eth_mac_linkfault_names,
				 diag_bits(eth_read(c, ETH_MAC_LOCKED), 6, 4)));
}

static void eth_mac_status_text(const struct eth_component *c, u32 channel,
				char *out, size_t size)
{
	u32 v = eth_read(c, ETH_MAC_STATUS);

	(void)channel;
	snprintf(
		out, size,
		"%shiber %srx_full %stx_full %stxpkt_full %srx_frame %sfault\n",
		diag_flag(v, 0), diag_flag(v, 1), diag_flag(v, 2),
		diag_flag(v, 3), diag_flag(v, 4), diag_flag(v, 5));
}

static void eth_mac_ctrl_text(const struct eth_component *c, u32 channel,
			      char *out, size_t size)
{
	u32 v = eth_read(c, ETH_MAC_CTRL);

	(void)channel;
	snprintf(
		out, size,
		"mode_1g: %1u, force_good: %1u, rx_use_status: %1u, rx_force_drop: %1u\n",
		diag_bits(v, 0, 1), diag_bits(v, 1, 1), diag_bits(v, 2, 1),
		diag_bits(v, 3, 1));
}

static int eth_mac_ctrl_command(const struct eth_component *c, char command)
{
	u32 v = eth_read(c, ETH_MAC_CTRL);

	switch (command) {
	case '1':
		v ^= BIT(0);
		break;
	case 'l':
		v ^= BIT(1);
		break;
	case 's':
		v ^= BIT(2);
		break;
	case 'd':
		v ^= BIT(3);
		break;
	default:
		nerin_log("unknown ctrl write command, valid: 1lsd\n");
		break;
	}
	eth_write(c, ETH_MAC_CTRL, v);
	return 0;
}

static void eth_mac_preset_3220_text(const struct eth_component *c, u32 channel,
				     char *out, size_t size)
{
	(void)channel;
	snprintf(out, size, "%s\n",
		 named_map_lookup(eth_mac_3220_preset_names,
				  diag_bits(eth_read(c, ETH_MAC_CTRL), 4, 2)));
}

static void eth_mac_preset_ifg_text(const struct eth_component *c, u32 channel,
				    char *out, size_t size)
{
	(void)channel;
	snprintf(out, size, "%s\n",
		 named_map_lookup(eth_mac_ifg_preset_names,
				  diag_bits(eth_read(c, ETH_MAC_CTRL), 6, 2)));
}

/* A digit first..last into the field of mask at shift of reg; -1 for another character. */
static int eth_digit_field(const struct eth_component *c, char command,
			   char first, char last, u32 reg, unsigned int shift,
			   u32 mask)
{
	if (command < first || command > last)
		return -1;
	eth_replace(c, reg, mask << shift, (u32)(command - '0') << shift);
	return 0;
}

static int eth_mac_preset_3220_command(const struct eth_component *c,
				       char command)
{
	return eth_digit_field(c, command, '0', '3', ETH_MAC_CTRL, 4, 0x3);
}

static int eth_mac_preset_ifg_command(const struct eth_component *c,
				      char command)
{
	return eth_digit_field(c, command, '0', '3', ETH_MAC_CTRL, 6, 0x3);
}

static const struct eth_file_desc eth_mac_files[] = {
	ETH_TEXT("locked_phy", eth_mac_locked_phy_text, 100),
	ETH_TEXT("locked_rx", eth_mac_locked_rx_text, 240),
	ETH_TEXT("locked_tx", eth_mac_locked_tx_text, 240),
	ETH_TEXT("link_fault", eth_mac_link_fault_text, 32),
	ETH_TEXT("status", eth_mac_status_text, 100),
	ETH_COMMAND("ctrl", eth_mac_ctrl_text, 120, eth_mac_ctrl_command),
	ETH_COMMAND("preset_3220", eth_mac_preset_3220_text, 32,
		    eth_mac_preset_3220_command),
	ETH_COMMAND("preset_ifg", eth_mac_preset_ifg_text, 32,
		    eth_mac_preset_ifg_command),
	ETH_U64("rx_start", 0x08),
	ETH_U64("rx_err", 0x10),
	ETH_U64("rx_term", 0x18),
	ETH_U64("rx_drop", 0x80),
	ETH_U64("tx_start", 0x20),
	ETH_U64("tx_err", 0x28),
	ETH_U64("tx_term", 0x30),
	ETH_U32("lf_local", 0x38),
	ETH_U32("lf_remote", 0x3C),
	ETH_U32("lf_linkintr", 0x78),
	ETH_U64("dbg_rx0", 0x40),
	ETH_U64("dbg_rx1", 0x50),
	ETH_U64("dbg_rx2", 0x60),
	ETH_U64("dbg_rx3", 0x70),
	ETH_U64("dbg_tx0", 0x48),
	ETH_U64("dbg_tx1", 0x58),
	ETH_U64("dbg_tx2", 0x68),
	ETH_U32("3220_usedw", 0x88),
};

void eth_mac_debugfs_init(struct list_head *files, struct dentry *parent,
			  struct eth_component *component)
{
	eth_create_files(files, debugfs_create_dir("mac", parent),
			 eth_mac_files, ARRAY_SIZE(eth_mac_files), component,
			 0);
}

/* 802.1ad inspector. */

#define ETH_INSP_CTRL0 0x00
#define ETH_INSP_CTRL1 0x04

static void eth_insp_tag_text(const struct eth_component *c, u32 channel,
			      char *out, size_t size)
{
	static const char *const tags[] = { "untagged", "802.1q", "802.1ad",
					    "unknown" };

	(void)channel;
	snprintf(out, size, "%s\n",
		 tags[diag_bits(eth_read(c, ETH_INSP_CTRL0), 0, 2)]);
}

static void eth_insp_zorvin_text(const struct eth_component *c, u32 channel,
				 char *out, size_t size)
{
	(void)channel;
	snprintf(out, size, "%s\n",
		 diag_bits(eth_read(c, ETH_INSP_CTRL0), 3, 1) ? "zorvin only" :
								"anything");
}

static void eth_insp_unexpected_text(const struct eth_component *c, u32 channel,
				     char *out, size_t size)
{
	(void)channel;
	snprintf(out, size, "%s\n",
		 diag_bits(eth_read(c, ETH_INSP_CTRL0), 2, 1) ? "discard" :
								"passthrough");
}

static void eth_insp_ctrl1_text(const struct eth_component *c, u32 channel,
				char *out, size_t size)
{
	u32 v = eth_read(c, ETH_INSP_CTRL1);

	(void)channel;
	snprintf(out, size, "pempty: %u, pfull: %u, tempty: %u, tfull: %u\n",
		 diag_bits(v, 0, 1), diag_bits(v, 1, 1), diag_bits(v, 2, 1),
		 diag_bits(v, 3, 1));
}

static int eth_insp_tag_command(const struct eth_component *c, char command)
{
	return eth_digit_field(c, command, '0', '2', ETH_INSP_CTRL0, 0, 0x3);
}

static int eth_insp_zorvin_command(const struct eth_component *c, char command)
{
	return eth_digit_field(c, command, '0', '1', ETH_INSP_CTRL0, 3, 0x1);
}

static int eth_insp_unexpected_command(const struct eth_component *c,
				       char command)
{
	return eth_digit_field(c, command, '0', '1', ETH_INSP_CTRL0, 2, 0x1);
}

static const struct eth_file_desc eth_inspector_files[] = {
	ETH_COMMAND("expected_tag", eth_insp_tag_text, 10,
		    eth_insp_tag_command),
	ETH_COMMAND("expected_zorvin", eth_insp_zorvin_text,
		    sizeof("zorvin only\n"), eth_insp_zorvin_command),
	ETH_COMMAND("unexpected", eth_insp_unexpected_text,
		    sizeof("passthrough\n"), eth_insp_unexpected_command),
	ETH_U32("cnt_inspected", 0x08),
	ETH_U32("cnt_unexpected", 0x0C),
	ETH_U32("cnt_start", 0x10),
	ETH_U32("cnt_term", 0x14),
	ETH_TEXT("ctrl1", eth_insp_ctrl1_text, 60),
};

void eth_8021ad_inspector_debugfs_init(struct list_head *files,
				       struct dentry *parent,
				       struct eth_component *component,
				       const char *name)
{
	eth_create_files(files, debugfs_create_dir(name, parent),
			 eth_inspector_files, ARRAY_SIZE(eth_inspector_files),
			 component, 0);
}

/* 802.1ad tagger and stripper. */

#define ETH_TAG_CTRL0 0x00
#define ETH_TAG_TAGS 0x04

static void eth_tag_ad_text(const struct eth_component *c, u32 channel,
			    char *out, size_t size)
{
	(void)channel;
	snprintf(out, size, "0x%x\n",
		 diag_bits(eth_read(c, ETH_TAG_TAGS), 0, 16));
}

static void eth_tag_q_text(const struct eth_component *c, u32 channel,
			   char *out, size_t size)
{
	(void)channel;
	snprintf(out, size, "0x%x\n",
		 diag_bits(eth_read(c, ETH_TAG_TAGS), 16, 16));
}

/* A "0x%x" text into one half of the tag register, the other half kept. */
static int eth_tag_write(const struct eth_component *c, const char *text,
			 unsigned int shift)
{
	unsigned int tag;

	if (sscanf(text, "0x%x", &tag) != 1)
		return -1;
	eth_replace(c, ETH_TAG_TAGS, 0xFFFFu << shift, (u32)tag << shift);
	return 0;
}

static int eth_tag_ad_write(const struct eth_component *c, const char *text)
{
	return eth_tag_write(c, text, 0);
}

static int eth_tag_q_write(const struct eth_component *c, const char *text)
{
	return eth_tag_write(c, text, 16);
}

static void eth_tag_ctrl0_text(const struct eth_component *c, u32 channel,
			       char *out, size_t size)
{
	u32 v = eth_read(c, ETH_TAG_CTRL0);

	(void)channel;
	snprintf(
		out, size,
		"insert 802.1ad: %x, insert 802.1q: %x, insert nerin trunk: %x\n",
		diag_bits(v, 0, 1), diag_bits(v, 1, 1), diag_bits(v, 2, 1));
}

static void eth_strip_ctrl0_text(const struct eth_component *c, u32 channel,
				 char *out, size_t size)
{
	u32 v = eth_read(c, ETH_TAG_CTRL0);

	(void)channel;
	snprintf(out, size,
		 "strip 802.1ad: %x, strip 802.1q: %x, strip nerin trunk: %x\n",
		 diag_bits(v, 0, 1), diag_bits(v, 1, 1), diag_bits(v, 2, 1));
}

/* '0' to '7': the three low bits become the whole control word. */
static int eth_tag_ctrl0_command(const struct eth_component *c, char command)
{
	if (command < '0' || command > '7')
		return -1;
	eth_write(c, ETH_TAG_CTRL0, (u32)(command - '0') & 0x7);
	return 0;
}

static const struct eth_file_desc eth_tagger_files[] = {
	{ .name = "tag_8021ad",
	  .mode = ETH_MODE_RW,
	  .text = eth_tag_ad_text,
	  .cap = 10,
	  .text_write = eth_tag_ad_write },
	{ .name = "tag_8021q",
	  .mode = ETH_MODE_RW,
	  .text = eth_tag_q_text,
	  .cap = 10,
	  .text_write = eth_tag_q_write },
	ETH_COMMAND("ctrl0", eth_tag_ctrl0_text, 60, eth_tag_ctrl0_command),
	ETH_U32("cnt_started", 0x08),
	ETH_U32("cnt_terminated", 0x0C),
};

void eth_8021ad_tagger_debugfs_init(struct list_head *files,
				    struct dentry *parent,
				    struct eth_component *component,
				    const char *name)
{
	eth_create_files(files, debugfs_create_dir(name, parent),
			 eth_tagger_files, ARRAY_SIZE(eth_tagger_files),
			 component, 0);
}

static const struct eth_file_desc eth_stripper_files[] = {
	ETH_COMMAND("ctrl0", eth_strip_ctrl0_text, 60, eth_tag_ctrl0_command),
	ETH_U32("cnt_inspected", 0x08),
	ETH_U32("cnt_unexpected", 0x0C),
};

void eth_8021ad_stripper_debugfs_init(struct list_head *files,
				      struct dentry *parent,
				      struct eth_component *component,
				      const char *name)
{
	eth_create_files(files, debugfs_create_dir(name, parent),
			 eth_stripper_files, ARRAY_SIZE(eth_stripper_files),
			 component, 0);
}

/* 802.1q padder. */

static const struct eth_file_desc eth_padder_files[] = {
	ETH_U32("dbg0_adj64", 0x00),
	ETH_U32("dbg1_adj68", 0x04),
	ETH_U32("start", 0x08),
	ETH_U32("term", 0x0C),
};

void eth_8021q_padder_debugfs_init(struct list_head *files,
				   struct dentry *parent,
				   struct eth_component *component,
				   const char *name)
{
	eth_create_files(files, debugfs_create_dir(name, parent),
			 eth_padder_files, ARRAY_SIZE(eth_padder_files),
			 component, 0);
}

/* Snooper. */

#define ETH_SNOOP_CTRL0 0x00

static void eth_snoop_ctrl0_text(const struct eth_component *c, u32 channel,
				 char *out, size_t size)
{
	u32 v = eth_read(c, ETH_SNOOP_CTRL0);

	(void)channel;
	snprintf(out, size, "%sen %sdrop_fin_mcu %sdrop_sync\n",
		 diag_flag(v, 0), diag_flag(v, 1), diag_flag(v, 2));
}

static int eth_snoop_ctrl0_command(const struct eth_component *c, char command)
{
	u32 v = eth_read(c, ETH_SNOOP_CTRL0);

	switch (command) {
	case 'e':
		v ^= BIT(0);
		break;
	case 'f':
		v ^= BIT(1);
		break;
	case 's':
		v ^= BIT(2);
		break;
	default:
		nerin_log("unknown command, valid: [efs]\n");
		break;
	}
	eth_write(c, ETH_SNOOP_CTRL0, v);
	return 0;
}

static const struct eth_file_desc eth_snooper_files[] = {
	ETH_COMMAND("ctrl0", eth_snoop_ctrl0_text, 100,
		    eth_snoop_ctrl0_command),
	ETH_U32("main_start", 0x08),
	ETH_U32("main_term", 0x0C),
	ETH_U32("snooped_start", 0x10),
	ETH_U32("snooped_term", 0x14),
	ETH_U32("snooped_err", 0x18),
};

void eth_snooper_debugfs_init(struct list_head *files, struct dentry *parent,
			      struct eth_component *component, const char *name)
{
	eth_create_files(files, debugfs_create_dir(name, parent),
			 eth_snooper_files, ARRAY_SIZE(eth_snooper_files),
			 component, 0);
}

/* Multiplexer. */

#define ETH_MUX_NEXT 0x00
#define ETH_MUX_CUR 0x04
#define ETH_MUX_OVERRIDE 0x08

static void eth_mux_text(const struct eth_component *c, u32 channel, char *out,
			 size_t size)
{
	(void)channel;
	snprintf(out, size, "next: %u, cur: %u\n",
		 diag_bits(eth_read(c, ETH_MUX_NEXT), 0, 3),
		 diag_bits(eth_read(c, ETH_MUX_CUR), 0, 3));
}

/* Outputs 0 to 4; another character is ignored without an error. */
static int eth_mux_command(const struct eth_component *c, char command)
{
	if (command >= '0' && command <= '4')
		eth_write(c, ETH_MUX_NEXT, (u32)(command - '0'));
	return 0;
}

static void eth_mux_override_text(const struct eth_component *c, u32 channel,
				  char *out, size_t size)
{
	(void)channel;
	snprintf(out, size, "%soverride_auto\n",
		 diag_flag(eth_read(c, ETH_MUX_OVERRIDE), 0));
}

static int eth_mux_override_command(const struct eth_component *c, char command)
{
	eth_write(c, ETH_MUX_OVERRIDE,
		  command == 'Y' || command == 'y' || command == '1');
	return 0;
}

static const struct eth_file_desc eth_mux_file =
	ETH_COMMAND(NULL, eth_mux_text, 20, eth_mux_command);
static const struct eth_file_desc eth_mux_override_file =
	ETH_COMMAND(NULL, eth_mux_override_text, 20, eth_mux_override_command);

void eth_mux_debugfs_init(struct list_head *files, struct dentry *parent,
			  struct eth_component *component, const char *name)
{
	char override[32];

	diag_create_file(files, name, ETH_MODE_RW, parent, &eth_mux_file,
			 component, 0, &eth_rw_fops);
	snprintf(override, sizeof(override), "%s_override", name);
	diag_create_file(files, override, ETH_MODE_RW, parent,
			 &eth_mux_override_file, component, 0, &eth_rw_fops);
}

/* Transmit and receive buffers. */

#define ETH_BUF_FLAGS 0x00
#define ETH_BUF_USEDW 0x10

static void eth_txbuf_fifo_text(const struct eth_component *c, u32 reader,
				char *out, size_t size)
{
	u32 flags = eth_read(c, ETH_BUF_FLAGS);

	snprintf(out, size, "usedw: %u, empty: %x, full: %x, map: 0x%04x\n",
		 eth_read(c, ETH_BUF_USEDW + 4 * reader),
		 diag_bits(flags, reader, 1), diag_bits(flags, reader + 4, 1),
		 diag_bits(flags, 16, 16));
}

static void eth_rxbuf_fifo_text(const struct eth_component *c, u32 writer,
				char *out, size_t size)
{
	u32 flags = eth_read(c, ETH_BUF_FLAGS);

	snprintf(
		out, size,
		"usedw: %u, empty: %1u, full: %1u, fempty: %1u, ffull: %1u, eempty: %1u, efull: %1u, wr_fmax: %1u, wrfmin: %1u\n",
		eth_read(c, ETH_BUF_USEDW + 4 * writer),
		diag_bits(flags, writer, 1), diag_bits(flags, writer + 4, 1),
		diag_bits(flags, writer + 8, 1),
		diag_bits(flags, writer + 12, 1),
		diag_bits(flags, writer + 16, 1),
		diag_bits(flags, writer + 20, 1),
		diag_bits(flags, writer + 24, 1),
		diag_bits(flags, writer + 28, 1));
}

static const struct eth_file_desc eth_txbuf_writer_files[] = {
	ETH_U32("start", 0x08),
	ETH_U32("term", 0x0C),
	ETH_U32("stall", 0x04),
};

static const struct eth_file_desc eth_txbuf_reader_files[] = {
	ETH_CHANNEL_U32("start", 0x30),
	ETH_CHANNEL_U32("term", 0x40),
	ETH_CHANNEL_U32("stall", 0x20),
	ETH_TEXT("fifo", eth_txbuf_fifo_text, 50),
};

static const struct eth_file_desc eth_rxbuf_reader_files[] = {
	ETH_U32("start", 0x08),
	ETH_U32("term", 0x0C),
	ETH_U32("drop", 0x04),
};

static const struct eth_file_desc eth_rxbuf_writer_files[] = {
	ETH_CHANNEL_U32("start", 0x30),
	ETH_CHANNEL_U32("term", 0x40),
	ETH_CHANNEL_U32("drop", 0x20),
	ETH_CHANNEL_U32("abort", 0x50),
	ETH_TEXT("fifo", eth_rxbuf_fifo_text, 150),
};

/* The directory of the one side and one directory per channel of the other. */
static void eth_buffer_tree(struct list_head *files, struct dentry *parent,
			    struct eth_channel_component *buffer,
			    const char *dir_name, const char *side_name,
			    const struct eth_file_desc *side, size_t side_count,
			    const char *channel_format,
			    const struct eth_file_desc *channel,
			    size_t channel_count)
{
	struct dentry *dir = debugfs_create_dir(dir_name, parent);
	char name[16];
	u32 i;

	eth_create_files(files, debugfs_create_dir(side_name, dir), side,
			 side_count, &buffer->component, 0);
	for (i = 0; i < buffer->channel_count && i < ETH_MAX_CHANNELS; i++) {
		snprintf(name, sizeof(name), channel_format, i);
		eth_create_files(files, debugfs_create_dir(name, dir), channel,
				 channel_count, &buffer->component, i);
	}
}

void eth_txbuf_debugfs_init(struct list_head *files, struct dentry *parent,
			    struct eth_channel_component *buffer)
{
	eth_buffer_tree(files, parent, buffer, "txbuf", "writer",
			eth_txbuf_writer_files,
			ARRAY_SIZE(eth_txbuf_writer_files), "reader%1u",
			eth_txbuf_reader_files,
			ARRAY_SIZE(eth_txbuf_reader_files));
}

void eth_rxbuf_debugfs_init(struct list_head *files, struct dentry *parent,
			    struct eth_channel_component *buffer)
{
	eth_buffer_tree(files, parent, buffer, "rxbuf", "reader",
			eth_rxbuf_reader_files,
			ARRAY_SIZE(eth_rxbuf_reader_files), "writer%1u",
			eth_rxbuf_writer_files,
			ARRAY_SIZE(eth_rxbuf_writer_files));
}
