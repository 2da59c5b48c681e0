#pragma once
/*
 * Diagnostics files of four blocks in BAR 0: the packet scheduler ("scheduler"), the HDMI
 * receiver ("hdmi"), the HDMI gated video input ("hdmi_gvi") and the SDI multi-rate adapter
 * ("sdi_mra"). All files are read-only (0444) and read positioned: each read formats the text
 * afresh from the registers and returns the part at the file position, so a text read in several
 * calls can mix values of different instants.
 */

#include "diag_file.h"
#include "nerin_kernel.h"

/* The registers of one block (register r is the 32-bit word at base + offset + r). */
struct video_block {
	void __iomem *base;
	u32 offset;
	/* A select write and the data reads after it ("avi_info", "vpid"): two readers at once
	 * would interleave their selects. */
	struct mutex select_lock;
};

/* The blocks' offsets in BAR 0 and the bytes that their files reach. */
#define VIDEO_SCHEDULER_OFFSET 0x0
#define VIDEO_HDMI_OFFSET 0x40080
#define VIDEO_HDMI_GVI_OFFSET 0x4A000
#define VIDEO_SDI_MRA_OFFSET 0x4A0C0
#define VIDEO_SCHEDULER_BYTES 0x80
#define VIDEO_HDMI_BYTES 0x28
#define VIDEO_HDMI_GVI_BYTES 0x20
#define VIDEO_SDI_MRA_BYTES 0x20

/* Sets the block's window up (once, before its files exist). */
void video_block_init(struct video_block *block, void __iomem *base,
		      u32 offset);

/* Create the block's files in dir; their records go into files (diag_create_file). */
void scheduler_debugfs_init(struct list_head *files, struct dentry *dir,
			    struct video_block *scheduler);
void hdmi_debugfs_init(struct list_head *files, struct dentry *dir,
		       struct video_block *hdmi);
void hdmi_gvi_debugfs_init(struct list_head *files, struct dentry *dir,
			   struct video_block *gvi);
void sdi_mra_debugfs_init(struct list_head *files, struct dentry *dir,
			  struct video_block *sdi);
