/*
 * Lets the interruption tests raise real signals in their own process and recognise death by one.
 */
#include <signal.h>

#include "runner/exec/interruption_test.hpp"

namespace runner::test {

int interruption(Kind kind) {
  switch (kind) {
    case Kind::interrupt:
      return SIGINT;
    case Kind::terminate:
      return SIGTERM;
    case Kind::hang_up:
      return SIGHUP;
  }
  return SIGINT;
}

bool can_send_interruptions() {
  return true;
}

const char* why_interruptions_cannot_be_sent() {
  return "";
}

bool send_interruption(int interruption) {
  // raise returns only after an installed handler has run, so its effects are already visible.
  return ::raise(interruption) == 0;
}

std::function<bool(int)> ended_by(int interruption) {
  return ::testing::KilledBySignal(interruption);
}

}  // namespace runner::test
