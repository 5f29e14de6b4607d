// What a flood of output costs the suite in memory: runs golden_live with
// flood_tool as the tool, which writes FLOOD_MIB MiB (default 200) to each
// stream, reads the report as it comes (counting its bytes, keeping none),
// and prints the report's size, the suite's peak resident set size and their
// ratio; with XML_OUTPUT_FILE set, as a test driver sets it, also the size of
// the JUnit file the suite wrote there.
//
//   flood_bench [--mib N] [--case NAME | --all] [--test-threads N] [--single-line]
//
// By default one case, golden_list_empty, with one worker, and lines of 51
// bytes; --single-line makes each stream one line without a line feed.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bare_runs.hpp"
#include "child_process/capture.hpp"

int main(int argc, char** argv) {
  std::string mib = "200";
  std::string threads = "1";
  std::vector<std::string> filters = {"--exact", "golden_list_empty"};
  bool single_line = false;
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
    } else if (arg == "--single-line") {
      single_line = true;
    } else {
      std::fprintf(stderr,
                   "usage: flood_bench [--mib N] [--case NAME | --all] [--test-threads N] "
                   "[--single-line]\n");
      return 2;
    }
  }
  // The report is counted as it comes, keeping none of it; what the suite
  // writes on standard error is not wanted.
  std::vector<bench::BareRun> suite(1);
  suite[0].spec = {
      .program = GOLDEN_LIVE_SUITE,
      .args = {"--test-threads", threads},
      .environment =
          child_process::environment_with({{"LARK_BINARY", FLOOD_TOOL},
                                           {"FLOOD_MIB", mib},
                                           {"FLOOD_SHAPE", single_line ? "line" : "lines"}}),
      .errors = child_process::Stream::null(),
  };
  suite[0].spec.args.insert(suite[0].spec.args.end(), filters.begin(), filters.end());
  suite[0].must_pass = false;
  bench::run_bare(suite, 1);
  if (child_process::exit_code(suite[0].wait_status) != 101)
    bench::die("the suite should fail every flooded case, status " +
               std::to_string(suite[0].wait_status));
  const double report_mib = static_cast<double>(suite[0].output_bytes) / (1 << 20);
  const double peak_mib = static_cast<double>(suite[0].peak_memory_kib) / 1024.0;
  std::printf("flood of %s MiB per stream%s, %s worker(s), %s\n", mib.c_str(),
              single_line ? " in one line" : "", threads.c_str(),
              filters.empty() ? "every case" : filters.back().c_str());
  std::printf("report %.1f MiB, peak RSS %.1f MiB, peak / report %.2f\n", report_mib, peak_mib,
              peak_mib / report_mib);
  // Under a test driver the suite also writes its JUnit report to this file.
  if (const char* junit = std::getenv("XML_OUTPUT_FILE")) {
    std::error_code error;
    const auto bytes = std::filesystem::file_size(junit, error);
    if (!error) std::printf("JUnit file %.1f MiB\n", static_cast<double>(bytes) / (1 << 20));
  }
  return 0;
}
