// SPDX-License-Identifier: GPL-2.0
/* Diagnostics files of an mSGDMA engine: its registers as text, and reset commands. */

#include "diag_file.h"
#include "msgdma.h"
#include "msgdma_text.h"

/* One end-of-file flag per kind of file, shared by the files of every engine. */
static int read_once[MSGDMA_TEXT_COUNT];

static ssize_t engine_file_read(struct file *file, char __user *buf,
				size_t count, enum msgdma_text kind)
{
	char text[MSGDMA_TEXT_MAX_BYTES];

	msgdma_format_text(file->private_data, kind, text, sizeof(text));
	return one_shot_read(&read_once[kind], buf, count,
			     msgdma_text_cap(kind), "%s", text);
}

#define MSGDMA_READ_FILE(name, kind)                                    \
	static ssize_t name##_read(struct file *file, char __user *buf, \
				   size_t count, loff_t *pos)           \
	{                                                               \
		(void)pos;                                              \
		return engine_file_read(file, buf, count, kind);        \
	}                                                               \
	static const struct file_operations name##_fops = {             \
		.owner = THIS_MODULE,                                   \
		.open = simple_open,                                    \
		.read = name##_read,                                    \
	}

MSGDMA_READ_FILE(disp_status, MSGDMA_TEXT_DISP_STATUS);
MSGDMA_READ_FILE(disp_ctrl, MSGDMA_TEXT_DISP_CTRL);
MSGDMA_READ_FILE(disp_fill_wr, MSGDMA_TEXT_DISP_FILL_WR);
MSGDMA_READ_FILE(disp_fill_rd, MSGDMA_TEXT_DISP_FILL_RD);
MSGDMA_READ_FILE(disp_fill_resp, MSGDMA_TEXT_DISP_FILL_RESP);
MSGDMA_READ_FILE(disp_seqno_wr, MSGDMA_TEXT_DISP_SEQNO_WR);
MSGDMA_READ_FILE(disp_seqno_rd, MSGDMA_TEXT_DISP_SEQNO_RD);
MSGDMA_READ_FILE(disp_config, MSGDMA_TEXT_DISP_CONFIG);
MSGDMA_READ_FILE(disp_version, MSGDMA_TEXT_DISP_VERSION);
MSGDMA_READ_FILE(pf_status, MSGDMA_TEXT_PF_STATUS);
MSGDMA_READ_FILE(pf_ctrl, MSGDMA_TEXT_PF_CTRL);
MSGDMA_READ_FILE(pf_next, MSGDMA_TEXT_PF_NEXT);
MSGDMA_READ_FILE(pf_pollfreq, MSGDMA_TEXT_PF_POLLFREQ);

static ssize_t reset_write(struct file *file, const char __user *buf,
			   size_t count, loff_t *pos)
{
	ssize_t result;
	char *text;
	int status;

	(void)pos;
	if (count < 1 || count > 2)
		return -1;
	text = copy_data_from_userspace(buf, count, &result);
	if (!text)
		return result;
	status = msgdma_reset_command(file->private_data, text[0]);
	kfree(text);
	return status ? status : (ssize_t)count;
}

static ssize_t clearint_write(struct file *file, const char __user *buf,
			      size_t count, loff_t *pos)
{
	(void)buf;
	(void)pos;
	if (count > 2)
		return -1;
	msgdma_clearint(file->private_data);
	return (ssize_t)count;
}

static const struct file_operations reset_fops = {
	.owner = THIS_MODULE,
	.open = simple_open,
	.write = reset_write,
};

static const struct file_operations clearint_fops = {
	.owner = THIS_MODULE,
	.open = simple_open,
	.write = clearint_write,
};

struct engine_file {
	const char *name;
	const struct file_operations *fops;
};

static const struct engine_file dispatcher_files[] = {
	{ "status", &disp_status_fops },
	{ "ctrl", &disp_ctrl_fops },
	{ "fill_wr", &disp_fill_wr_fops },
	{ "fill_rd", &disp_fill_rd_fops },
	{ "fill_resp", &disp_fill_resp_fops },
	{ "seqno_wr", &disp_seqno_wr_fops },
	{ "seqno_rd", &disp_seqno_rd_fops },
	{ "config", &disp_config_fops },
	{ "version", &disp_version_fops },
};

static const struct engine_file prefetcher_files[] = {
	{ "status", &pf_status_fops },
	{ "ctrl", &pf_ctrl_fops },
	{ "next", &pf_next_fops },
	{ "pollfreq", &pf_pollfreq_fops },
};

static void create_files(struct dentry *dir, const struct engine_file *files,
			 size_t count, struct msgdma_engine *engine)
{
	size_t i;

	for (i = 0; i < count; i++)
		debugfs_create_file(files[i].name, 0444, dir, engine,
				    files[i].fops);
}

void msgdma_debugfs_init(struct dentry *dir, struct msgdma_engine *engine)
{
	debugfs_create_file("reset", 0200, dir, engine, &reset_fops);
	debugfs_create_file("clearint", 0200, dir, engine, &clearint_fops);
	create_files(debugfs_create_dir("dispatcher", dir), dispatcher_files,
		     ARRAY_SIZE(dispatcher_files), engine);
	create_files(debugfs_create_dir("prefetcher", dir), prefetcher_files,
		     ARRAY_SIZE(prefetcher_files), engine);
}
