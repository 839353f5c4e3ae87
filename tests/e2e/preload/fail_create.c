/* Loaded into the client, it makes the creation of a new file fail as the environment asks:
 *   FAULT_CALL=create       the call that fails: an exclusive create (O_CREAT | O_EXCL) or an unnamed file
 *                           (O_TMPFILE) made in the folder FAULT_FOLDER, and only the first such call;
 *   FAULT_ERRNO=number      the failure's errno (EIO by default).
 * Every other call goes on to the next library, so loading no_tmpfile before it fails the named create. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int failed_once;

/* Whether the folder the descriptor holds is FAULT_FOLDER. */
static int in_folder(int fd) {
  const char *folder = getenv("FAULT_FOLDER");
  char link[64];
  char path[PATH_MAX];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t length = readlink(link, path, sizeof path - 1);
  if (folder == NULL || length < 0) {
    return 0;
  }
  path[length] = '\0';
  return strcmp(path, folder) == 0;
}

static int creates(int flags) {
  return (flags & O_TMPFILE) == O_TMPFILE || (flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL);
}

int openat(int folder, const char *path, int flags, ...) {
  va_list rest;
  va_start(rest, flags);
  mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(rest, mode_t) : 0;
  va_end(rest);
  const char *chosen = getenv("FAULT_CALL");
  if (chosen != NULL && strcmp(chosen, "create") == 0 && creates(flags) && strchr(path, '/') == NULL &&
      in_folder(folder) && !__atomic_exchange_n(&failed_once, 1, __ATOMIC_SEQ_CST)) {
    const char *number = getenv("FAULT_ERRNO");
    errno = number != NULL ? atoi(number) : EIO;
    return -1;
  }
  int (*next)(int, const char *, int, ...) = (int (*)(int, const char *, int, ...))dlsym(RTLD_NEXT, "openat");
  return next(folder, path, flags, mode);
}
