// What a flood of output costs the suite in memory: runs golden_live with
// flood_tool as the tool, which writes FLOOD_MIB MiB (default 200) to each
// stream, reads the report as it comes (counting its bytes, keeping none),
// and prints the report's size, the suite's peak resident set size and their
// ratio.
//
//   flood_bench [--mib N] [--case NAME | --all] [--test-threads N]
//
// By default one case, golden_list_empty, with one worker.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace {

[[noreturn]] void die(const std::string& message) {
  std::fprintf(stderr, "flood_bench: %s\n", message.c_str());
  std::exit(1);
}

std::vector<char*> pointers_to(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

struct Outcome {
  unsigned long long report_bytes = 0;
  long peak_rss_kib = 0;
  int status = 0;
};

// Runs `arguments` with `environment`, counting what it writes on standard
// output (standard error goes to /dev/null).
Outcome run_counting(std::vector<std::string> arguments, std::vector<std::string> environment) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) die("pipe2 failed");
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv = pointers_to(arguments);
  std::vector<char*> envp = pointers_to(environment);
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  ::posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (rc != 0) die("cannot start " + arguments[0] + ": " + std::strerror(rc));
  Outcome outcome;
  static char buffer[1 << 16];
  for (;;) {
    const ssize_t count = ::read(fds[0], buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    outcome.report_bytes += static_cast<unsigned long long>(count);
  }
  ::close(fds[0]);
  rusage usage{};
  while (::wait4(pid, &outcome.status, 0, &usage) < 0 && errno == EINTR) {
  }
  outcome.peak_rss_kib = usage.ru_maxrss;
  return outcome;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mib = "200";
  std::string threads = "1";
  std::vector<std::string> filters = {"--exact", "golden_list_empty"};
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--mib" && i + 1 < argc) {
      mib = argv[++i];
    } else if (arg == "--case" && i + 1 < argc) {
      filters = {"--exact", argv[++i]};
    } else if (arg == "--all") {
      filters.clear();
    } else if (arg == "--test-threads" && i + 1 < argc) {
      threads = argv[++i];
    } else {
      std::fprintf(stderr,
                   "usage: flood_bench [--mib N] [--case NAME | --all] [--test-threads N]\n");
      return 2;
    }
  }
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) {
    const std::string_view text(*entry);
    if (!text.starts_with("LARK_BINARY=") && !text.starts_with("FLOOD_MIB="))
      environment.emplace_back(text);
  }
  environment.push_back("LARK_BINARY=" FLOOD_TOOL);
  environment.push_back("FLOOD_MIB=" + mib);
  std::vector<std::string> arguments = {GOLDEN_LIVE_SUITE, "--test-threads", threads};
  arguments.insert(arguments.end(), filters.begin(), filters.end());
  const Outcome outcome = run_counting(arguments, environment);
  if (!WIFEXITED(outcome.status) || WEXITSTATUS(outcome.status) != 101)
    die("the suite should fail every flooded case, status " + std::to_string(outcome.status));
  const double report_mib = static_cast<double>(outcome.report_bytes) / (1 << 20);
  const double peak_mib = static_cast<double>(outcome.peak_rss_kib) / 1024.0;
  std::printf("flood of %s MiB per stream, %s worker(s), %s\n", mib.c_str(), threads.c_str(),
              filters.empty() ? "every case" : filters.back().c_str());
  std::printf("report %.1f MiB, peak RSS %.1f MiB, peak / report %.2f\n", report_mib, peak_mib,
              peak_mib / report_mib);
  return 0;
}
