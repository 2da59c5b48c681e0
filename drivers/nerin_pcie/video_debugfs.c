// SPDX-License-Identifier: GPL-2.0
/* Diagnostics files of the scheduler, the HDMI receiver, the HDMI gated video input and the SDI
 * multi-rate adapter. */

#include "video_debugfs.h"

#define VIDEO_MODE_R 0444
/* Room for the longest text, the HDMI status (231 characters). */
#define VIDEO_TEXT_BYTES 256

/* What one file shows: the text of a block register (the register is the file record's index). */
struct video_file_desc {
	const char *name;
	u32 reg;
	int (*text)(struct video_block *b, u32 reg, char *out, size_t size);
};

static u32 video_read(const struct video_block *b, u32 reg)
{
	return ioread32(b->base + b->offset + reg);
}

static void video_write(const struct video_block *b, u32 reg, u32 value)
{
	iowrite32(value, b->base + b->offset + reg);
}

static ssize_t video_file_read(struct file *file, char __user *buf,
			       size_t count, loff_t *pos)
{
	const struct diag_file *f = diag_open_file_of(file)->file;
	const struct video_file_desc *desc = f->desc;
	char text[VIDEO_TEXT_BYTES];
	int length;

	length = desc->text(f->target, f->index, text, sizeof(text));
	if (length < 0)
		return length;
	return simple_read_from_buffer(buf, count, pos, text,
				       min_t(size_t, length, sizeof(text) - 1));
}

static const struct file_operations video_fops = {
	.owner = THIS_MODULE,
	.open = diag_open,
	.release = diag_release,
	.read = video_file_read,
};

static void video_create_files(struct list_head *files, struct dentry *dir,
			       const struct video_file_desc *descs,
			       size_t count, struct video_block *b)
{
	size_t i;

	for (i = 0; i < count; i++)
		diag_create_file(files, descs[i].name, VIDEO_MODE_R, dir,
				 &descs[i], b, descs[i].reg, &video_fops);
}

void video_block_init(struct video_block *block, void __iomem *base, u32 offset)
{
	block->base = base;
	block->offset = offset;
	mutex_init(&block->select_lock);
}

/* Texts of single registers. */

static int video_period_text(struct video_block *b, u32 reg, char *out,
			     size_t size)
{
	return snprintf(out, size, "%16uns\n", video_read(b, reg));
}

static int video_hex_digit_text(struct video_block *b, u32 reg, char *out,
				size_t size)
{
	return snprintf(out, size, "0x%01x\n", video_read(b, reg));
}

static int video_gate_text(struct video_block *b, u32 reg, char *out,
			   size_t size)
{
	return snprintf(out, size, "0x%01x\n",
			diag_bits(video_read(b, reg), 0, 1));
}

static int video_count_text(struct video_block *b, u32 reg, char *out,
			    size_t size)
{
	return snprintf(out, size, "%u\n",
			diag_bits(video_read(b, reg), 16, 16));
}

static int video_mhz_text(struct video_block *b, u32 reg, char *out,
			  size_t size)
{
	return snprintf(out, size, "%uMHz\n",
			diag_bits(video_read(b, reg), 8, 24));
}

/* Flag fields of bits first down to first - count + 1, in that order, into flags. */
static void video_flags_down(u32 value, unsigned int first, unsigned int count,
			     const char **flags)
{
	unsigned int i;

	for (i = 0; i < count; i++)
		flags[i] = diag_flag(value, first - i);
}

/* Scheduler. */

#define VIDEO_SCHED_PERIOD_MAX(port) (0x24 + 4 * (port))
#define VIDEO_SCHED_DESC_WR_FREE 0x7C

static const struct video_file_desc video_scheduler_files[] = {
	{ "port0_period_max", VIDEO_SCHED_PERIOD_MAX(0), video_period_text },
	{ "port1_period_max", VIDEO_SCHED_PERIOD_MAX(1), video_period_text },
	{ "port2_period_max", VIDEO_SCHED_PERIOD_MAX(2), video_period_text },
	{ "port3_period_max", VIDEO_SCHED_PERIOD_MAX(3), video_period_text },
	{ "desc_wr_buffer_free", VIDEO_SCHED_DESC_WR_FREE,
	  video_hex_digit_text },
};

void scheduler_debugfs_init(struct list_head *files, struct dentry *dir,
			    struct video_block *scheduler)
{
	video_create_files(files, dir, video_scheduler_files,
			   ARRAY_SIZE(video_scheduler_files), scheduler);
}

/* HDMI receiver. */

#define VIDEO_HDMI_AUX_SOP 0x00
#define VIDEO_HDMI_STATUS 0x1C
#define VIDEO_HDMI_AVI_SELECT 0x20
#define VIDEO_HDMI_AVI_DATA 0x24
#define VIDEO_AVI_BYTES 15

static int video_hdmi_status_text(struct video_block *b, u32 reg, char *out,
				  size_t size)
{
	const char *f[22];

	video_flags_down(video_read(b, reg), 21, 22, f);
	return snprintf(
		out, size,
		"%stx_fpll_cal_busy %s%s%s%stx_xcvr_cal_busy %sHDMI_CLN_LOL %s%s%srx_xcvr_set_locktoref\n"
		"%s%s%srx_xcvr_cal_busy %sos_enable %shdmi_rx_vid_locked %stx_pll_locked %stx_ready\n"
		"%sTMDS_Bit_clock_Ratio %shdmi_rx_locked %s%s%srx_xcvr_ready %shdmi_rx_iopll_locked\n",
		f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9],
		f[10], f[11], f[12], f[13], f[14], f[15], f[16], f[17], f[18],
		f[19], f[20], f[21]);
}

/*
 * Words count - 1 down to 0 of a block read through a select register: each word's index shifted
 * by shift is written to select, then the low bits of data are appended in hexadecimal (digits
 * wide). With restore the select register gets back what it held before.
 */
static int video_selected_words(struct video_block *b, char *out, size_t size,
				u32 select, u32 data, int count,
				unsigned int shift, unsigned int digits,
				bool restore)
{
	u32 saved = 0;
	int length;
	int i;

	if (mutex_lock_interruptible(&b->select_lock))
		return -ERESTARTSYS;
	if (restore)
		saved = video_read(b, select);
	length = snprintf(out, size, "0x");
	for (i = count - 1; i >= 0; i--) {
		video_write(b, select, (u32)i << shift);
		length += snprintf(
			out + length, size - length, " %0*x", (int)digits,
			diag_bits(video_read(b, data), 0, 4 * digits));
	}
	if (restore)
		video_write(b, select, saved);
	mutex_unlock(&b->select_lock);
	return length + snprintf(out + length, size - length, "\n");
}

/* The AVI InfoFrame, bytes 14 down to 0, each selected before it is read. */
static int video_hdmi_avi_text(struct video_block *b, u32 reg, char *out,
			       size_t size)
{
	(void)reg;
	if (!video_read(b, VIDEO_HDMI_AUX_SOP))
		return snprintf(out, size, "response unavailable\n");
	return video_selected_words(b, out, size, VIDEO_HDMI_AVI_SELECT,
				    VIDEO_HDMI_AVI_DATA, VIDEO_AVI_BYTES, 0, 2,
				    false);
}

static const struct video_file_desc video_hdmi_files[] = {
	{ "aux_sop_cnt", 0x00, video_count_text },
	{ "aux_error_cnt", 0x04, video_count_text },
	{ "rx_vid_lock_cnt", 0x08, video_count_text },
	{ "last_fast_meas_tmds", 0x0C, video_mhz_text },
	{ "last_fast_meas_dirty", 0x10, video_mhz_text },
	{ "last_fast_meas_clean", 0x14, video_mhz_text },
	{ "status", VIDEO_HDMI_STATUS, video_hdmi_status_text },
	{ "avi_info", VIDEO_HDMI_AVI_SELECT, video_hdmi_avi_text },
};

void hdmi_debugfs_init(struct list_head *files, struct dentry *dir,
		       struct video_block *hdmi)
{
	video_create_files(files, dir, video_hdmi_files,
			   ARRAY_SIZE(video_hdmi_files), hdmi);
}

/* HDMI gated video input. */

#define VIDEO_GATE 0x1C

static const struct video_file_desc video_gvi_files[] = {
	{ "gate_open", VIDEO_GATE, video_gate_text },
};

void hdmi_gvi_debugfs_init(struct list_head *files, struct dentry *dir,
			   struct video_block *gvi)
{
	video_create_files(files, dir, video_gvi_files,
			   ARRAY_SIZE(video_gvi_files), gvi);
}

/* SDI multi-rate adapter. */

#define VIDEO_SDI_VPID_SELECT 0x08
#define VIDEO_SDI_VPID_DATA 0x0C
#define VIDEO_SDI_LOCKS 0x10
#define VIDEO_SDI_FORMAT 0x14
#define VIDEO_VPID_WORDS 8

/*
 * The payload identifier, words 7 down to 0. The engine's SDI input selects words through the
 * same register from user space: its selection is put back afterwards, though an engine read
 * that falls between two of these selects still sees the wrong word.
 */
static int video_sdi_vpid_text(struct video_block *b, u32 reg, char *out,
			       size_t size)
{
	(void)reg;
	return video_selected_words(b, out, size, VIDEO_SDI_VPID_SELECT,
				    VIDEO_SDI_VPID_DATA, VIDEO_VPID_WORDS, 29,
				    4, true);
}

static int video_sdi_locks_text(struct video_block *b, u32 reg, char *out,
				size_t size)
{
	const char *f[12];

	video_flags_down(video_read(b, reg), 11, 12, f);
	return snprintf(
		out, size,
		"%sin_frame_b %sin_frame %s%s%s%sin_trs_b %s%s%s%sin_trs %sin_align_b %sin_align \n",
		f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9],
		f[10], f[11]);
}

static int video_sdi_format_text(struct video_block *b, u32 reg, char *out,
				 size_t size)
{
	u32 v = video_read(b, reg);

	return snprintf(out, size,
			"%sclkout_is_ntsc_paln std:0x%01x format:0x%04x\n",
			diag_flag(v, 19), diag_bits(v, 16, 3),
			diag_bits(v, 0, 16));
}

static const struct video_file_desc video_sdi_files[] = {
	{ "vpid", VIDEO_SDI_VPID_SELECT, video_sdi_vpid_text },
	{ "detailed_locks", VIDEO_SDI_LOCKS, video_sdi_locks_text },
	{ "detailed_format", VIDEO_SDI_FORMAT, video_sdi_format_text },
	{ "gate_open", VIDEO_GATE, video_gate_text },
};

void sdi_mra_debugfs_init(struct list_head *files, struct dentry *dir,
			  struct video_block *sdi)
{
	video_create_files(files, dir, video_sdi_files,
			   ARRAY_SIZE(video_sdi_files), sdi);
}
