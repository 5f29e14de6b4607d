#include "runner/os/error_kind.hpp"

namespace runner::detail {

// Both categories carry errno values here.
std::string_view os_error_kind(const std::error_code& error) {
  return errno_kind(error.value());
}

std::string os_error_message(const std::error_code& error) {
  return error.message();
}

}  // namespace runner::detail
