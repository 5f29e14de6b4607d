// Linked only into programs linked statically with libdw, together with the
// linker's --wrap=dlopen, which sends their calls of dlopen here.
//
// A statically linked program carries its own C library, and a shared object
// loaded into it brings the one it was built against: on a machine with
// another glibc that load can fail or crash. libdw loads one shared object,
// its optional debuginfod client, which this runner never asks for (debug
// information is found by build ID on this machine only). Here that load
// fails at once, as where the client is not installed, and libdw goes on
// without it.
extern "C" void* __wrap_dlopen(const char* /*file*/, int /*mode*/) {
  return nullptr;
}
