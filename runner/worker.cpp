/*
 * Runs a function on a named thread with a chosen stack size and tells the joiner whether it ended
 * abnormally. spawn puts the name and the body in a heap block and passes it to the new thread,
 * where thread_main takes it over and turns the outcome into the exit value that join reads.
 * joinable_ records whether the handle still has to be joined or detached, and moves along with
 * it.
 */
#include "runner/worker.hpp"

#include <cxxabi.h>  // abi::__forced_unwind
#include <limits.h>  // PTHREAD_STACK_MIN
#include <unistd.h>  // sysconf

#include <algorithm>
#include <charconv>
#include <memory>
#include <string>
#include <utility>  // std::exchange

#include "runner/environment.hpp"

namespace runner {
namespace {

constexpr std::size_t kDefaultStack = 2 * 1024 * 1024;
// Linux allows a thread name 16 bytes with its closing null and refuses a longer one whole, so
// spawn cuts names to this length.
constexpr std::size_t kOsNameBytes = 15;

// What the new thread needs; owned by the thread once it runs.
struct ThreadStart {
  std::string os_name;
  std::function<void()> body;
};

// A distinct address that marks an abnormal end in the thread's exit value.
char g_abnormal_marker;

void* thread_main(void* raw) {
  std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(raw));
  pthread_setname_np(pthread_self(), start->os_name.c_str());
  try {
    start->body();
  } catch (abi::__forced_unwind&) {
    throw;  // thread cancellation must go on unwinding
  } catch (...) {
    // An exception that left the thread's start function would terminate the whole process.
    return &g_abnormal_marker;
  }
  return nullptr;
}

// Raises the request to the system minimum, then rounds it up to whole pages, since
// pthread_attr_setstacksize may refuse other sizes. With 4096-byte pages and a minimum below it,
// 20000 becomes 24095 / 4096 = 5 pages, or 20480 bytes.
std::size_t usable_stack_size(std::size_t requested) {
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::size_t size = std::max<std::size_t>(requested, PTHREAD_STACK_MIN);
  return (size + page - 1) / page * page;
}

}  // namespace

std::size_t case_stack_size() {
  const EnvSetting setting = env_setting("RUNNER_MIN_STACK");
  std::size_t bytes = 0;
  if (setting.is_present()) {
    const char* first = setting.value.data();
    const char* last = first + setting.value.size();
    const auto [end, error] = std::from_chars(first, last, bytes);
    // The number must fill the whole value: "64k", an empty value or one too large for size_t
    // gives the default. "0" is accepted, and usable_stack_size raises it later if it is passed to
    // spawn.
    if (error == std::errc() && end == last) return bytes;
  }
  return kDefaultStack;
}

std::variant<CaseThread, std::error_code> CaseThread::spawn(std::string_view name,
                                                            std::size_t stack_size,
                                                            std::function<void()> body,
                                                            ThreadCreate create) {
  auto start = std::make_unique<ThreadStart>(
      ThreadStart{std::string(name.substr(0, kOsNameBytes)), std::move(body)});
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  int error = pthread_attr_setstacksize(&attributes, usable_stack_size(stack_size));
  pthread_t handle{};
  // The block stays owned here during the call, so a failed creation frees it on return.
  if (error == 0) error = create(&handle, &attributes, thread_main, start.get());
  pthread_attr_destroy(&attributes);
  if (error != 0) return std::error_code(error, std::system_category());
  start.release();  // the thread owns it now
  return CaseThread(handle);
}

CaseThread::CaseThread(CaseThread&& other) noexcept
    : handle_(other.handle_), joinable_(std::exchange(other.joinable_, false)) {}

CaseThread& CaseThread::operator=(CaseThread&& other) noexcept {
  if (this != &other) {
    // Overwriting the handle first would leave the old thread neither joined nor detached.
    if (joinable_) detach();
    handle_ = other.handle_;
    joinable_ = std::exchange(other.joinable_, false);
  }
  return *this;
}

CaseThread::~CaseThread() {
  if (joinable_) detach();
}

// Call it only while the thread is joinable. True means an abnormal end: the marker's address
// after an exception, or PTHREAD_CANCELED, which is not null either, after cancellation.
bool CaseThread::join() {
  void* result = nullptr;
  pthread_join(handle_, &result);
  joinable_ = false;
  return result != nullptr;
}

void CaseThread::detach() {
  pthread_detach(handle_);
  joinable_ = false;
}

}  // namespace runner
