/* The shared helpers of the module load test's init program. */

#include "guest_checks.h"

#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

int guest_failures;

/* Only a failure counts and prints its detail; fmt and its arguments are evaluated by the caller
   even when ok is set. */
void check(const char *name, int ok, const char *fmt, ...)
{
    va_list args;

    if (ok) {
        printf("NERIN-CHECK ok %s\n", name);
        return;
    }
    guest_failures++;
    printf("NERIN-CHECK FAIL %s: ", name);
    va_start(args, fmt);
    vprintf(fmt, args);
    va_end(args);
    printf("\n");
}

void refused(const char *name, int fd, unsigned long request, void *arg, int expected)
{
    int result = ioctl(fd, request, arg);
    /* errno is saved before check and strerror run, as later library calls may change it; it only
       has meaning when result is -1. */
    int error = errno;

    check(name, result == -1 && error == expected, "result %d errno %d (%s), expected errno %d", result, error,
          strerror(error), expected);
}

int exists(const char *path)
{
    struct stat st;

    return stat(path, &st) == 0;
}

int wait_for(const char *path, int present)
{
    int i;

    for (i = 0; i < 200; i++) {
        /* exists gives exactly 0 or 1, so present must be 0 or 1 too. 200 rounds of 10 ms make up
           the 2 s. */
        if (exists(path) == present)
            return 1;
        usleep(10000);
    }
    return 0;
}

int write_file(const char *path, const char *text)
{
    int fd = open(path, O_WRONLY | O_CLOEXEC);
    ssize_t written;

    if (fd < 0)
        return -errno;
    written = write(fd, text, strlen(text));
    close(fd);
    return written == (ssize_t)strlen(text) ? 0 : -errno;
}

int file_contains(const char *path, const char *text)
{
    char line[512];
    int found = 0;
    FILE *file = fopen(path, "re");

    if (!file)
        return 0;
    /* The text is sought line by line, in pieces of at most 511 characters, so it must not span
       lines. A file that cannot be opened gives 0, like one without the text. */
    while (!found && fgets(line, sizeof(line), file))
        found = strstr(line, text) != NULL;
    fclose(file);
    return found;
}

int load_module(const char *path)
{
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    long result;

    if (fd < 0)
        return -errno;
    result = syscall(SYS_finit_module, fd, "", 0);
    close(fd);
    return result == 0 ? 0 : -errno;
}

int unload_module(const char *name)
{
    /* O_NONBLOCK makes the call fail with EWOULDBLOCK at once while the module is in use;
       with_backend relies on that result. */
    return syscall(SYS_delete_module, name, O_NONBLOCK) == 0 ? 0 : -errno;
}

int kernel_log_find(const char *text, char *first, size_t size)
{
    char record[1024];
    ssize_t length;
    int count = 0;
    /* Each open starts at the oldest record still held, so every call counts from the beginning
       and earlier calls take nothing away. */
    int fd = open("/dev/kmsg", O_RDONLY | O_NONBLOCK | O_CLOEXEC);

    if (fd < 0)
        return -1;
    /* One record per read; EPIPE marks records overwritten meanwhile,
     * EAGAIN the end. */
    while ((length = read(fd, record, sizeof(record) - 1)) > 0 || (length < 0 && errno == EPIPE)) {
        /* After EPIPE the length is -1, which must not be used as an index; the next read goes on
           with the oldest record left. */
        if (length <= 0)
            continue;
        record[length] = '\0';
        if (!strstr(record, text))
            continue;
        if (count++ == 0 && first)
            snprintf(first, size, "%s", record);
    }
    close(fd);
    return count;
}
