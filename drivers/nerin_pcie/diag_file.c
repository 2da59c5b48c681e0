// SPDX-License-Identifier: GPL-2.0
/* Helpers of the diagnostics files. */

#include "diag_file.h"

const char *const MAP_NOT_FOUND = "not found";

const char *named_map_lookup(const struct named_map_entry *table, u64 key)
{
	for (; table->name; table++) {
		if (table->key == key)
			return table->name;
	}
	return MAP_NOT_FOUND;
}

ssize_t vsnprintf_to_user(char __user *buf, size_t size, const char *fmt,
			  va_list args)
{
	unsigned long missed;
	char *kernel_buf;

	if (size > INT_MAX || size == 0)
		return 0;
	kernel_buf = kzalloc(size, GFP_KERNEL);
	if (!kernel_buf) {
		nerin_log("Error allocating memory for kernel_buf\n");
		return -ENOMEM;
	}
	vsnprintf(kernel_buf, size, fmt, args);
	missed = copy_to_user(buf, kernel_buf, size);
	kfree(kernel_buf);
	return (ssize_t)(size - missed);
}

ssize_t snprintf_to_user(char __user *buf, size_t size, const char *fmt, ...)
{
	va_list args;
	ssize_t result;

	va_start(args, fmt);
	result = vsnprintf_to_user(buf, size, fmt, args);
	va_end(args);
	return result;
}

char *copy_data_from_userspace(const char __user *buf, size_t count,
			       ssize_t *result)
{
	unsigned long missed;
	char *kernel_buf;

	if (count > INT_MAX) {
		*result = 0;
		return NULL;
	}
	kernel_buf = kzalloc(count + 1, GFP_KERNEL);
	if (!kernel_buf) {
		nerin_log("error allocating memory for kernel buf\n");
		*result = -ENOMEM;
		return NULL;
	}
	missed = copy_from_user(kernel_buf, buf, count);
	if (missed) {
		kfree(kernel_buf);
		*result = (ssize_t)(count - missed);
		return NULL;
	}
	*result = (ssize_t)count;
	return kernel_buf;
}

ssize_t one_shot_read(int *flag, char __user *buf, size_t count, size_t cap,
		      const char *fmt, ...)
{
	va_list args;
	ssize_t result;

	if (*flag) {
		*flag = 0;
		return 0;
	}
	*flag = 1;
	va_start(args, fmt);
	result = vsnprintf_to_user(buf, min(count, cap), fmt, args);
	va_end(args);
	return result;
}

bool keyword_matches(const char *written, size_t count, const char *keyword,
		     size_t n)
{
	return memcmp(written, keyword, min(count, n)) == 0;
}

const char *diag_flag(u64 value, unsigned int bit)
{
	return (value >> bit) & 1 ? "+" : "-";
}

struct dentry *diag_create_file(struct list_head *files, const char *name,
				umode_t mode, struct dentry *dir,
				const void *desc, void *target, u32 index,
				const struct file_operations *fops)
{
	struct diag_file *record;
	struct dentry *entry;

	record = kzalloc(sizeof(*record), GFP_KERNEL);
	if (!record)
		return NULL;
	record->desc = desc;
	record->target = target;
	record->index = index;
	entry = debugfs_create_file(name, mode, dir, record, fops);
	if (IS_ERR_OR_NULL(entry)) {
		kfree(record);
		return entry;
	}
	list_add_tail(&record->link, files);
	return entry;
}

void diag_free_files(struct list_head *files)
{
	struct diag_file *record, *next;

	list_for_each_entry_safe(record, next, files, link) {
		list_del(&record->link);
		kfree(record);
	}
}

int diag_open(struct inode *inode, struct file *file)
{
	struct diag_open_file *open;

	open = kzalloc(sizeof(*open), GFP_KERNEL);
	if (!open)
		return -ENOMEM;
	open->file = inode->i_private;
	file->private_data = open;
	return 0;
}

int diag_release(struct inode *inode, struct file *file)
{
	(void)inode;
	kfree(file->private_data);
	file->private_data = NULL;
	return 0;
}

ssize_t diag_one_shot(struct file *file, char __user *buf, size_t count,
		      size_t cap,
		      void (*format)(const struct diag_file *f, char *text,
				     size_t size))
{
	struct diag_open_file *open = diag_open_file_of(file);
	char text[DIAG_TEXT_BYTES];

	if (open->done) {
		open->done = 0;
		return 0;
	}
	format(open->file, text, sizeof(text));
	return one_shot_read(&open->done, buf, count, cap, "%s", text);
}
