// A cancellation's wait handle on Windows: a manual-reset event, signalled
// for good by the cancel.

#include <windows.h>

#include "runner/cancellation.hpp"

namespace runner {

const WaitHandle Cancellation::kNoWaitHandle = nullptr;

void Cancellation::open_handles(std::error_code& error) noexcept {
  error.clear();
  // Not inheritable: no security attributes.
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (event == nullptr) {
    error = std::error_code(static_cast<int>(GetLastError()), std::system_category());
    return;
  }
  wait_ = event;
}

void Cancellation::wake() noexcept {
  if (wait_ != kNoWaitHandle) SetEvent(wait_);
}

void Cancellation::close_handles() noexcept {
  if (wait_ != kNoWaitHandle) CloseHandle(wait_);
}

}  // namespace runner
