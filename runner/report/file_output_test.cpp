/*
 * Drives a real `FileOutput` in a temporary directory of each test's own and judges it by what
 * then lies on disk, or by the error thrown. Construction clears earlier files and opens the
 * output, `write` adds text, `complete` puts the report in place, and destruction without
 * `complete` takes the temporary file away, so the scopes around each output decide what a check
 * sees. FIFOs, file modes and system error texts come from helpers that each platform supplies.
 */
#include "runner/report/file_output.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "runner/os/file_error.hpp"
#include "runner/report/file_output_test.hpp"
#include "test_support/read_file.hpp"
#include "test_support/scoped_temp_dir.hpp"
#include "text/path_text.hpp"

namespace runner {
namespace {

namespace fs = std::filesystem;
using test_support::ScopedTempDir;

using test_support::read_file;

// The stream is a temporary that closes at the end of the statement, so the text is in the file
// when this returns; binary mode keeps line feeds as they are on Windows.
void write_file(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> names_in(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory))
    names.push_back(text::path_text(entry.path().filename()));
  // Directory order is unspecified, and comparisons of whole lists need a fixed one.
  std::sort(names.begin(), names.end());
  return names;
}

// What a reader finds at the path while the report is written, once it is
// complete, and after a run that ended before the report was whole: this
// run's whole report or nothing, never a part nor an earlier run's.
TEST(FileOutputTest, AReaderFindsThisRunsWholeReportOrNone) {
  const ScopedTempDir directory;
  const fs::path path = directory.file("test.xml");
  write_file(path, "an earlier run's");
  {
    FileOutput output(text::path_text(path), "XML_OUTPUT_FILE");
    output.write("<?xml");
    EXPECT_FALSE(fs::exists(path)) << "an earlier run's report stands while this one is written";
    output.write(" whole/>\n");
    output.complete();
    EXPECT_EQ(read_file(path), "<?xml whole/>\n");
  }
  {
    // This construction also removes the report completed above, which is why the directory must
    // end up empty and not hold that report.
    FileOutput output(text::path_text(path), "XML_OUTPUT_FILE");
    output.write("<?xml fragment");
  }  // never completed: an interrupted or failed run
  EXPECT_EQ(names_in(directory.path()), std::vector<std::string>{})
      << "a temporary file or the earlier report was left";
}

// Temporary files that killed runs left beside the path are cleared; those
// of a run still writing, and other files, are not.
TEST(FileOutputTest, TheTemporaryFilesOfKilledRunsAreCleared) {
  const ScopedTempDir directory;
  const fs::path path = directory.file("test.xml");
  // Only the first two match the report's name, `.tmp` and exactly six letters or digits; the
  // others have five or seven characters, another report's name, or no tag.
  for (const char* name : {"test.xml.tmpAb3dE9", "test.xml.tmpzzzzzz", "test.xml.tmp12345",
                           "test.xml.tmp1234567", "other.xml.tmpAb3dE9", "test.xml.old"}) {
    write_file(directory.file(name), "left");
  }
  FileOutput running(text::path_text(path), "XML_OUTPUT_FILE");
  const std::vector<std::string> with_running = names_in(directory.path());
  // Six files less the two cleared, plus the running output's own: 5. The second output adds its
  // own file and finds nothing more to clear, which makes 6 below.
  ASSERT_EQ(with_running.size(), 5u) << "the running output's file is not beside the path";
  FileOutput output(text::path_text(path), "XML_OUTPUT_FILE");
  const std::vector<std::string> names = names_in(directory.path());
  EXPECT_EQ(names.size(), 6u) << "the running output's file was removed";
  for (const std::string& kept : with_running) {
    EXPECT_NE(std::find(names.begin(), names.end(), kept), names.end()) << kept;
  }
  for (const char* gone : {"test.xml.tmpAb3dE9", "test.xml.tmpzzzzzz"}) {
    EXPECT_EQ(std::find(names.begin(), names.end(), gone), names.end()) << gone;
  }
}

TEST(FileOutputTest, ANewFileGetsTheModeOfANewFile) {
  const ScopedTempDir directory;
  const fs::path path = directory.file("test.xml");
  const std::optional<unsigned> mode = test::mode_made_under_umask_022(path, [&] {
    FileOutput output(text::path_text(path), "XML_OUTPUT_FILE");
    output.complete();
  });
  if (!mode) GTEST_SKIP() << "POSIX only: Windows files have no mode bits";
  // This is 0666 without the write bits that umask 022 takes from group and others.
  EXPECT_EQ(*mode, 0644u);
}

TEST(FileOutputTest, ALinkKeepsPointingAtTheReport) {
  const ScopedTempDir directory;
  const fs::path target = directory.file("real.xml");
  const fs::path link = directory.file("test.xml");
  write_file(target, "old");
  std::error_code refused;
  fs::create_symlink(target, link, refused);
  if (refused) GTEST_SKIP() << "not provable here: no link can be made: " << refused.message();
  FileOutput output(text::path_text(link), "XML_OUTPUT_FILE");
  output.write("new");
  output.complete();
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(read_file(target), "new");
}

// A pipe (or /dev/null) cannot be replaced by a file: it is written as it is.
TEST(FileOutputTest, APipeIsWrittenDirectly) {
  const ScopedTempDir directory;
  const fs::path fifo = directory.file("pipe");
  if (!test::make_fifo(fifo)) GTEST_SKIP() << "POSIX only: Windows has no FIFO in its file system";
  std::ifstream reader;
  // Opening a FIFO for reading blocks until a writer opens it, so the reader opens on its own
  // thread while the constructor below opens the other end; done on this thread, it would hang.
  std::thread open_reader([&] { reader.open(fifo, std::ios::binary); });
  {
    FileOutput output(text::path_text(fifo), "XML_OUTPUT_FILE");
    open_reader.join();
    output.write("through the pipe");
    output.complete();
  }
  // Reads to end of file, which comes once `complete` has closed the writing end.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(reader), {}), "through the pipe");
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(names_in(directory.path()), std::vector<std::string>{"pipe"});
}

TEST(FileOutputTest, AFileThatCannotBeMadeNamesTheSettingAndThePath) {
  const ScopedTempDir directory;
  const fs::path path = directory.file("missing") / "test.xml";
  try {
    FileOutput output(text::path_text(path), "XML_OUTPUT_FILE");
    FAIL() << "made a file in a missing directory";
  } catch (const FileError& error) {
    EXPECT_EQ(std::string(error.what()), "cannot create XML_OUTPUT_FILE `" + text::path_text(path) +
                                             "`: " + test::missing_directory_error_text());
  }
}

}  // namespace
}  // namespace runner
