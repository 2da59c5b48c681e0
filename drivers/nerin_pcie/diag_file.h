#pragma once
/*
 * Helpers of the driver's diagnostics files: one-shot formatted reads, bounded copies of written
 * text, name tables and keyword comparison. No locks; process context only.
 */

#include "nerin_kernel.h"

/* One row of a name table; a table ends with a row whose name is NULL. */
struct named_map_entry {
	u64 key;
	const char *name;
};

extern const char *const MAP_NOT_FOUND;

/* The name of the first row whose key equals key, or MAP_NOT_FOUND. */
const char *named_map_lookup(const struct named_map_entry *table, u64 key);

/* Formats into a zeroed buffer of size bytes (at most size - 1 characters and a terminating zero)
 * and copies all size bytes to the reader. Returns the bytes copied (fewer on a fault), 0 for a
 * size above INT_MAX, -ENOMEM when the buffer cannot be allocated. */
__printf(3, 4) ssize_t
	snprintf_to_user(char __user *buf, size_t size, const char *fmt, ...);
__printf(3, 0) ssize_t vsnprintf_to_user(char __user *buf, size_t size,
					 const char *fmt, va_list args);

/* The written bytes in a new buffer with a terminating zero, or NULL. result is count on
 * success, -ENOMEM when allocation fails, 0 for a count above INT_MAX and the bytes copied
 * before a fault. The caller frees the buffer with kfree. */
char *copy_data_from_userspace(const char __user *buf, size_t count,
			       ssize_t *result);

/* A read handler that answers once: when *flag is set it is cleared and the read ends the file
 * (0); otherwise it is set and the text goes out through snprintf_to_user at min(count, cap). */
__printf(5, 6) ssize_t one_shot_read(int *flag, char __user *buf, size_t count,
				     size_t cap, const char *fmt, ...);

/* True when the first min(count, n) written bytes equal the keyword's first min(count, n). */
bool keyword_matches(const char *written, size_t count, const char *keyword,
		     size_t n);

/* "+" for a set bit, "-" for a clear one, for the flag fields of diagnostics texts. */
const char *diag_flag(u64 value, unsigned int bit);
