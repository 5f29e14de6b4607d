#include "tests/golden_live/runfiles.hpp"

#include <fstream>

#include "tests/golden_live/suite_settings.hpp"

namespace golden_live {
namespace {

std::optional<std::filesystem::path> tree_path(std::string_view path,
                                               const RunfilesEnvironment& environment) {
  if (!environment.test_srcdir || !environment.workspace) return std::nullopt;
  return std::filesystem::path(*environment.test_srcdir) / *environment.workspace / path;
}

// The manifest maps "<workspace>/<path>" to a real path, one file a line.
std::optional<std::filesystem::path> manifest_lookup(std::string_view path,
                                                     const RunfilesEnvironment& environment) {
  if (!environment.manifest_file || !environment.workspace) return std::nullopt;
  std::ifstream manifest(*environment.manifest_file);
  const std::string key = *environment.workspace + "/" + std::string(path);
  for (std::string line; std::getline(manifest, line);) {
    const std::size_t space = line.find(' ');
    if (space == std::string::npos) continue;
    const std::string_view runfile(line.data(), space);
    const std::string_view real(line.data() + space + 1, line.size() - space - 1);
    if (runfile == key) return std::filesystem::path(real);
    // A file under the directory asked for: the directory is its real
    // path without the part below the directory.
    if (runfile.starts_with(key + "/")) {
      const std::string_view below = runfile.substr(key.size());
      if (real.ends_with(below))
        return std::filesystem::path(real.substr(0, real.size() - below.size()));
    }
  }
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
  if (const auto in_tree = tree_path(path, environment)) places += in_tree->native();
  if (environment.manifest_file && environment.workspace) {
    if (!places.empty()) places += ", ";
    places += "the runfiles manifest " + *environment.manifest_file;
  }
  return places.empty() ? "no runfiles (TEST_SRCDIR and TEST_WORKSPACE unset)" : places;
}

}  // namespace golden_live
