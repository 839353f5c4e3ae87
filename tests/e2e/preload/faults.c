/* Loaded into the client, it makes the file system fail as the environment asks:
 *   FAULT_NO_TMPFILE=1      unnamed files are refused (EOPNOTSUPP), as some file systems do;
 *   FAULT_CALL=name         the call that fails: read, write, close, fchmod, linkat, mkdirat, renameat, create or
 *                           stat, and only where it concerns the folder FAULT_FOLDER: a read of, write to, close
 *                           of or change of permission bits of a regular file in it, a link or rename into it, the
 *                           making of that folder itself, a new file made in it (an exclusive create or an
 *                           unnamed file), a status query that follows links of the folder or an entry in it;
 *   FAULT_ERRNO=number      the failure's errno (EIO by default);
 *   FAULT_ALWAYS=1          every such call fails, not only the first;
 *   FAULT_TIMES=n           the first n such calls fail, not only the first;
 *   FAULT_SLOW_LINK=ms      a link that fails takes this long first, as on a slow network file system, and
 *                           FAULT_MARK=path is made once one has failed.
 * A close that fails has closed the descriptor first, as a file system that reports a failed write back at close
 * does. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

static int failed_calls;

static int configured(const char *call) {
  const char *chosen = getenv("FAULT_CALL");
  return chosen != NULL && strcmp(chosen, call) == 0 && getenv("FAULT_FOLDER") != NULL;
}

/* The path of the descriptor (the folder for AT_FDCWD) with `name` appended when given. */
static int path_of(int fd, const char *name, char *path, size_t size) {
  char link[64];
  ssize_t length;
  if (fd == AT_FDCWD) {
    if (getcwd(path, size) == NULL) {
      return -1;
    }
    length = (ssize_t)strlen(path);
  } else {
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    length = readlink(link, path, size - 1);
    if (length < 0) {
      return -1;
    }
    path[length] = '\0';
  }
  if (name != NULL && name[0] != '\0') {
    if (name[0] == '/') {
      snprintf(path, size, "%s", name);
    } else {
      snprintf(path + length, size - (size_t)length, "/%s", name);
    }
  }
  return 0;
}

/* Whether path names the fault's folder (exact) or lies inside it (inside). */
static int at_folder(const char *path, int inside) {
  const char *folder = getenv("FAULT_FOLDER");
  size_t length = strlen(folder);
  if (strncmp(path, folder, length) != 0) {
    return 0;
  }
  return inside ? path[length] == '/' : path[length] == '\0';
}

/* The folder part of path: the text before its last slash. */
static void cut_name(char *path) {
  char *slash = strrchr(path, '/');
  if (slash != NULL) {
    *slash = '\0';
  }
}

/* Decides whether this call fails; sets errno when it does. FAULT_TIMES=n makes the first n such calls fail
 * instead of the first one only. */
static int fails(void) {
  if (getenv("FAULT_ALWAYS") == NULL) {
    const char *times = getenv("FAULT_TIMES");
    const int most = times != NULL ? atoi(times) : 1;
    int made = __atomic_load_n(&failed_calls, __ATOMIC_SEQ_CST);
    do {
      if (made >= most) {
        return 0;
      }
    } while (!__atomic_compare_exchange_n(&failed_calls, &made, made + 1, 0, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST));
  }
  const char *number = getenv("FAULT_ERRNO");
  errno = number != NULL ? atoi(number) : EIO;
  return 1;
}

static int regular_in_folder(int fd) {
  struct stat info;
  char path[PATH_MAX + 64];
  return fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && path_of(fd, NULL, path, sizeof path) == 0 &&
         at_folder(path, 1);
}

int openat(int folder, const char *path, int flags, ...) {
  va_list rest;
  va_start(rest, flags);
  mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(rest, mode_t) : 0;
  va_end(rest);
  if ((flags & O_TMPFILE) == O_TMPFILE && getenv("FAULT_NO_TMPFILE") != NULL) {
    errno = EOPNOTSUPP;
    return -1;
  }
  const int creates = (flags & O_TMPFILE) == O_TMPFILE || (flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL);
  char made[PATH_MAX + 64];
  if (creates && configured("create") && path_of(folder, path, made, sizeof made) == 0 &&
      (cut_name(made), at_folder(made, 0)) && fails()) {
    return -1;
  }
  int (*next)(int, const char *, int, ...) = (int (*)(int, const char *, int, ...))dlsym(RTLD_NEXT, "openat");
  return next(folder, path, flags, mode);
}

ssize_t write(int fd, const void *data, size_t size) {
  if (configured("write") && regular_in_folder(fd) && fails()) {
    return -1;
  }
  return syscall(SYS_write, fd, data, size);
}

/* FAULT_CALL=read: a read of a regular file in FAULT_FOLDER fails, as a file being uploaded is read. */
ssize_t read(int fd, void *data, size_t size) {
  if (configured("read") && regular_in_folder(fd) && fails()) {
    return -1;
  }
  return syscall(SYS_read, fd, data, size);
}

int close(int fd) {
  int fail = configured("close") && regular_in_folder(fd);
  long closed = syscall(SYS_close, fd);
  if (fail && fails()) {
    return -1;
  }
  return (int)closed;
}

int fchmod(int fd, mode_t mode) {
  if (configured("fchmod") && regular_in_folder(fd) && fails()) {
    return -1;
  }
  return (int)syscall(SYS_fchmod, fd, mode);
}

/* A failed link as a slow file system answers it, after FAULT_SLOW_LINK milliseconds; FAULT_MARK tells that one
 * has failed. Keeps errno. */
static void slow_failed_link(void) {
  const int error = errno;
  const char *slow = getenv("FAULT_SLOW_LINK");
  const char *mark = getenv("FAULT_MARK");
  if (slow != NULL) {
    const long ms = atol(slow);
    struct timespec pause = {ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&pause, NULL);
  }
  if (mark != NULL) {
    const long made = syscall(SYS_openat, AT_FDCWD, mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (made >= 0) {
      syscall(SYS_close, made);
    }
  }
  errno = error;
}

int linkat(int from_folder, const char *from, int to_folder, const char *to, int flags) {
  char path[PATH_MAX + 64];
  if (configured("linkat") && path_of(to_folder, to, path, sizeof path) == 0 && (cut_name(path), at_folder(path, 0)) &&
      fails()) {
    slow_failed_link();
    return -1;
  }
  int (*next)(int, const char *, int, const char *, int) =
      (int (*)(int, const char *, int, const char *, int))dlsym(RTLD_NEXT, "linkat");
  return next(from_folder, from, to_folder, to, flags);
}

int renameat(int from_folder, const char *from, int to_folder, const char *to) {
  char path[PATH_MAX + 64];
  if (configured("renameat") && path_of(to_folder, to, path, sizeof path) == 0 &&
      (cut_name(path), at_folder(path, 0)) && fails()) {
    return -1;
  }
  int (*next)(int, const char *, int, const char *) =
      (int (*)(int, const char *, int, const char *))dlsym(RTLD_NEXT, "renameat");
  return next(from_folder, from, to_folder, to);
}

int mkdirat(int folder, const char *name, mode_t mode) {
  char path[PATH_MAX + 64];
  if (configured("mkdirat") && path_of(folder, name, path, sizeof path) == 0 && at_folder(path, 0) && fails()) {
    return -1;
  }
  int (*next)(int, const char *, mode_t) = (int (*)(int, const char *, mode_t))dlsym(RTLD_NEXT, "mkdirat");
  return next(folder, name, mode);
}

/* FAULT_CALL=stat: a status query that follows links (stat, fstatat or statx without AT_SYMLINK_NOFOLLOW) of the
 * folder FAULT_FOLDER itself or of an entry in it, however the path is spelt, as a file system that cannot reach
 * what a name leads to. A query of a descriptor's own status (an empty name) is left alone. */
static int is_fault_folder(const char *path) {
  struct stat folder, named;
  return syscall(SYS_newfstatat, AT_FDCWD, getenv("FAULT_FOLDER"), &folder, 0) == 0 &&
         syscall(SYS_newfstatat, AT_FDCWD, path, &named, 0) == 0 && folder.st_dev == named.st_dev &&
         folder.st_ino == named.st_ino;
}

static int status_fails(int fd, const char *name, int flags) {
  char path[PATH_MAX + 64];
  if (!configured("stat") || (flags & AT_SYMLINK_NOFOLLOW) != 0 || name == NULL || name[0] == '\0' ||
      path_of(fd, name, path, sizeof path) != 0) {
    return 0;
  }
  if (!is_fault_folder(path)) {
    cut_name(path);
    if (!is_fault_folder(path)) {
      return 0;
    }
  }
  return fails();
}

int stat(const char *name, struct stat *info) {
  if (status_fails(AT_FDCWD, name, 0)) {
    return -1;
  }
  int (*next)(const char *, struct stat *) = (int (*)(const char *, struct stat *))dlsym(RTLD_NEXT, "stat");
  return next(name, info);
}

int stat64(const char *name, struct stat64 *info) {
  if (status_fails(AT_FDCWD, name, 0)) {
    return -1;
  }
  int (*next)(const char *, struct stat64 *) = (int (*)(const char *, struct stat64 *))dlsym(RTLD_NEXT, "stat64");
  return next(name, info);
}

int fstatat(int fd, const char *name, struct stat *info, int flags) {
  if (status_fails(fd, name, flags)) {
    return -1;
  }
  int (*next)(int, const char *, struct stat *, int) =
      (int (*)(int, const char *, struct stat *, int))dlsym(RTLD_NEXT, "fstatat");
  return next(fd, name, info, flags);
}

int fstatat64(int fd, const char *name, struct stat64 *info, int flags) {
  if (status_fails(fd, name, flags)) {
    return -1;
  }
  int (*next)(int, const char *, struct stat64 *, int) =
      (int (*)(int, const char *, struct stat64 *, int))dlsym(RTLD_NEXT, "fstatat64");
  return next(fd, name, info, flags);
}

int statx(int fd, const char *name, int flags, unsigned int mask, struct statx *info) {
  if (status_fails(fd, name, flags)) {
    return -1;
  }
  int (*next)(int, const char *, int, unsigned int, struct statx *) =
      (int (*)(int, const char *, int, unsigned int, struct statx *))dlsym(RTLD_NEXT, "statx");
  return next(fd, name, flags, mask, info);
}
