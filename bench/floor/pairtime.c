/* pairtime: wall times of two programs taken in pairs, the two sides in
 * turn, so that whatever the machine does meanwhile falls on both alike.
 *
 *   pairtime ROUNDS DIRECTORY FIRST SECOND
 *
 * Runs FIRST and SECOND with no arguments in DIRECTORY, ROUNDS times each,
 * alternating which of the two goes first, and prints three numbers: the
 * median time of FIRST and of SECOND in microseconds, and the median of
 * the per-round ratios FIRST / SECOND.
 */
#define _POSIX_C_SOURCE 200809L
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

static double runOnce(const char* program) {
  struct timespec begin, end;
  char* argv[] = {(char*)program, NULL};
  pid_t child;
  int status = 0;
  clock_gettime(CLOCK_MONOTONIC, &begin);
  if (posix_spawn(&child, program, NULL, NULL, argv, environ) != 0) {
    perror(program);
    exit(1);
  }
  while (waitpid(child, &status, 0) < 0) {
  }
  clock_gettime(CLOCK_MONOTONIC, &end);
  return (double)(end.tv_sec - begin.tv_sec) * 1e6 + (double)(end.tv_nsec - begin.tv_nsec) / 1e3;
}

static int ascending(const void* a, const void* b) {
  const double x = *(const double*)a, y = *(const double*)b;
  return (x > y) - (x < y);
}

static double median(double* values, int count) {
  qsort(values, (size_t)count, sizeof *values, ascending);
  return count % 2 ? values[count / 2] : (values[count / 2 - 1] + values[count / 2]) / 2;
}

int main(int argc, char** argv) {
  if (argc != 5 || atoi(argv[1]) < 1) {
    fprintf(stderr, "usage: pairtime ROUNDS DIRECTORY FIRST SECOND\n");
    return 2;
  }
  const int rounds = atoi(argv[1]);
  if (chdir(argv[2]) != 0) {
    perror(argv[2]);
    return 1;
  }
  double* first = malloc(sizeof(double) * (size_t)rounds);
  double* second = malloc(sizeof(double) * (size_t)rounds);
  double* ratio = malloc(sizeof(double) * (size_t)rounds);
  if (first == NULL || second == NULL || ratio == NULL) return 1;
  /* One round of each first, so that both binaries are in the page cache. */
  runOnce(argv[3]);
  runOnce(argv[4]);
  for (int k = 0; k < rounds; ++k) {
    if (k % 2 == 0) {
      first[k] = runOnce(argv[3]);
      second[k] = runOnce(argv[4]);
    } else {
      second[k] = runOnce(argv[4]);
      first[k] = runOnce(argv[3]);
    }
    ratio[k] = first[k] / second[k];
  }
  printf("%.1f %.1f %.3f\n", median(first, rounds), median(second, rounds), median(ratio, rounds));
  return 0;
}
