/* The floor of a listing: a statically linked C program that writes the
   text it is given (the suite's own listing, which the benchmark passes in)
   to standard output and exits. What the suite's `--list` costs beyond this
   is its own start-up. */

#include <stdio.h>

int main(int argc, char **argv) {
  if (argc != 2) return 2;
  return fputs(argv[1], stdout) < 0 || fflush(stdout) != 0;
}
