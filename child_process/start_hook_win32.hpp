#pragma once
/// A look into the start of a child on Windows, for the tests of that start
/// only: between the child's creation (suspended, its first instruction not
/// yet run) and its resumption. No program but those tests sets it.

namespace child_process {

/// Called, when set, with the new child's process handle and the handle of
/// the job that must hold it, while it is still suspended: the moment at
/// which a parent that dies must not leave it behind.
using BeforeResume = void (*)(void* process, void* job);

/// Sets the call (null: none); any thread.
void set_before_resume(BeforeResume hook);

}  // namespace child_process
