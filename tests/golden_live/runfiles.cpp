#include "tests/golden_live/runfiles.hpp"

#include <array>
#include <mutex>
#include <system_error>

#include "runner/check.hpp"  // os_error_text
#include "runner/uncaptured_output.hpp"
#include "tests/golden_live/file_bytes.hpp"
#include "tests/golden_live/suite_settings.hpp"
#include "text/path_text.hpp"

namespace golden_live {
namespace {

std::optional<std::filesystem::path> tree_path(std::string_view path,
                                               const RunfilesEnvironment& environment) {
  if (!environment.test_srcdir || !environment.workspace) return std::nullopt;
  return text::path_from_text(*environment.test_srcdir) /
         text::path_from_text(*environment.workspace) / text::path_from_text(path);
}

// Reads the manifest a line at a time, each line bounded, so that no file
// given in its place (an endless device, a pipe, a file of one huge line)
// can hang the suite or fill its memory.
class ManifestLines {
 public:
  explicit ManifestLines(const std::string& path) {
    std::error_code error;
    file_ = RegularFileReader::open(text::path_from_text(path), error);
    if (error) problem_ = runner::os_error_text(error);
  }

  /// The next line without its line feed and a carriage return before it;
  /// false at the end, or when the file cannot be used (`problem`).
  bool next(std::string& line) {
    line.clear();
    bool read_any = false;
    while (problem_.empty()) {
      if (at_ == filled_ && !fill()) break;
      read_any = true;
      const char c = buffer_[at_++];
      if (c == '\n') return ended(line);
      if (line.size() == kRunfilesManifestMaxLine) {
        problem_ = "a line longer than " + std::to_string(kRunfilesManifestMaxLine) + " bytes";
        return false;
      }
      line += c;
    }
    // The last line may lack its line feed.
    return problem_.empty() && read_any && ended(line);
  }

  /// Why the manifest is not used; empty when nothing went wrong.
  const std::string& problem() const { return problem_; }

 private:
  static bool ended(std::string& line) {
    if (line.ends_with('\r')) line.pop_back();
    return true;
  }

  bool fill() {
    std::error_code error;
    const std::size_t count = file_.read(buffer_.data(), buffer_.size(), error);
    if (error) problem_ = runner::os_error_text(error);
    at_ = 0;
    filled_ = count;
    return filled_ > 0;
  }

  RegularFileReader file_;
  std::string problem_;
  std::array<char, 8192> buffer_{};
  std::size_t at_ = 0;
  std::size_t filled_ = 0;
};

// Said once per process: every case looks the manifest up again.
void warn_manifest_ignored(const std::string& path, const std::string& problem) {
  static std::once_flag once;
  std::call_once(once, [&] {
    const std::string line = "warning: " + std::string(kRunfilesManifestSetting.name) + " `" +
                             path + "` is ignored: " + problem + "\n";
    runner::write_uncaptured_stderr(line);
  });
}

// The manifest maps "<workspace>/<path>" to a real path, one file a line.
std::optional<std::filesystem::path> manifest_lookup(std::string_view path,
                                                     const RunfilesEnvironment& environment) {
  if (!environment.manifest_file || !environment.workspace) return std::nullopt;
  ManifestLines manifest(*environment.manifest_file);
  const std::string key = *environment.workspace + "/" + std::string(path);
  for (std::string line; manifest.next(line);) {
    const std::size_t space = line.find(' ');
    if (space == std::string::npos) continue;
    const std::string_view runfile(line.data(), space);
    const std::string_view real(line.data() + space + 1, line.size() - space - 1);
    if (runfile == key) return text::path_from_text(real);
    // A file under the directory asked for: the directory is its real
    // path without the part below the directory.
    if (runfile.starts_with(key + "/")) {
      const std::string_view below = runfile.substr(key.size());
      if (real.ends_with(below))
        return text::path_from_text(real.substr(0, real.size() - below.size()));
    }
  }
  if (!manifest.problem().empty())
    warn_manifest_ignored(*environment.manifest_file, manifest.problem());
  return std::nullopt;
}

}  // namespace

RunfilesEnvironment runfiles_environment() {
  return {configured_runfiles_setting(kRunfilesDirSetting),
          configured_runfiles_setting(kWorkspaceSetting),
          configured_runfiles_setting(kRunfilesManifestSetting)};
}

std::optional<std::filesystem::path> find_runfile(std::string_view path,
                                                  const RunfilesEnvironment& environment) {
  std::error_code ignored;
  if (const auto in_tree = tree_path(path, environment);
      in_tree && std::filesystem::exists(*in_tree, ignored)) {
    return in_tree;
  }
  return manifest_lookup(path, environment);
}

std::string runfile_places(std::string_view path, const RunfilesEnvironment& environment) {
  std::string places;
  if (const auto in_tree = tree_path(path, environment)) places += text::path_text(*in_tree);
  if (environment.manifest_file && environment.workspace) {
    if (!places.empty()) places += ", ";
    places += "the runfiles manifest " + *environment.manifest_file;
  }
  return places.empty() ? "no runfiles (TEST_SRCDIR and TEST_WORKSPACE unset)" : places;
}

}  // namespace golden_live
