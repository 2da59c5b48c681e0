#pragma once
/*
 * What the parts of the module load test's init program share: the check
 * lines on the console, the files and module calls of the guest, and its
 * kernel log.
 *
 * Lines: "NERIN-CHECK ok <name>" or "NERIN-CHECK FAIL <name>: <detail>".
 */

/* Checks that failed so far. */
#include <stddef.h>

extern int guest_failures;

__attribute__((format(printf, 3, 4))) void check(const char *name, int ok, const char *fmt, ...);
/* An ioctl that must fail with the given errno. */
void refused(const char *name, int fd, unsigned long request, void *arg, int expected);

int exists(const char *path);
/* Waits up to 2 s for a path to appear (present 1) or go (present 0). */
int wait_for(const char *path, int present);
/* 0, or -errno. */
int write_file(const char *path, const char *text);
/* Whether a file (such as /proc/iomem) holds the text. */
int file_contains(const char *path, const char *text);

/* Loads the module file at path; unloads a module by name without
 * waiting. 0, or -errno. */
int load_module(const char *path);
int unload_module(const char *name);

/* The number of records of the kernel log so far that contain text; the
 * first of them is copied to first when it is not NULL. -1 without a log. */
int kernel_log_find(const char *text, char *first, size_t size);
