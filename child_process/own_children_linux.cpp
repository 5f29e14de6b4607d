#include "child_process/own_children_linux.hpp"

#include <dirent.h>  // opendir, readdir
#include <fcntl.h>   // open
#include <unistd.h>  // read, close, getpid, gettid

#include <algorithm>  // std::min
#include <cerrno>
#include <charconv>  // std::from_chars
#include <memory>
#include <string>
#include <string_view>

namespace child_process::detail {
namespace {

using Directory = std::unique_ptr<DIR, int (*)(DIR*)>;

Directory open_directory(const char* path) {
  return {::opendir(path), &::closedir};
}

// A /proc entry's whole text; none when it cannot be opened (gone, or never
// there).
std::optional<std::string> read_proc_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  char chunk[4096];
  for (;;) {
    const ssize_t count = ::read(fd, chunk, sizeof chunk);
    if (count > 0) {
      text.append(chunk, static_cast<std::size_t>(count));
    } else if (count == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(fd);
  return text;
}

// The number a directory entry or word is named with; none for any other
// name ("." or "self").
std::optional<pid_t> pid_named(std::string_view name) {
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
  if (name.empty() || error != std::errc() || end != name.data() + name.size()) return std::nullopt;
  return pid;
}

// The numbered entries of a /proc directory, in the order they come.
std::vector<pid_t> numbered_entries(const char* path) {
  std::vector<pid_t> pids;
  const Directory directory = open_directory(path);
  if (!directory) return pids;
  while (const dirent* entry = ::readdir(directory.get())) {
    if (const auto pid = pid_named(entry->d_name)) pids.push_back(*pid);
  }
  return pids;
}

// "12 345 " as the kernel writes a children list.
void append_pids(std::string_view text, std::vector<pid_t>& pids) {
  while (!text.empty()) {
    const std::size_t end = std::min(text.find(' '), text.size());
    if (const auto pid = pid_named(text.substr(0, end))) pids.push_back(*pid);
    text.remove_prefix(std::min(end + 1, text.size()));
  }
}

// The parent in /proc/<pid>/stat ("pid (name) state ppid ..."), whose name
// may hold spaces and parentheses; 0 when unknown.
pid_t parent_of(pid_t pid) {
  const std::string line = read_proc_file("/proc/" + std::to_string(pid) + "/stat").value_or("");
  const std::size_t name_end = line.rfind(')');
  if (name_end == std::string::npos || name_end + 4 > line.size()) return 0;
  const std::size_t ppid_start = line.find(' ', name_end + 2);
  if (ppid_start == std::string::npos) return 0;
  std::string_view rest = std::string_view(line).substr(ppid_start + 1);
  return pid_named(rest.substr(0, rest.find(' '))).value_or(0);
}

}  // namespace

std::optional<std::vector<pid_t>> children_from_thread_lists() {
  // The calling thread's own list says whether the kernel keeps them.
  const std::string own = "/proc/self/task/" + std::to_string(::gettid()) + "/children";
  if (::access(own.c_str(), R_OK) != 0) return std::nullopt;
  // A thread that ends while the lists are read hands its children to
  // another, perhaps one read already: then all are read again.
  for (;;) {
    std::vector<pid_t> children;
    bool a_thread_ended = false;
    for (const pid_t thread : numbered_entries("/proc/self/task")) {
      const auto list = read_proc_file("/proc/self/task/" + std::to_string(thread) + "/children");
      if (list) {
        append_pids(*list, children);
      } else {
        a_thread_ended = true;
      }
    }
    if (!a_thread_ended) return children;
  }
}

std::vector<pid_t> children_from_process_table() {
  const pid_t self = ::getpid();
  std::vector<pid_t> children;
  for (const pid_t pid : numbered_entries("/proc")) {
    if (parent_of(pid) == self) children.push_back(pid);
  }
  return children;
}

}  // namespace child_process::detail
