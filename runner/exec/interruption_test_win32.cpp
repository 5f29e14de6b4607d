#include <windows.h>

#include "runner/exec/interruption_test.hpp"

namespace runner::test {

// As the runner numbers console events: the event plus one.
int interruption(Kind) {
  return CTRL_BREAK_EVENT + 1;
}

// A console event reaches only the processes of a console.
bool can_send_interruptions() {
  DWORD processes[4];
  return GetConsoleProcessList(processes, 4) != 0;
}

const char* why_interruptions_cannot_be_sent() {
  return "not provable here: the test process has no console to send a console event through";
}

bool send_interruption(int interruption) {
  return GenerateConsoleCtrlEvent(static_cast<DWORD>(interruption - 1), 0) != 0;
}

// The default handler ends the process with STATUS_CONTROL_C_EXIT.
std::function<bool(int)> ended_by(int) {
  return ::testing::ExitedWithCode(static_cast<int>(0xC000013A));
}

}  // namespace runner::test
