// A crowd of idle processes, as a developer's desktop or a CI host has them:
// `idle_crowd N` forks N processes that sleep, writes one line once all of
// them are asleep, and on SIGTERM kills and reaps them and exits. A benchmark
// starts it, waits for the line, times what it times, then ends it; when the
// benchmark dies first, its death sends the SIGTERM.

#include <signal.h>     // sigwait, kill
#include <sys/prctl.h>  // prctl, PR_SET_PDEATHSIG
#include <sys/wait.h>   // waitpid
#include <unistd.h>     // fork, getppid, pause, pipe, read, write

#include <cstdlib>
#include <vector>

namespace {

// Each sleeper writes one byte here just before it sleeps: until all have,
// the crowd is still busy starting up, which is no idle crowd.
int g_asleep[2];

[[noreturn]] void sleep_forever() {
  const char byte = 0;
  (void)!write(g_asleep[1], &byte, 1);
  for (;;) pause();
}

bool all_asleep(long count) {
  close(g_asleep[1]);
  char bytes[4096];
  long seen = 0;
  while (seen < count) {
    const ssize_t got = read(g_asleep[0], bytes, sizeof bytes);
    if (got <= 0) return false;
    seen += got;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const long count = std::atol(argv[1]);
  // Blocked before the forks, SIGTERM stays pending in the sleepers and
  // reaches this process through sigwait alone.
  sigset_t terminate;
  sigemptyset(&terminate);
  sigaddset(&terminate, SIGTERM);
  if (sigprocmask(SIG_BLOCK, &terminate, nullptr) != 0) return 1;
  const pid_t benchmark = getppid();
  if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != benchmark) return 1;
  if (pipe(g_asleep) != 0) return 1;
  std::vector<pid_t> sleepers;
  sleepers.reserve(static_cast<std::size_t>(count));
  for (long i = 0; i < count; ++i) {
    const pid_t pid = fork();
    if (pid == 0) sleep_forever();
    if (pid < 0) break;
    sleepers.push_back(pid);
  }
  const bool ready = static_cast<long>(sleepers.size()) == count && all_asleep(count);
  const char* line = ready ? "ready\n" : "not all asleep\n";
  (void)!write(STDOUT_FILENO, line, ready ? 6 : 15);
  int signal_number = 0;
  if (ready) sigwait(&terminate, &signal_number);
  for (const pid_t pid : sleepers) kill(pid, SIGKILL);
  for (const pid_t pid : sleepers) waitpid(pid, nullptr, 0);
  return ready ? 0 : 1;
}
