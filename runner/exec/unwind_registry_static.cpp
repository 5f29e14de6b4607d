// Linked only into statically linked programs, together with the linker's
// --eh-frame-hdr and its --wrap of the two calls below, which the C
// runtime's start and end files make.
//
// The start files of a static program register its whole .eh_frame with the
// unwinder, and the first unwind after that sorts every entry in it: the
// runner unwinds once before its first case, so that a crash handler never
// has to, and in the suite that sort took 2 ms, more than a case's own cost.
// Linked with an .eh_frame_hdr, the program carries that table sorted, and
// the unwinder searches it by the program's headers wherever nothing is
// registered: so nothing is.

struct object;  // the unwinder's own record, never looked into here

extern "C" void __wrap___register_frame_info(const void* /*begin*/, object* /*record*/) {}

extern "C" void* __wrap___deregister_frame_info(const void* /*begin*/) {
  return nullptr;
}
