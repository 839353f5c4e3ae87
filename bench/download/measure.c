/* Runs one command and reports its wall time and peak resident memory.
 *
 * A child forked straight from the (large) benchmark process would count the parent's pages in its own peak,
 * so this small program is started in between: the command it forks starts from a process of a few hundred
 * kilobytes. Usage: measure REPORT-FILE COMMAND [ARGUMENTS...]; REPORT-FILE receives
 * "<wall seconds> <peak resident bytes> <exit status>", where a command ended by a signal gives 128 + signal.
 */
#define _GNU_SOURCE
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

int main(int argc, char **argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: %s REPORT-FILE COMMAND [ARGUMENTS...]\n", argv[0]);
    return 2;
  }
  struct timespec start, end;
  clock_gettime(CLOCK_MONOTONIC, &start);
  pid_t child = fork();
  if (child < 0) {
    perror("fork");
    return 2;
  }
  if (child == 0) {
    execvp(argv[2], argv + 2);
    perror(argv[2]);
    _exit(127);
  }
  int status = 0;
  struct rusage usage;
  if (wait4(child, &status, 0, &usage) < 0) {
    perror("wait4");
    return 2;
  }
  clock_gettime(CLOCK_MONOTONIC, &end);
  const double wall = (double)(end.tv_sec - start.tv_sec) + (double)(end.tv_nsec - start.tv_nsec) / 1e9;
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  FILE *report = fopen(argv[1], "w");
  if (report == NULL) {
    perror(argv[1]);
    return 2;
  }
  fprintf(report, "%.6f %ld %d\n", wall, usage.ru_maxrss * 1024L, code);
  return fclose(report) == 0 ? 0 : 2;
}
