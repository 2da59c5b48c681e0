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

/* Bits first..first + width - 1 of value. */
static inline u32 diag_bits(u32 value, unsigned int first, unsigned int width)
{
	return (value >> first) & (width >= 32 ? ~0u : (1u << width) - 1);
}

/* Longest text that a text write of a diagnostics file takes; longer writes are refused (-1)
 * before anything is copied. */
#define DIAG_MAX_WRITE PAGE_SIZE

/* Room for the longest text of a one-shot diagnostics file. */
#define DIAG_TEXT_BYTES 256

/*
 * One diagnostics file of a board: what it shows (desc, an entry of the caller's constant tables),
 * of which block (target) and, for files of one desc on several channels or taps, which one
 * (index). The board keeps the records of all its files in one list and frees them only after its
 * debugfs tree is gone, so a file never reaches a freed record.
 */
struct diag_file {
	struct list_head link;
	const void *desc;
	void *target;
	u32 index;
};

/* An open diagnostics file: its record and the one-shot state of this open file alone, so that
 * readers of one kind of file do not take each other's text or end of file. */
struct diag_open_file {
	const struct diag_file *file;
	int done;
};

/* Creates a file whose inode holds a new record in files; the fops open with diag_open and release
 * with diag_release. Without memory or without the file nothing is kept. */
struct dentry *diag_create_file(struct list_head *files, const char *name,
				umode_t mode, struct dentry *dir,
				const void *desc, void *target, u32 index,
				const struct file_operations *fops);
/* Frees the records of files; called after the files were removed. */
void diag_free_files(struct list_head *files);

int diag_open(struct inode *inode, struct file *file);
/* Frees only the open file's state: the record may already be gone when the tree was removed. */
int diag_release(struct inode *inode, struct file *file);

static inline struct diag_open_file *diag_open_file_of(struct file *file)
{
	return (struct diag_open_file *)file->private_data;
}

/* The one-shot read of an open file: end of file when it answered last time (the registers are
 * not read), else the text that format writes into text (size bytes), cut at min(count, cap). */
ssize_t diag_one_shot(struct file *file, char __user *buf, size_t count,
		      size_t cap,
		      void (*format)(const struct diag_file *f, char *text,
				     size_t size));
