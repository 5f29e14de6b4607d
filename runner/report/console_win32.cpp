/*
 * Answers for the Windows console: its colour attributes and whether standard output is a
 * terminal. The terminal test tries the console first and then, for a pipe, fetches the pipe's
 * name and lets names_pseudo_terminal_pipe judge it. Any failure on that path counts as no
 * terminal.
 */
#include <windows.h>

#include <cstddef>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "runner/report/console.hpp"
#include "text/path_text.hpp"

namespace runner {
namespace {

class WindowsConsole final : public AttributeConsole {
 public:
  explicit WindowsConsole(HANDLE output) : output_(output) {}

  std::optional<std::uint16_t> attributes() override {
    CONSOLE_SCREEN_BUFFER_INFO information{};
    if (GetConsoleScreenBufferInfo(output_, &information) == 0) return std::nullopt;
    return static_cast<std::uint16_t>(information.wAttributes);
  }

  void set_attributes(std::uint16_t attributes) override {
    SetConsoleTextAttribute(output_, attributes);
  }

 private:
  HANDLE output_;  // the process's, not ours to close
};

HANDLE standard_output() {
  return GetStdHandle(STD_OUTPUT_HANDLE);
}

// The pipe's name as the system gives it ("\msys-...-pty0-to-master"), or
// nothing.
std::optional<std::string> pipe_name(HANDLE pipe) {
  // FILE_NAME_INFO: the name's length in bytes, then the name, not ended.
  constexpr std::size_t kRoom = sizeof(FILE_NAME_INFO) + MAX_PATH * sizeof(wchar_t);
  std::vector<std::byte> buffer(kRoom);
  auto* information = reinterpret_cast<FILE_NAME_INFO*>(buffer.data());
  if (GetFileInformationByHandleEx(pipe, FileNameInfo, information,
                                   static_cast<DWORD>(buffer.size())) == 0) {
    return std::nullopt;
  }
  // The length is in bytes and no null ends the name, so it is divided by the size of wchar_t: 60
  // bytes are 30 characters.
  const std::wstring name(information->FileName, information->FileNameLength / sizeof(wchar_t));
  try {
    return text::path_text(std::filesystem::path(name));
  } catch (const std::exception&) {
    return std::nullopt;  // not valid UTF-16: no pseudo-terminal's name
  }
}

}  // namespace

std::unique_ptr<AttributeConsole> standard_output_console() {
  return std::make_unique<WindowsConsole>(standard_output());
}

bool standard_output_is_terminal() {
  const HANDLE output = standard_output();
  // GetStdHandle gives null when the process has no standard output and the invalid value on
  // failure.
  if (output == nullptr || output == INVALID_HANDLE_VALUE) return false;
  DWORD mode = 0;
  // Succeeds only for a console handle; the mode itself is not used.
  if (GetConsoleMode(output, &mode) != 0) return true;
  if (GetFileType(output) != FILE_TYPE_PIPE) return false;
  const std::optional<std::string> name = pipe_name(output);
  return name && names_pseudo_terminal_pipe(*name);
}

}  // namespace runner
