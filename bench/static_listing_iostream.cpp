// The listing floor of a C++ program: static_listing.c again, but written
// through std::cout, so that its start-up pays what any statically linked
// program using the standard streams pays (the streams and their locale).
// The suite's start-up beyond this is its own.

#include <iostream>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::cout << argv[1] << std::flush;
  return std::cout ? 0 : 1;
}
