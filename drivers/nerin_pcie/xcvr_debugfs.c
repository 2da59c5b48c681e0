// SPDX-License-Identifier: GPL-2.0
/* The "xcvr" diagnostics files of one transceiver. */

#include "xcvr_debugfs.h"

#define XCVR_MODE_R 0444
#define XCVR_MODE_RW 0600
#define XCVR_MODE_W 0200

/*
 * What one file shows and takes. text formats the current value (0, or a negative error) and
 * write applies a written text (0, -1 to refuse the write, or a negative error); both run under
 * the transceiver's lock. tap_code is the diag_file index of the tap files.
 */
struct xcvr_file_desc {
	const char *name;
	umode_t mode;
	size_t cap;
	int (*text)(struct xcvr_instance *x, u32 tap_code, char *out,
		    size_t size);
	int (*write)(struct xcvr_instance *x, u32 tap_code, const char *text,
		     size_t count);
};

/* The keyword of a write and what it selects. n is the length compared (the keyword's own when
 * 0). */
struct xcvr_keyword {
	const char *keyword;
	size_t n;
	u32 value;
};

/* The value of the first keyword that the written text matches, or -1. */
static int xcvr_match(const struct xcvr_keyword *keywords, size_t count,
		      const char *text, size_t written)
{
	size_t i;

	for (i = 0; i < count; i++) {
		size_t n = keywords[i].n ? keywords[i].n :
					   strlen(keywords[i].keyword);

		if (keyword_matches(text, written, keywords[i].keyword, n))
			return (int)keywords[i].value;
	}
	return -1;
}

static ssize_t xcvr_file_read(struct file *file, char __user *buf, size_t count,
			      loff_t *pos)
{
	struct diag_open_file *open = diag_open_file_of(file);
	const struct xcvr_file_desc *desc = open->file->desc;
	struct xcvr_instance *x = open->file->target;
	char text[DIAG_TEXT_BYTES];
	int result;

	(void)pos;
	if (open->done) {
		open->done = 0;
		return 0;
	}
	if (mutex_lock_interruptible(&x->lock))
		return -ERESTARTSYS;
	result = desc->text(x, open->file->index, text, sizeof(text));
	mutex_unlock(&x->lock);
	if (result)
		return result;
	return one_shot_read(&open->done, buf, count, desc->cap, "%s", text);
}

static ssize_t xcvr_file_write(struct file *file, const char __user *buf,
			       size_t count, loff_t *pos)
{
	const struct diag_file *f = diag_open_file_of(file)->file;
	const struct xcvr_file_desc *desc = f->desc;
	struct xcvr_instance *x = f->target;
	ssize_t result;
	char *text;
	int status;

	(void)pos;
	if (count > DIAG_MAX_WRITE)
		return -1;
	text = copy_data_from_userspace(buf, count, &result);
	if (!text)
		return result;
	if (mutex_lock_interruptible(&x->lock)) {
		kfree(text);
		return -ERESTARTSYS;
	}
	status = desc->write(x, f->index, text, count);
	mutex_unlock(&x->lock);
	kfree(text);
	return status ? status : (ssize_t)count;
}

static const struct file_operations xcvr_fops = {
	.owner = THIS_MODULE,
	.open = diag_open,
	.release = diag_release,
	.read = xcvr_file_read,
	.write = xcvr_file_write,
};

/* Loopback. */

static int xcvr_loopback_text(struct xcvr_instance *x, u32 tap, char *out,
			      size_t size)
{
	(void)tap;
	snprintf(out, size, "%s\n",
		 named_map_lookup(xcvr_loopback_mode_names,
				  xcvr_get_loopback_mode(x)));
	return 0;
}

static int xcvr_loopback_write(struct xcvr_instance *x, u32 tap,
			       const char *text, size_t count)
{
	static const struct xcvr_keyword keywords[] = { { "normal", 0, 1 },
							{ "host", 0, 2 },
							{ "line", 0, 3 } };
	int mode = xcvr_match(keywords, ARRAY_SIZE(keywords), text, count);

	(void)tap;
	if (mode > 0)
		xcvr_set_loopback_mode(x, mode);
	return 0;
}

/* Adaptation. */

static int xcvr_adaptation_text(struct xcvr_instance *x, u32 tap, char *out,
				size_t size)
{
	u32 ctle, dfe;

	(void)tap;
	xcvr_get_ctle_dfe_mode(x, &ctle, &dfe);
	snprintf(out, size, "CTLE: %s, DFE: %s\n",
		 named_map_lookup(xcvr_ctle_mode_names, ctle),
		 named_map_lookup(xcvr_dfe_mode_names, dfe));
	return 0;
}

enum xcvr_adaptation_command {
	XCVR_CMD_TRIG = 1,
	XCVR_CMD_TRIGGERED,
	XCVR_CMD_MANUAL,
	XCVR_CMD_DISABLED,
	XCVR_CMD_CONT,
};

static int xcvr_adaptation_write(struct xcvr_instance *x, u32 tap,
				 const char *text, size_t count)
{
	/* "trig" is compared over its four letters and the terminating zero, so that only the
	 * bare word starts an adaptation; it comes first, as "triggered" begins with it. */
	static const struct xcvr_keyword keywords[] = {
		{ "trig", 5, XCVR_CMD_TRIG },
		{ "triggered", 0, XCVR_CMD_TRIGGERED },
		{ "manual", 0, XCVR_CMD_MANUAL },
		{ "disabled", 0, XCVR_CMD_DISABLED },
		{ "cont", 0, XCVR_CMD_CONT },
	};

	(void)tap;
	switch (xcvr_match(keywords, ARRAY_SIZE(keywords), text, count)) {
	case XCVR_CMD_TRIG:
		return xcvr_trigger_adaptation(x, 3);
	case XCVR_CMD_TRIGGERED:
		xcvr_set_ctle_dfe_mode(x, 2, 3);
		break;
	case XCVR_CMD_MANUAL:
		xcvr_set_ctle_dfe_mode(x, 1, 2);
		break;
	case XCVR_CMD_DISABLED:
		xcvr_set_ctle_dfe_mode(x, 1, 1);
		break;
	case XCVR_CMD_CONT:
		return xcvr_trigger_adaptation(x, 4);
	}
	return 0;
}

/* Equaliser settings: every read refreshes the cache first, every write applies all of it. */

/* The name of a field of the refreshed cache. */
static int xcvr_ctle_name(struct xcvr_instance *x,
			  const struct named_map_entry *names, const u32 *field,
			  char *out, size_t size)
{
	xcvr_get_ctle(x);
	snprintf(out, size, "%s\n", named_map_lookup(names, *field));
	return 0;
}

static int xcvr_stages_text(struct xcvr_instance *x, u32 tap, char *out,
			    size_t size)
{
	(void)tap;
	return xcvr_ctle_name(x, xcvr_ctle_stages_names, &x->ctle.stages, out,
			      size);
}

static int xcvr_stages_write(struct xcvr_instance *x, u32 tap, const char *text,
			     size_t count)
{
	static const struct xcvr_keyword keywords[] = { { "s4", 2, 0 },
							{ "s1", 2, 1 } };
	int stages = xcvr_match(keywords, ARRAY_SIZE(keywords), text, count);

	(void)tap;
	if (stages >= 0) {
		x->ctle.stages = stages;
		xcvr_set_ctle(x);
	}
	return 0;
}

static int xcvr_dc_gain_text(struct xcvr_instance *x, u32 tap, char *out,
			     size_t size)
{
	(void)tap;
	return xcvr_ctle_name(x, xcvr_dc_gain_names, &x->ctle.dc_gain, out,
			      size);
}

static int xcvr_dc_gain_write(struct xcvr_instance *x, u32 tap,
			      const char *text, size_t count)
{
	static const u32 gains[] = { 0, 0xE00, 0xFC0, 0xFF8, 0xFFF };

	(void)tap;
	(void)count;
	if (text[0] >= '0' && text[0] <= '4')
		x->ctle.dc_gain = gains[text[0] - '0'];
	else
		nerin_log("invalid gain requested\n");
	xcvr_set_ctle(x);
	return 0;
}

static int xcvr_s4_eq_bw_text(struct xcvr_instance *x, u32 tap, char *out,
			      size_t size)
{
	(void)tap;
	return xcvr_ctle_name(x, xcvr_ctle_eq_bw_s4_names, &x->ctle.s4_eq_bw,
			      out, size);
}

static int xcvr_s4_eq_bw_write(struct xcvr_instance *x, u32 tap,
			       const char *text, size_t count)
{
	static const struct xcvr_keyword keywords[] = { { "full", 0, 1 },
							{ "medium", 0, 0 } };
	int bandwidth = xcvr_match(keywords, ARRAY_SIZE(keywords), text, count);

	(void)tap;
	if (bandwidth >= 0) {
		x->ctle.s4_eq_bw = bandwidth;
		xcvr_set_ctle(x);
	}
	return 0;
}

static int xcvr_s1_eq_bw_text(struct xcvr_instance *x, u32 tap, char *out,
			      size_t size)
{
	(void)tap;
	return xcvr_ctle_name(x, xcvr_ctle_eq_bw_s1_names, &x->ctle.s1_eq_bw,
			      out, size);
}

static int xcvr_vga_bw_text(struct xcvr_instance *x, u32 tap, char *out,
			    size_t size)
{
	(void)tap;
	return xcvr_ctle_name(x, xcvr_ctle_vga_bw_names, &x->ctle.vga_bw, out,
			      size);
}

/* '1' to '4' into a field as 0 to 3, then applied; another character changes nothing. */
static int xcvr_bandwidth_digit(struct xcvr_instance *x, const char *text,
				u32 *field)
{
	if (text[0] < '1' || text[0] > '4')
		return 0;
	*field = text[0] - '1';
	xcvr_set_ctle(x);
	return 0;
}

static int xcvr_s1_eq_bw_write(struct xcvr_instance *x, u32 tap,
			       const char *text, size_t count)
{
	(void)tap;
	(void)count;
	return xcvr_bandwidth_digit(x, text, &x->ctle.s1_eq_bw);
}

static int xcvr_vga_bw_write(struct xcvr_instance *x, u32 tap, const char *text,
			     size_t count)
{
	(void)tap;
	(void)count;
	return xcvr_bandwidth_digit(x, text, &x->ctle.vga_bw);
}

static const struct xcvr_file_desc xcvr_top_files[] = {
	{ "loopback", XCVR_MODE_RW, sizeof("Reverse Serial Loopback\n"),
	  xcvr_loopback_text, xcvr_loopback_write },
	{ "ctle_adaptation", XCVR_MODE_RW, 36, xcvr_adaptation_text,
	  xcvr_adaptation_write },
	{ "ctle_stages", XCVR_MODE_RW, 4, xcvr_stages_text, xcvr_stages_write },
	{ "s4_dc_gain", XCVR_MODE_RW, 32, xcvr_dc_gain_text,
	  xcvr_dc_gain_write },
	{ "s4_eq_bw", XCVR_MODE_RW, 32, xcvr_s4_eq_bw_text,
	  xcvr_s4_eq_bw_write },
	{ "s1_eq_bw", XCVR_MODE_RW, 32, xcvr_s1_eq_bw_text,
	  xcvr_s1_eq_bw_write },
	{ "vga_bw", XCVR_MODE_RW, 32, xcvr_vga_bw_text, xcvr_vga_bw_write },
};

/* Adapted values and taps. */

static int xcvr_adapted_acg_text(struct xcvr_instance *x, u32 tap, char *out,
				 size_t size)
{
	(void)tap;
	snprintf(out, size, "%d\n", xcvr_read_adp_ctle_acg(x));
	return 0;
}

static int xcvr_adapted_vga_text(struct xcvr_instance *x, u32 tap, char *out,
				 size_t size)
{
	(void)tap;
	snprintf(out, size, "%d\n", xcvr_read_adp_ctle_vga(x));
	return 0;
}

static int xcvr_adapted_vref_text(struct xcvr_instance *x, u32 tap, char *out,
				  size_t size)
{
	(void)tap;
	snprintf(out, size, "%d\n", xcvr_read_adp_ctle_vref(x));
	return 0;
}

static int xcvr_adapted_tap_text(struct xcvr_instance *x, u32 tap, char *out,
				 size_t size)
{
	int value;
	int result = xcvr_read_adp_dfe_tap(x, tap, &value);

	if (!result)
		snprintf(out, size, "%+02d\n", value);
	return result;
}

static int xcvr_current_tap_text(struct xcvr_instance *x, u32 tap, char *out,
				 size_t size)
{
	int value;
	int result = xcvr_read_dfe_tap(x, tap, &value);

	if (!result)
		snprintf(out, size, "%+02d\n", value);
	return result;
}

static int xcvr_manual_tap_text(struct xcvr_instance *x, u32 tap, char *out,
				size_t size)
{
	snprintf(out, size, "%+02d\n", xcvr_read_dfe_tap_bp(x, tap));
	return 0;
}

static int xcvr_manual_tap_write(struct xcvr_instance *x, u32 tap,
				 const char *text, size_t count)
{
	int value;

	(void)count;
	if (sscanf(text, "%d", &value) != 1)
		return -1;
	xcvr_set_dfe_tap_bp(x, tap, value);
	return 0;
}

static const struct xcvr_file_desc xcvr_adapted_files[] = {
	{ "ac_gain", XCVR_MODE_R, 32, xcvr_adapted_acg_text, NULL },
	{ "vga", XCVR_MODE_R, 32, xcvr_adapted_vga_text, NULL },
	{ "vref", XCVR_MODE_R, 32, xcvr_adapted_vref_text, NULL },
};

static const struct xcvr_file_desc xcvr_adapted_tap_file = {
	NULL, XCVR_MODE_R, 32, xcvr_adapted_tap_text, NULL
};
static const struct xcvr_file_desc xcvr_current_tap_file = {
	NULL, XCVR_MODE_R, 32, xcvr_current_tap_text, NULL
};
static const struct xcvr_file_desc xcvr_manual_tap_file = {
	NULL, XCVR_MODE_RW, 32, xcvr_manual_tap_text, xcvr_manual_tap_write
};

static const struct file_operations xcvr_ro_fops = {
	.owner = THIS_MODULE,
	.open = diag_open,
	.release = diag_release,
	.read = xcvr_file_read,
};

static void xcvr_create(struct list_head *files, struct dentry *dir,
			const struct xcvr_file_desc *desc, const char *name,
			struct xcvr_instance *x, u32 tap_code)
{
	diag_create_file(files, name ? name : desc->name, desc->mode, dir, desc,
			 x, tap_code, desc->write ? &xcvr_fops : &xcvr_ro_fops);
}

static void xcvr_tap_files(struct list_head *files, struct dentry *dir,
			   const struct xcvr_file_desc *desc,
			   struct xcvr_instance *x)
{
	char name[16];
	u32 tap;

	for (tap = 1; tap <= XCVR_DFE_TAPS; tap++) {
		snprintf(name, sizeof(name), "dfe%2u", tap);
		xcvr_create(files, dir, desc, name, x, XCVR_TAP_CODE(tap));
	}
}

/* The measurement and its pictures. */

static int xcvr_request_write(struct xcvr_instance *x, u32 tap,
			      const char *text, size_t count)
{
	int result;

	(void)tap;
	(void)count;
	if (text[0] != '1') {
		xcvr_instance_release(x);
		return 0;
	}
	if (!x->odi_data) {
		x->odi_data = kmalloc(sizeof(*x->odi_data), GFP_KERNEL);
		if (!x->odi_data) {
			nerin_log("failed to allocate memory for ODI data\n");
			return 0;
		}
	}
	x->odi_valid = 0;
	memset(x->odi_data, 0, sizeof(*x->odi_data));
	result = xcvr_run_odi_singleshot(x, x->odi_data, g_xcvr_odi_threshold,
					 g_xcvr_odi_bw);
	if (result)
		return result;
	x->odi_valid = 1;
	x->meas_area = x->odi_data->area;
	x->meas_area10 = x->odi_data->area10;
	x->meas_width = x->odi_data->width;
	x->meas_height = x->odi_data->height;
	return 0;
}

static const struct xcvr_file_desc xcvr_request_file = { "req", XCVR_MODE_W, 0,
							 NULL,
							 xcvr_request_write };

static const struct file_operations xcvr_request_fops = {
	.owner = THIS_MODULE,
	.open = diag_open,
	.release = diag_release,
	.write = xcvr_file_write,
};

/*
 * A picture answers once per open file, like the other files, and nothing while no measurement
 * is valid. It is rendered whole under the lock and cut at the reader's count, whose last byte
 * becomes a newline.
 */
static ssize_t xcvr_picture_read(struct file *file, char __user *buf,
				 size_t count, size_t bytes,
				 void (*render)(const struct xcvr_odi_data *,
						char *))
{
	struct diag_open_file *open = diag_open_file_of(file);
	struct xcvr_instance *x = open->file->target;
	size_t length = min(count, bytes);
	unsigned long missed;
	char *picture;

	if (open->done) {
		open->done = 0;
		return 0;
	}
	if (!count)
		return 0;
	picture = kmalloc(bytes, GFP_KERNEL);
	if (!picture)
		return -ENOMEM;
	if (mutex_lock_interruptible(&x->lock)) {
		kfree(picture);
		return -ERESTARTSYS;
	}
	if (!x->odi_valid) {
		mutex_unlock(&x->lock);
		kfree(picture);
		return 0;
	}
	render(x->odi_data, picture);
	mutex_unlock(&x->lock);
	if (length < bytes)
		picture[length - 1] = '\n';
	missed = copy_to_user(buf, picture, length);
	kfree(picture);
	open->done = 1;
	return (ssize_t)(length - missed);
}

static ssize_t xcvr_eye_read(struct file *file, char __user *buf, size_t count,
			     loff_t *pos)
{
	(void)pos;
	return xcvr_picture_read(file, buf, count, XCVR_EYE_BYTES,
				 xcvr_render_eye);
}

static ssize_t xcvr_bath_read(struct file *file, char __user *buf, size_t count,
			      loff_t *pos)
{
	(void)pos;
	return xcvr_picture_read(file, buf, count, XCVR_BATH_BYTES,
				 xcvr_render_bath);
}

static const struct file_operations xcvr_eye_fops = {
	.owner = THIS_MODULE,
	.open = diag_open,
	.release = diag_release,
	.read = xcvr_eye_read,
};

static const struct file_operations xcvr_bath_fops = {
	.owner = THIS_MODULE,
	.open = diag_open,
	.release = diag_release,
	.read = xcvr_bath_read,
};

void xcvr_debugfs_init(struct list_head *files, struct dentry *parent,
		       const char *name, struct xcvr_instance *x)
{
	struct dentry *dir = debugfs_create_dir(name, parent);
	struct dentry *sub;
	size_t i;

	for (i = 0; i < ARRAY_SIZE(xcvr_top_files); i++)
		xcvr_create(files, dir, &xcvr_top_files[i], NULL, x, 0);
	debugfs_create_u8("s4_ac_gain", XCVR_MODE_RW, dir, &x->ctle.s4_ac_gain);
	debugfs_create_u8("s1_ac_gain", XCVR_MODE_RW, dir, &x->ctle.s1_ac_gain);
	debugfs_create_u8("vga", XCVR_MODE_RW, dir, &x->ctle.vga);

	sub = debugfs_create_dir("adapted", dir);
	for (i = 0; i < ARRAY_SIZE(xcvr_adapted_files); i++)
		xcvr_create(files, sub, &xcvr_adapted_files[i], NULL, x, 0);
	xcvr_tap_files(files, sub, &xcvr_adapted_tap_file, x);
	xcvr_tap_files(files, debugfs_create_dir("dfe", dir),
		       &xcvr_current_tap_file, x);
	xcvr_tap_files(files, debugfs_create_dir("dfe_bp", dir),
		       &xcvr_manual_tap_file, x);

	sub = debugfs_create_dir("odi", dir);
	debugfs_create_u8("threshold", XCVR_MODE_RW, sub,
			  &g_xcvr_odi_threshold);
	debugfs_create_u8("bw", XCVR_MODE_RW, sub, &g_xcvr_odi_bw);
	diag_create_file(files, "req", XCVR_MODE_W, sub, &xcvr_request_file, x,
			 0, &xcvr_request_fops);
	diag_create_file(files, "eye", XCVR_MODE_R, sub, NULL, x, 0,
			 &xcvr_eye_fops);
	diag_create_file(files, "bath", XCVR_MODE_R, sub, NULL, x, 0,
			 &xcvr_bath_fops);
	debugfs_create_u8("meas_width", XCVR_MODE_R, sub, &x->meas_width);
	debugfs_create_u8("meas_height", XCVR_MODE_R, sub, &x->meas_height);
	debugfs_create_u16("meas_area", XCVR_MODE_R, sub, &x->meas_area);
	debugfs_create_u16("meas_area10", XCVR_MODE_R, sub, &x->meas_area10);
}
