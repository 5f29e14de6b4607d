/*
 * Checks appending under the lock from two sides. Several threads append to one file at once,
 * which shows that they take turns and see each other's text; then a single caller checks the size
 * handed to the composer, the making of a missing file, and the error when the directory is
 * missing.
 */
#include "runner/os/locked_append.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include "test_support/read_file.hpp"
#include "test_support/scoped_temp_dir.hpp"
#include "text/path_text.hpp"

namespace runner {
namespace {

// Each appender reads the file, takes its time, and adds a head only when
// it found none: with the lock each finds what the ones before it wrote.
TEST(AppendLocked, AppendersWaitForEachOtherAndEachSeesWhatTheOthersWrote) {
  const test_support::ScopedTempDir scratch;
  const std::string path = text::path_text(scratch.file("shared.md"));
  std::ofstream(path, std::ios::binary) << "kept\n";
  constexpr int kAppenders = 4;
  std::vector<std::thread> appenders;
  // Sized before the threads start, so each writes its own element and nothing is reallocated
  // under them.
  std::vector<std::error_code> errors(kAppenders);
  for (int i = 0; i < kAppenders; ++i) {
    appenders.emplace_back([&path, &errors, i] {
      errors[i] = append_locked(path, [i](const HeldText& held) {
        // Holds the lock between reading and writing; without a lock, several appenders would find
        // no head in that time and each add one.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        const bool headed = held.text.find("head\n") != std::string_view::npos;
        return std::string(headed ? "" : "head\n") + "row " + std::to_string(i) + "\n";
      });
    });
  }
  // The errors and the file are looked at only once every thread is done.
  for (std::thread& appender : appenders) appender.join();
  for (const std::error_code& error : errors) EXPECT_FALSE(error) << error.message();
  const std::string text = test_support::read_file(path);
  EXPECT_TRUE(text.starts_with("kept\nhead\nrow ")) << text;
  // The first and the last match are the same one, so the head was written once.
  EXPECT_EQ(text.find("head\n"), text.rfind("head\n")) << text;
  // One line kept, one head and four rows: six line breaks.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2 + kAppenders) << text;
}

TEST(AppendLocked, TellsTheComposerTheSizeAndMakesAMissingFile) {
  const test_support::ScopedTempDir scratch;
  const std::string path = text::path_text(scratch.file("new.md"));
  // A start value the composer must replace, which shows that it ran.
  std::uint64_t seen = 99;
  ASSERT_FALSE(append_locked(path, [&](const HeldText& held) {
    seen = held.size;
    return std::string("one\n");
  }));
  EXPECT_EQ(seen, 0u);
  ASSERT_FALSE(append_locked(path, [&](const HeldText& held) {
    seen = held.size;
    // Answers with what the file holds, so "one\n", 4 bytes, is doubled.
    return std::string(held.text);
  }));
  EXPECT_EQ(seen, 4u);
  EXPECT_EQ(test_support::read_file(path), "one\none\n");
  EXPECT_TRUE(append_locked(text::path_text(scratch.file("missing") / "x.md"), [](const HeldText&) {
    return std::string();
  })) << "a file in a missing directory cannot be made";
}

}  // namespace
}  // namespace runner
