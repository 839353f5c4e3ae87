/* Loaded into the client, it makes reading the link named UNREADABLE_LINK (its last part) fail with EIO, as a
 * failing disk or a network file system may, while the link itself stays in place. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int unreadable(const char *path) {
  const char *name = getenv("UNREADABLE_LINK");
  const char *slash = strrchr(path, '/');
  return name != NULL && strcmp(slash != NULL ? slash + 1 : path, name) == 0;
}

ssize_t readlinkat(int folder, const char *path, char *buffer, size_t size) {
  static ssize_t (*real)(int, const char *, char *, size_t);
  if (unreadable(path)) {
    errno = EIO;
    return -1;
  }
  if (real == NULL) {
    real = (ssize_t(*)(int, const char *, char *, size_t))dlsym(RTLD_NEXT, "readlinkat");
  }
  return real(folder, path, buffer, size);
}
