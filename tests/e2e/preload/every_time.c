/* Loaded into the client, it makes one kind of call into one folder fail every time, as some file systems do
 * (a FUSE or union mount that refuses every rename across its layers with EXDEV, a folder where every new name
 * seems taken):
 *   FAULT_FOLDER=path       the folder: a rename or link whose new name is in it, a file created in it with O_EXCL;
 *   EVERY_CALL=name         rename (rename, renameat, renameat2), link (link, linkat) or create (open, openat with
 *                           O_CREAT and O_EXCL);
 *   EVERY_ERRNO=number      the failure's errno (EIO by default);
 *   FAULT_NO_TMPFILE=1      unnamed files are refused everywhere (EOPNOTSUPP), as some file systems do. */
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

/* Whether `call` is the one that fails and `name`, relative to the descriptor `fd`, lies directly in the
 * folder; sets errno when it fails. */
static int fails(const char *call, int fd, const char *name) {
  const char *chosen = getenv("EVERY_CALL");
  const char *folder = getenv("FAULT_FOLDER");
  if (chosen == NULL || folder == NULL || strcmp(chosen, call) != 0) {
    return 0;
  }
  char path[PATH_MAX + 64];
  if (name[0] == '/') {
    snprintf(path, sizeof path, "%s", name);
  } else {
    ssize_t length;
    if (fd == AT_FDCWD) {
      if (getcwd(path, PATH_MAX) == NULL) {
        return 0;
      }
      length = (ssize_t)strlen(path);
    } else {
      char link[64];
      snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
      length = readlink(link, path, PATH_MAX);
      if (length < 0) {
        return 0;
      }
      path[length] = '\0';
    }
    snprintf(path + length, sizeof path - (size_t)length, "/%s", name);
  }
  char *slash = strrchr(path, '/');
  if (slash == NULL) {
    return 0;
  }
  *slash = '\0';
  if (strcmp(path, folder) != 0) {
    return 0;
  }
  const char *number = getenv("EVERY_ERRNO");
  errno = number != NULL ? atoi(number) : EIO;
  return 1;
}

static int opened(int fd, const char *name, int flags) {
  if ((flags & O_TMPFILE) == O_TMPFILE && getenv("FAULT_NO_TMPFILE") != NULL) {
    errno = EOPNOTSUPP;
    return 1;
  }
  return (flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL) && fails("create", fd, name);
}

int openat(int folder, const char *name, int flags, ...) {
  va_list rest;
  va_start(rest, flags);
  mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(rest, mode_t) : 0;
  va_end(rest);
  if (opened(folder, name, flags)) {
    return -1;
  }
  int (*next)(int, const char *, int, ...) = (int (*)(int, const char *, int, ...))dlsym(RTLD_NEXT, "openat");
  return next(folder, name, flags, mode);
}

int open(const char *name, int flags, ...) {
  va_list rest;
  va_start(rest, flags);
  mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(rest, mode_t) : 0;
  va_end(rest);
  if (opened(AT_FDCWD, name, flags)) {
    return -1;
  }
  int (*next)(const char *, int, ...) = (int (*)(const char *, int, ...))dlsym(RTLD_NEXT, "open");
  return next(name, flags, mode);
}

int linkat(int from_folder, const char *from, int to_folder, const char *to, int flags) {
  if (fails("link", to_folder, to)) {
    return -1;
  }
  int (*next)(int, const char *, int, const char *, int) =
      (int (*)(int, const char *, int, const char *, int))dlsym(RTLD_NEXT, "linkat");
  return next(from_folder, from, to_folder, to, flags);
}

int link(const char *from, const char *to) {
  if (fails("link", AT_FDCWD, to)) {
    return -1;
  }
  int (*next)(const char *, const char *) = (int (*)(const char *, const char *))dlsym(RTLD_NEXT, "link");
  return next(from, to);
}

int renameat2(int from_folder, const char *from, int to_folder, const char *to, unsigned int flags) {
  if (fails("rename", to_folder, to)) {
    return -1;
  }
  int (*next)(int, const char *, int, const char *, unsigned int) =
      (int (*)(int, const char *, int, const char *, unsigned int))dlsym(RTLD_NEXT, "renameat2");
  return next(from_folder, from, to_folder, to, flags);
}

int renameat(int from_folder, const char *from, int to_folder, const char *to) {
  if (fails("rename", to_folder, to)) {
    return -1;
  }
  int (*next)(int, const char *, int, const char *) =
      (int (*)(int, const char *, int, const char *))dlsym(RTLD_NEXT, "renameat");
  return next(from_folder, from, to_folder, to);
}

int rename(const char *from, const char *to) {
  if (fails("rename", AT_FDCWD, to)) {
    return -1;
  }
  int (*next)(const char *, const char *) = (int (*)(const char *, const char *))dlsym(RTLD_NEXT, "rename");
  return next(from, to);
}
