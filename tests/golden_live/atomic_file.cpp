/*
 * Makes names for temporary files that sit beside the file they replace, and recognises such names
 * later to clear leftovers. Both sides share the mark, suffix length and alphabet, so changing one
 * of these leaves files named the earlier way unrecognised. The clean-up cuts the ending off each
 * entry's name, asks the caller about the rest, then checks the ending.
 */
#include "tests/golden_live/atomic_file.hpp"

#include <algorithm>
#include <random>
#include <string>

#include "text/path_text.hpp"

namespace golden_live {
namespace {

constexpr std::string_view kTemporaryMark = ".tmp";
constexpr std::size_t kSuffixLength = 6;
constexpr std::string_view kSuffixAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

std::string random_suffix() {
  std::random_device source;
  // Both bounds are inclusive, hence the `- 1`: 62 characters give indexes 0 to 61.
  std::uniform_int_distribution<std::size_t> pick(0, kSuffixAlphabet.size() - 1);
  std::string suffix;
  for (std::size_t i = 0; i < kSuffixLength; ++i) suffix += kSuffixAlphabet[pick(source)];
  return suffix;
}

}  // namespace

std::filesystem::path temporary_path_for(const std::filesystem::path& path) {
  std::filesystem::path temporary = path;
  // `+=` extends the file name itself, where `/=` would add a path component.
  temporary += text::path_from_text(std::string(kTemporaryMark) + random_suffix());
  return temporary;
}

bool is_temporary_name_for(std::string_view name, std::string_view replaced) {
  // For "list_empty.stdout" this demands 17 + 4 + 6 = 27 characters, which also keeps the `substr`
  // offsets below in range.
  if (name.size() != replaced.size() + kTemporaryMark.size() + kSuffixLength) return false;
  if (!name.starts_with(replaced) ||
      name.substr(replaced.size(), kTemporaryMark.size()) != kTemporaryMark) {
    return false;
  }
  return std::ranges::all_of(name.substr(name.size() - kSuffixLength), [](char c) {
    return kSuffixAlphabet.find(c) != std::string_view::npos;
  });
}

std::vector<std::filesystem::path> remove_leftover_temporary_files(
    const std::filesystem::path& directory,
    const std::function<bool(std::string_view)>& replaced_name) {
  std::vector<std::filesystem::path> removed;
  std::error_code error;
  // A directory that cannot be opened yields no entries, so the result is empty.
  for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
    const std::string name = text::path_text(entry.path().filename());
    // Keeps the subtraction below from wrapping, and `replaced` from being empty.
    if (name.size() <= kTemporaryMark.size() + kSuffixLength) continue;
    const std::string_view replaced =
        std::string_view(name).substr(0, name.size() - kTemporaryMark.size() - kSuffixLength);
    if (!replaced_name(replaced) || !is_temporary_name_for(name, replaced)) continue;
    // Only what a replacement makes: a regular file, not what a link points at.
    if (remove_regular_file(entry.path())) removed.push_back(entry.path());
  }
  return removed;
}

}  // namespace golden_live
