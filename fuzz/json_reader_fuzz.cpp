// The JSON reader on any bytes: it never crashes, and whatever it accepts it
// writes back as text that reads as the same value and writes the same way
// again. Any bytes quoted as a string read back as that text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>  // std::abort
#include <string>
#include <string_view>
#include <variant>

#include "json/json_reader.hpp"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

void check_round_trip(std::string_view text) {
  const auto parsed = json::parse(text);
  const auto* value = std::get_if<json::Value>(&parsed);
  if (value == nullptr) return;
  const std::string written = json::write(*value);
  const auto reread = json::parse(written);
  const auto* again = std::get_if<json::Value>(&reread);
  require(again != nullptr);
  require(*again == *value);
  require(json::write(*again) == written);
}

// A quoted string is always valid JSON, reads back as text that quotes the
// same way, and for ASCII input as the input itself.
void check_quote(std::string_view bytes) {
  const std::string quoted = json::quote(bytes);
  const auto parsed = json::parse(quoted);
  const auto* value = std::get_if<json::Value>(&parsed);
  require(value != nullptr && value->is_string());
  const std::string& text = *value->as_string();
  require(json::quote(text) == quoted);
  bool ascii = true;
  for (const char c : bytes) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) require(text == bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  check_round_trip(bytes);
  check_quote(bytes);
  return 0;
}
