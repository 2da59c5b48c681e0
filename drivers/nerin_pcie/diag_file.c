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
