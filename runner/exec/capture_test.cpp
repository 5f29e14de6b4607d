/*
 * Tests the capture from both ends: what lands in a `CaptureBuffer` and what still reaches the
 * real streams. The tests of real output point descriptors 1 and 2 at files first, install the
 * capture in an inner scope, and read the files only after that scope has put the streams back.
 * The last three tests need no installation: they fill a buffer by hand and check the order of its
 * pieces and whose storage `take` uses.
 */
#include "runner/exec/capture.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>
#include <vector>

#include "runner/exec/c_stream_capture.hpp"
#include "runner/exec/capture_test.hpp"
#include "runner/os/standard_streams.hpp"

namespace runner {
namespace {

// Prints through every facility a case may use that the platform captures
// (not the C streams on Windows), tagged with `tag`, and answers the bytes
// that should have been captured, in order.
std::string print_everything(const std::string& tag, int round) {
  const std::string id = tag + "#" + std::to_string(round);
  std::cout << "cout " << id << '\n';
  // The flush of `std::endl` reaches the dispatching buffer's `sync`, which has nothing to do
  // while the thread is captured.
  std::cerr << "cerr " << id << std::endl;
  std::clog << "clog " << id << '\n';
  if (!detail::captures_c_streams()) return "cout " + id + "\ncerr " + id + "\nclog " + id + "\n";
  std::printf("printf %s\n", id.c_str());
  std::puts(("puts " + id).c_str());
  std::fprintf(stderr, "fprintf %s\n", id.c_str());
  const std::string raw = "fwrite " + id + "\n";
  std::fwrite(raw.data(), 1, raw.size(), stdout);
  // No newline here: the next write goes to the other stream, yet must follow directly as
  // "!fputs-stderr", since both streams share one buffer and neither holds bytes back.
  std::putchar('!');
  std::fputs("fputs-stderr\n", stderr);
  return "cout " + id + "\ncerr " + id + "\nclog " + id + "\nprintf " + id + "\nputs " + id +
         "\nfprintf " + id + "\n" + raw + "!fputs-stderr\n";
}

TEST(Capture, ThreadsPrintingAtOnceEndUpInTheirOwnBuffersOnly) {
  RedirectedStandardStreams streams;
  constexpr int kThreads = 4;
  constexpr int kRounds = 50;
  // Sized once and never grown: a `CaptureBuffer` holds a mutex and cannot be moved, and the
  // threads keep references to the elements.
  std::vector<CaptureBuffer> buffers(kThreads);
  std::vector<std::string> expected(kThreads);
  {
    CaptureInstallation installation;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      // `t` is copied because the loop changes it while the threads run; each thread then touches
      // only its own buffer and its own expected string, so neither needs a lock here.
      threads.emplace_back([&, t] {
        ThreadCapture capture(buffers[t]);
        for (int round = 0; round < kRounds; ++round) {
          expected[t] += print_everything("case" + std::to_string(t), round);
        }
      });
    }
    // A thread without a capture prints to the real streams meanwhile.
    std::printf("runner line\n");
    std::cerr << "runner error line\n";
    // Joined inside the scope, since the installation may be removed only once no other thread
    // prints.
    for (std::thread& thread : threads) thread.join();
    // The runner's own report goes to the real standard output.
    std::fputs("report line\n", real_stdout());
  }
  // Read after the installation is gone, when `stdout` and `stderr` are the real streams again and
  // `finish` can flush what they still hold.
  const auto [out, err] = streams.finish();
  for (int t = 0; t < kThreads; ++t)
    EXPECT_EQ(buffers[t].contents(), expected[t]) << "thread " << t;
  EXPECT_EQ(out, "runner line\nreport line\n");
  EXPECT_EQ(err, "runner error line\n");
}

TEST(Capture, RemovalRestoresTheStreams) {
  std::FILE* const out_before = stdout;
  std::FILE* const err_before = stderr;
  std::streambuf* const cout_before = std::cout.rdbuf();
  {
    CaptureInstallation installation;
    // Compares two truths: `stdout` must have changed where the C streams are captured, and must
    // be untouched where they are not.
    EXPECT_EQ(stdout != out_before, detail::captures_c_streams());
    EXPECT_NE(std::cout.rdbuf(), cout_before);
    EXPECT_EQ(real_stdout(), out_before);
    EXPECT_EQ(real_stderr(), err_before);
  }
  EXPECT_EQ(stdout, out_before);
  EXPECT_EQ(stderr, err_before);
  EXPECT_EQ(std::cout.rdbuf(), cout_before);
  EXPECT_EQ(real_stdout(), out_before);
}

TEST(Capture, ACaptureScopeEndsWithItsThreadPrintingToTheRealStreamsAgain) {
  RedirectedStandardStreams streams;
  CaptureBuffer buffer;
  {
    CaptureInstallation installation;
    {
      ThreadCapture capture(buffer);
      EXPECT_EQ(current_capture(), &buffer);
      std::cout << "inside\n";
    }
    // The scope put back what it found on this thread, which was no buffer at all.
    EXPECT_EQ(current_capture(), nullptr);
    std::cout << "outside" << std::endl;
  }
  const auto [out, err] = streams.finish();
  EXPECT_EQ(buffer.contents(), "inside\n");
  EXPECT_EQ(out, "outside\n");
}

// Where the C library cannot dispatch them, the C streams of a captured
// thread write to the real streams at once; the C++ streams stay captured.
TEST(Capture, WhereCStreamsAreNotCapturedTheirPrintingReachesTheRealStreams) {
  if (detail::captures_c_streams()) GTEST_SKIP() << "Windows only: POSIX captures the C streams";
  RedirectedStandardStreams streams;
  CaptureBuffer buffer;
  {
    CaptureInstallation installation;
    ThreadCapture capture(buffer);
    std::printf("printf\n");
    std::cout << "cout\n";
    std::fputs("fputs\n", stderr);
  }
  const auto [out, err] = streams.finish();
  EXPECT_EQ(buffer.contents(), "cout\n");
  EXPECT_EQ(out, "printf\n");
  EXPECT_EQ(err, "fputs\n");
}

TEST(Capture, TakeHandsOverEverythingInOrderAndTheBufferStartsAfresh) {
  CaptureBuffer buffer;
  // 1 MiB is past the 64 KiB from which `append` reserves extra room: 5 + 1048576 bytes are needed
  // and 65536 more are reserved, so the tail fits without another growth.
  const std::string large(1 << 20, 'x');
  buffer.append("head\n");
  buffer.append(large);
  buffer.append("\ntail\n");
  EXPECT_EQ(buffer.take(), "head\n" + large + "\ntail\n");
  EXPECT_EQ(buffer.contents(), "");
  buffer.append("again");
  EXPECT_EQ(buffer.take(), "again");
}

TEST(Capture, ASharedTextTakesItsPlaceAndLendsItsStorageOnceHeldAlone) {
  CaptureBuffer buffer;
  auto held_elsewhere = std::make_shared<std::string>("first failure");
  auto text = std::make_shared<std::string>("a failure text longer than what surrounds it");
  // The finished text has 69 bytes (5 + 13 + 1 + 44 + 6), so 256 let `take` insert the rest around
  // this one without reallocating.
  text->reserve(256);  // room for the rest, as failure texts leave
  const char* storage = text->data();
  buffer.append("head\n");
  buffer.append_shared(held_elsewhere);
  buffer.append("\n");
  buffer.append_shared(text);
  buffer.append("\ntail\n");
  const std::string expected =
      "head\nfirst failure\na failure text longer than what surrounds it\ntail\n";
  std::string pieces;
  EXPECT_TRUE(buffer.try_read([&](std::string_view piece) { pieces += piece; }));
  EXPECT_EQ(pieces, expected);
  EXPECT_EQ(buffer.contents(), expected);

  // Leaves the buffer as the only holder. `take` then builds in this text's storage, as its 44
  // bytes outweigh the 12 appended around it; "first failure" is still held here and gets copied
  // in.
  text.reset();
  const std::string taken = buffer.take();
  EXPECT_EQ(taken, expected);
  EXPECT_EQ(taken.data(), storage) << "the text held alone was copied";
  EXPECT_EQ(*held_elsewhere, "first failure");
  EXPECT_EQ(buffer.take(), "");
}

TEST(Capture, SharedTextsStillHeldElsewhereAreCopiedAndLeftWhole) {
  CaptureBuffer buffer;
  const auto text = std::make_shared<std::string>(1000, 'x');
  const auto other = std::make_shared<std::string>("other");
  buffer.append("<");
  buffer.append_shared(text);
  buffer.append("|");
  buffer.append_shared(other);
  buffer.append(">");
  // With the largest text held elsewhere, `take` builds on the plain bytes "<|>", whose texts sit
  // at offsets 1 and 2. It inserts "other" at 2 first, so that offset 1 still holds for the long
  // one.
  EXPECT_EQ(buffer.take(), "<" + std::string(1000, 'x') + "|other>");
  EXPECT_EQ(*text, std::string(1000, 'x'));
  EXPECT_EQ(*other, "other");
}

}  // namespace
}  // namespace runner
