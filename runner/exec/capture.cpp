#include "runner/exec/capture.hpp"

#include <algorithm>  // std::ranges::max_element
#include <atomic>
#include <cstdlib>  // std::abort
#include <iostream>
#include <memory>
#include <streambuf>
#include <utility>  // std::exchange

#include "runner/exec/c_stream_capture.hpp"
#include "runner/os/standard_streams.hpp"

namespace runner {
namespace {

thread_local CaptureBuffer* t_capture = nullptr;

std::atomic<bool> g_installed{false};

// An unbuffered stream buffer: keeps no state of its own, so every thread
// may write through it at once.
class DispatchBuf : public std::streambuf {
 public:
  explicit DispatchBuf(std::streambuf* real) : real_(real) {}

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    if (CaptureBuffer* buffer = t_capture) {
      const char byte = traits_type::to_char_type(c);
      buffer->append(std::string_view(&byte, 1));
      return c;
    }
    return real_->sputc(traits_type::to_char_type(c));
  }

  std::streamsize xsputn(const char* s, std::streamsize n) override {
    if (CaptureBuffer* buffer = t_capture) {
      buffer->append(std::string_view(s, static_cast<std::size_t>(n)));
      return n;
    }
    return real_->sputn(s, n);
  }

  int sync() override { return t_capture != nullptr ? 0 : real_->pubsync(); }

 private:
  std::streambuf* real_;
};

// What an installation put in place and what it replaced, to put back on
// removal.
struct Installed {
  explicit Installed()
      : cout_real(std::cout.rdbuf()),
        cerr_real(std::cerr.rdbuf()),
        clog_real(std::clog.rdbuf()),
        stdout_real(stdout),
        stderr_real(stderr),
        cout_dispatch(cout_real),
        cerr_dispatch(cerr_real),
        clog_dispatch(clog_real) {}

  std::streambuf* cout_real;
  std::streambuf* cerr_real;
  std::streambuf* clog_real;
  std::FILE* stdout_real;
  std::FILE* stderr_real;
  DispatchBuf cout_dispatch;
  DispatchBuf cerr_dispatch;
  DispatchBuf clog_dispatch;
};

std::unique_ptr<Installed> g_installation;

}  // namespace

namespace detail {

long long dispatch_write(const std::atomic<std::FILE*>& real, const char* data, std::size_t size) {
  if (CaptureBuffer* buffer = t_capture) {
    buffer->append(std::string_view(data, size));
    return static_cast<long long>(size);
  }
  const std::size_t written = std::fwrite(data, 1, size, real.load());
  if (written == 0 && size != 0) return -1;
  return static_cast<long long>(written);
}

}  // namespace detail

void CaptureBuffer::append(std::string_view bytes) {
  // Room past a large write for what follows it: without it the next small
  // write would double a buffer that may hold a whole flooded stream. Small
  // writes grow the buffer as usual.
  constexpr std::size_t kHeadroom = 64 * 1024;
  std::lock_guard lock(mutex_);
  const std::size_t needed = bytes_.size() + bytes.size();
  if (bytes.size() >= kHeadroom && needed > bytes_.capacity()) bytes_.reserve(needed + kHeadroom);
  bytes_ += bytes;
}

void CaptureBuffer::append_shared(std::shared_ptr<std::string> text) {
  std::lock_guard lock(mutex_);
  shared_.push_back({bytes_.size(), std::move(text)});
}

std::string CaptureBuffer::contents() const {
  std::lock_guard lock(mutex_);
  std::string text;
  auto append = [&](std::string_view piece) { text += piece; };
  read_locked(append);
  return text;
}

std::string CaptureBuffer::take() {
  std::lock_guard lock(mutex_);
  std::string bytes = std::exchange(bytes_, {});
  const std::vector<SharedText> shared = std::exchange(shared_, {});
  // `part` of the bytes, which begins at byte `from`, with `texts` put in.
  // From the last text back, so that each offset still holds.
  const auto with_texts = [](std::string part, std::size_t from, auto first, auto last) {
    for (auto text = std::make_reverse_iterator(last); text != std::make_reverse_iterator(first);
         ++text)
      part.insert(text->offset - from, *text->text);
    return part;
  };
  // The result is built in the storage of the largest part, for it may hold
  // a whole flooded stream: the largest shared text when the buffer holds it
  // alone (failure texts leave room for what surrounds them), else the bytes.
  const auto largest = std::ranges::max_element(
      shared, {}, [](const SharedText& piece) { return piece.text->size(); });
  if (largest == shared.end() || largest->text.use_count() > 1 ||
      largest->text->size() < bytes.size()) {
    return with_texts(std::move(bytes), 0, shared.begin(), shared.end());
  }
  const std::size_t at = largest->offset;
  std::string text = std::move(*largest->text);
  text.insert(0, with_texts(bytes.substr(0, at), 0, shared.begin(), largest));
  text += with_texts(bytes.substr(at), at, largest + 1, shared.end());
  return text;
}

ThreadCapture::ThreadCapture(CaptureBuffer& buffer) : previous_(t_capture) {
  t_capture = &buffer;
}

ThreadCapture::~ThreadCapture() {
  t_capture = previous_;
}

CaptureBuffer* current_capture() {
  return t_capture;
}

void write_shared_to_stderr(std::shared_ptr<std::string> text) {
  if (CaptureBuffer* buffer = t_capture; buffer != nullptr && g_installed.load()) {
    buffer->append_shared(std::move(text));
    return;
  }
  std::fwrite(text->data(), 1, text->size(), stderr);
}

void write_to_case_stderr(std::string_view text) {
  if (CaptureBuffer* buffer = t_capture; buffer != nullptr && g_installed.load()) {
    buffer->append(text);
    return;
  }
  std::fwrite(text.data(), 1, text.size(), stderr);
}

CaptureBuffer* abandon_current_capture() {
  return std::exchange(t_capture, nullptr);
}

CaptureInstallation::CaptureInstallation() {
  if (g_installed.exchange(true)) {
    std::fputs("runner: output capture installed twice\n", stderr);
    std::abort();
  }
  std::fflush(stdout);
  std::fflush(stderr);
  std::cout.flush();
  std::cerr.flush();
  std::clog.flush();
  g_installation = std::make_unique<Installed>();
  detail::g_saved_streams.out = stdout;
  detail::g_saved_streams.err = stderr;
  std::cout.rdbuf(&g_installation->cout_dispatch);
  std::cerr.rdbuf(&g_installation->cerr_dispatch);
  std::clog.rdbuf(&g_installation->clog_dispatch);
  detail::dispatch_c_streams(detail::g_saved_streams.out, detail::g_saved_streams.err);
}

CaptureInstallation::~CaptureInstallation() {
  if (keep_) return;
  detail::restore_c_streams(g_installation->stdout_real, g_installation->stderr_real);
  std::cout.rdbuf(g_installation->cout_real);
  std::cerr.rdbuf(g_installation->cerr_real);
  std::clog.rdbuf(g_installation->clog_real);
  g_installation.reset();
  detail::g_saved_streams.out = nullptr;
  detail::g_saved_streams.err = nullptr;
  g_installed = false;
}

}  // namespace runner
