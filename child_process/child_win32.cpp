#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>  // K32GetProcessMemoryInfo

#include <algorithm>
#include <atomic>
#include <memory>
#include <utility>

#include "child_process/child.hpp"
#include "child_process/command_line_win32.hpp"
#include "child_process/start_hook_win32.hpp"
#include "child_process/wide_text_win32.hpp"

namespace child_process {
namespace {

// What the processes ended by `terminate` and the job's end exit with, as
// `taskkill /F` ends a process.
constexpr UINT kKilledExitCode = 1;

[[nodiscard]] std::error_code last_error() {
  return {static_cast<int>(::GetLastError()), std::system_category()};
}

// A handle that the child inherits. Only the handles named in the child's
// handle list reach it, so one started at the same time by another thread
// gets none of these.
SECURITY_ATTRIBUTES inheritable() {
  return {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
}

UniqueHandle from_file_handle(HANDLE handle) {
  return UniqueHandle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

// An output pipe. The parent reads its end overlapped, so that `drain` can
// wait for the data and for its stop signal at once (an anonymous pipe
// cannot be read that way); the child writes its end as it would any pipe.
// The name is the parent's own: its process id and a serial number, and the
// first instance flag refuses a name someone else made first.
[[nodiscard]] std::error_code make_output_pipe(UniqueHandle& read_end, UniqueHandle& write_end) {
  static std::atomic<unsigned long> serial{0};
  const std::wstring name = L"\\\\.\\pipe\\child_process-" +
                            std::to_wstring(::GetCurrentProcessId()) + L"-" +
                            std::to_wstring(serial.fetch_add(1));
  read_end = from_file_handle(::CreateNamedPipeW(
      name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
      PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 0, 65536, 0,
      nullptr));
  if (!read_end.valid()) return last_error();
  SECURITY_ATTRIBUTES attributes = inheritable();
  write_end =
      from_file_handle(::CreateFileW(name.c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES, 0,
                                     &attributes, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!write_end.valid()) return last_error();
  return {};
}

// Standard input on a pipe whose writing end is closed at once: the child
// reads end of file.
[[nodiscard]] std::error_code make_input_pipe(UniqueHandle& read_end) {
  SECURITY_ATTRIBUTES attributes = inheritable();
  HANDLE reading = nullptr;
  HANDLE writing = nullptr;
  if (!::CreatePipe(&reading, &writing, &attributes, 0)) return last_error();
  read_end = UniqueHandle(reading);
  ::CloseHandle(writing);
  return {};
}

[[nodiscard]] std::error_code open_for_child(const wchar_t* path, bool input, DWORD disposition,
                                             UniqueHandle& handle) {
  SECURITY_ATTRIBUTES attributes = inheritable();
  handle = from_file_handle(::CreateFileW(path, input ? GENERIC_READ : GENERIC_WRITE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          &attributes, input ? OPEN_EXISTING : disposition,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
  return handle.valid() ? std::error_code() : last_error();
}

// The parent's own stream, duplicated as an inheritable handle; none when
// the parent has none.
UniqueHandle parents_stream(DWORD which) {
  const HANDLE own = ::GetStdHandle(which);
  if (own == nullptr || own == INVALID_HANDLE_VALUE) return {};
  HANDLE copy = nullptr;
  if (!::DuplicateHandle(::GetCurrentProcess(), own, ::GetCurrentProcess(), &copy, 0, TRUE,
                         DUPLICATE_SAME_ACCESS)) {
    return {};
  }
  return UniqueHandle(copy);
}

// One standard stream of the child: the handle it gets, and the parent's
// end of the pipe made for it.
struct StreamSetup {
  DWORD which;  // STD_INPUT_HANDLE, ...
  const Stream& stream;
  UniqueHandle child_end = {};
  UniqueHandle parent_end = {};
};

[[nodiscard]] std::error_code prepare(StreamSetup& setup) {
  const bool input = setup.which == STD_INPUT_HANDLE;
  switch (setup.stream.kind) {
    case Stream::Kind::pipe:
      return input ? make_input_pipe(setup.child_end)
                   : make_output_pipe(setup.parent_end, setup.child_end);
    case Stream::Kind::null:
      return open_for_child(L"NUL", input, OPEN_EXISTING, setup.child_end);
    case Stream::Kind::file:
      return open_for_child(setup.stream.file.c_str(), input, CREATE_ALWAYS, setup.child_end);
    case Stream::Kind::inherit:
      setup.child_end = parents_stream(setup.which);
      return {};
  }
  return {};
}

std::atomic<BeforeResume> g_before_resume{nullptr};

// The attribute list of a child: what it inherits (`handles` alone), and
// the job it is created in, so that it belongs to the job from its first
// instruction (Windows 10 and wine have PROC_THREAD_ATTRIBUTE_JOB_LIST;
// where the system refuses the attribute, `in_job()` is false and the child
// is assigned to the job while it is still suspended).
class ChildAttributes {
 public:
  ChildAttributes(std::vector<HANDLE> handles, HANDLE job)
      : handles_(std::move(handles)), job_(job) {}
  ChildAttributes(const ChildAttributes&) = delete;
  ChildAttributes& operator=(const ChildAttributes&) = delete;
  ~ChildAttributes() {
    if (list_) ::DeleteProcThreadAttributeList(list());
  }

  [[nodiscard]] std::error_code make() {
    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 2, 0, &size);
    storage_ = std::make_unique<unsigned char[]>(size);
    if (!::InitializeProcThreadAttributeList(list(), 2, 0, &size)) return last_error();
    list_ = true;
    if (!handles_.empty() &&
        !::UpdateProcThreadAttribute(list(), 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                     handles_.size() * sizeof(HANDLE), nullptr, nullptr)) {
      return last_error();
    }
    in_job_ = ::UpdateProcThreadAttribute(list(), 0, PROC_THREAD_ATTRIBUTE_JOB_LIST, &job_,
                                          sizeof job_, nullptr, nullptr);
    return {};
  }
  bool inherits() const { return !handles_.empty(); }
  bool in_job() const { return in_job_; }
  LPPROC_THREAD_ATTRIBUTE_LIST list() {
    return reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.get());
  }

 private:
  std::vector<HANDLE> handles_;
  HANDLE job_;
  std::unique_ptr<unsigned char[]> storage_;
  bool list_ = false;
  bool in_job_ = false;
};

// "NAME=value" entries as a UTF-16 environment block: each entry ended by a
// null, and one more null at the end (the string's own).
std::wstring environment_block(const std::vector<std::string>& environment) {
  std::wstring block;
  for (const std::string& entry : environment) {
    block += wide_from_utf8(entry);
    block += L'\0';
  }
  if (block.empty()) block += L'\0';
  return block;
}

// A job that ends every process in it when its last handle closes: the
// child's, and every process the child starts joins it. Its handle is the
// parent's alone (not inheritable), so the job ends with the parent however
// the parent ends.
[[nodiscard]] std::error_code make_job(UniqueHandle& job) {
  job = UniqueHandle(::CreateJobObjectW(nullptr, nullptr));
  if (!job.valid()) return last_error();
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!::SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits,
                                 sizeof limits)) {
    return last_error();
  }
  return {};
}

DWORD wait_milliseconds(std::optional<Child::Clock::time_point> deadline) {
  if (!deadline) return INFINITE;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Child::Clock::now());
  return static_cast<DWORD>(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, 1 << 30));
}

// The child is created in `job`, or, where the system cannot do that,
// suspended and assigned to it before it runs (`in_job` tells which); it
// starts suspended either way, and in a console process group of its own, so
// that a Ctrl-C at the console reaches only the parent.
[[nodiscard]] std::error_code create_process(const ChildSpec& spec, StreamSetup (&streams)[3],
                                             HANDLE job, PROCESS_INFORMATION& process,
                                             bool& in_job) {
  std::vector<HANDLE> inherited;
  for (StreamSetup& setup : streams) {
    if (setup.child_end.valid()) inherited.push_back(setup.child_end.get());
  }
  ChildAttributes attributes(std::move(inherited), job);
  if (const std::error_code error = attributes.make()) return error;
  in_job = attributes.in_job();
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = streams[0].child_end.get();
  startup.StartupInfo.hStdOutput = streams[1].child_end.get();
  startup.StartupInfo.hStdError = streams[2].child_end.get();
  startup.lpAttributeList = attributes.list();

  std::wstring line = command_line(spec.program, spec.args);
  std::wstring environment = environment_block(spec.environment);
  std::filesystem::path directory;
  if (spec.working_dir) {
    std::error_code error;
    directory = std::filesystem::absolute(*spec.working_dir, error);
    if (error) return error;
  }
  const DWORD flags = CREATE_UNICODE_ENVIRONMENT | EXTENDED_STARTUPINFO_PRESENT | CREATE_SUSPENDED |
                      CREATE_NEW_PROCESS_GROUP;
  // Wine now and then loses a new process while its loader sets it up, when
  // many start at once, and says ERROR_INTERNAL_ERROR. The child starts
  // suspended, so it ran none of its own code: it is started again.
  constexpr int kAttempts = 3;
  for (int attempt = 1;; ++attempt) {
    if (::CreateProcessW(nullptr, line.data(), nullptr, nullptr, attributes.inherits(), flags,
                         environment.data(), spec.working_dir ? directory.c_str() : nullptr,
                         &startup.StartupInfo, &process)) {
      return {};
    }
    if (::GetLastError() != ERROR_INTERNAL_ERROR || attempt == kAttempts) return last_error();
  }
}

}  // namespace

void set_before_resume(BeforeResume hook) {
  g_before_resume.store(hook);
}

bool close_handle(OsHandle handle) noexcept {
  return ::CloseHandle(handle) != 0;
}

Child start_child(const ChildSpec& spec, std::error_code& error) {
  StreamSetup streams[3] = {{STD_INPUT_HANDLE, spec.input},
                            {STD_OUTPUT_HANDLE, spec.output},
                            {STD_ERROR_HANDLE, spec.errors}};
  error.clear();
  for (StreamSetup& setup : streams) {
    if (!error) error = prepare(setup);
  }
  UniqueHandle job;
  if (!error) error = make_job(job);
  if (error) return {};
  PROCESS_INFORMATION created{};
  Child::note_start();
  bool in_job = false;
  error = create_process(spec, streams, job.get(), created, in_job);
  if (error) return {};
  UniqueHandle process(created.hProcess);
  const UniqueHandle thread(created.hThread);
  if (const BeforeResume hook = g_before_resume.load()) hook(process.get(), job.get());
  if (!in_job && !::AssignProcessToJobObject(job.get(), process.get())) {
    error = last_error();
    ::TerminateProcess(process.get(), kKilledExitCode);
    ::WaitForSingleObject(process.get(), INFINITE);
    return {};
  }
  ::ResumeThread(thread.get());
  // The child's ends close here with the setups: the parent's copies would
  // keep the readers from ever seeing end of file.
  Child child;
  child.pid_ = static_cast<int>(created.dwProcessId);
  child.reaped_ = false;
  child.exit_handle_ = std::move(process);
  child.tree_ = std::move(job);
  child.output_ = std::move(streams[1].parent_end);
  child.errors_ = std::move(streams[2].parent_end);
  return child;
}

std::string argument_as_received(std::string_view argument) {
  return utf8_from_wide(wide_from_utf8(argument));
}

int exit_code(int wait_status) {
  return wait_status;
}

std::error_code timed_out_error() {
  return {ERROR_TIMEOUT, std::system_category()};
}

std::error_code cancelled_error() {
  return {ERROR_CANCELLED, std::system_category()};
}

Child::Wait Child::wait_exit(std::optional<Clock::time_point> deadline, OsHandle cancel,
                             std::error_code& error) {
  error.clear();
  if (reaped_) return Wait::exited;
  const HANDLE waited[2] = {exit_handle_.get(), cancel};
  const DWORD count = cancel == kNoHandle ? 1 : 2;
  for (;;) {
    // With several ready, the first in the list is reported: the exit wins
    // over a cancellation, and both over the deadline.
    const DWORD result =
        ::WaitForMultipleObjects(count, waited, FALSE, wait_milliseconds(deadline));
    if (result == WAIT_OBJECT_0) return Wait::exited;
    if (result == WAIT_OBJECT_0 + 1) return Wait::cancelled;
    if (result != WAIT_TIMEOUT) {
      error = last_error();
      return Wait::exited;
    }
    if (Clock::now() >= *deadline) return Wait::timed_out;
  }
}

void Child::terminate() {
  if (!reaped_) ::TerminateProcess(exit_handle_.get(), kKilledExitCode);
}

void Child::end_group() {
  if (reaped_) return;
  kill_group();
  std::error_code ignored;
  (void)wait_exit(std::nullopt, kNoHandle, ignored);
}

void Child::kill_group() {
  if (!reaped_) ::TerminateJobObject(tree_.get(), kKilledExitCode);
}

int Child::reap() {
  if (reaped_) return status_;
  ::WaitForSingleObject(exit_handle_.get(), INFINITE);
  DWORD code = 0;
  status_ = ::GetExitCodeProcess(exit_handle_.get(), &code) ? static_cast<int>(code) : -1;
  PROCESS_MEMORY_COUNTERS memory{};
  if (::K32GetProcessMemoryInfo(exit_handle_.get(), &memory, sizeof memory)) {
    peak_memory_kib_ = static_cast<long>(memory.PeakWorkingSetSize / 1024);
  }
  reaped_ = true;
  return status_;
}

StopSignal StopSignal::make(std::error_code& error) {
  StopSignal stop;
  stop.waitable_ = UniqueHandle(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  error = stop.waitable_.valid() ? std::error_code() : last_error();
  return stop;
}

void StopSignal::raise() {
  ::SetEvent(waitable_.get());
}

namespace {

// The end of a pipe: its writer closed it (or never came).
bool at_end(DWORD error) {
  return error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED ||
         error == ERROR_HANDLE_EOF;
}

}  // namespace

// One overlapped read at a time, waited for together with the stop signal,
// which is also looked at before each read: a stream that always has data
// ready is stopped too.
// A pipe's end shows as ERROR_BROKEN_PIPE, never as a read of no bytes: a
// writer may write nothing.
std::string drain(UniqueHandle from, const StopSignal& stop) {
  std::string bytes;
  char chunk[32768];
  const UniqueHandle done(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!done.valid()) return {};
  for (;;) {
    if (::WaitForSingleObject(stop.waitable_.get(), 0) == WAIT_OBJECT_0) return bytes;
    OVERLAPPED read{};
    read.hEvent = done.get();
    ::ResetEvent(done.get());
    if (!::ReadFile(from.get(), chunk, sizeof chunk, nullptr, &read)) {
      const DWORD error = ::GetLastError();
      if (at_end(error)) return bytes;
      if (error != ERROR_IO_PENDING) return {};  // a failed stream counts as empty
      const HANDLE waited[2] = {stop.waitable_.get(), done.get()};
      if (::WaitForMultipleObjects(2, waited, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) {
        // Told to stop (or the wait failed): the read is cancelled and
        // waited for, since it writes into `chunk`.
        ::CancelIoEx(from.get(), &read);
        DWORD count = 0;
        if (::GetOverlappedResult(from.get(), &read, &count, TRUE)) bytes.append(chunk, count);
        return bytes;
      }
    }
    DWORD count = 0;
    if (!::GetOverlappedResult(from.get(), &read, &count, FALSE)) {
      return at_end(::GetLastError()) ? bytes : std::string();
    }
    bytes.append(chunk, count);
  }
}

namespace {

struct EnvironmentStrings {
  wchar_t* block = ::GetEnvironmentStringsW();
  EnvironmentStrings() = default;
  EnvironmentStrings(const EnvironmentStrings&) = delete;
  EnvironmentStrings& operator=(const EnvironmentStrings&) = delete;
  ~EnvironmentStrings() {
    if (block) ::FreeEnvironmentStringsW(block);
  }
};

}  // namespace

std::vector<std::string> inherited_environment() {
  std::vector<std::string> entries;
  const EnvironmentStrings strings;
  for (const wchar_t* entry = strings.block; entry && *entry; entry += std::wcslen(entry) + 1) {
    entries.push_back(utf8_from_wide(entry));
  }
  return entries;
}

bool same_variable_name(std::string_view a, std::string_view b) {
  const std::wstring wide_a = wide_from_utf8(a);
  const std::wstring wide_b = wide_from_utf8(b);
  return ::CompareStringOrdinal(wide_a.data(), static_cast<int>(wide_a.size()), wide_b.data(),
                                static_cast<int>(wide_b.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace child_process
