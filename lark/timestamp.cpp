#include "lark/timestamp.hpp"

namespace lark {
namespace {

constexpr std::string_view kShape = "dddd-dd-ddTdd:dd:ddZ";

bool has_shape(std::string_view text) {
  if (text.size() != kShape.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (kShape[i] == 'd' ? !digit : text[i] != kShape[i]) return false;
  }
  return true;
}

int number_at(std::string_view text, std::size_t at, std::size_t length) {
  int value = 0;
  for (std::size_t i = at; i < at + length; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

}  // namespace

std::optional<std::time_t> parse_utc_timestamp(std::string_view text) {
  if (!has_shape(text)) return std::nullopt;
  std::tm fields{};
  fields.tm_year = number_at(text, 0, 4) - 1900;
  fields.tm_mon = number_at(text, 5, 2) - 1;
  fields.tm_mday = number_at(text, 8, 2);
  fields.tm_hour = number_at(text, 11, 2);
  fields.tm_min = number_at(text, 14, 2);
  fields.tm_sec = number_at(text, 17, 2);
  const std::tm written = fields;
  const std::time_t time = timegm(&fields);
  // timegm normalises out-of-range fields (Feb 30 becomes Mar 2); a date that
  // changed on the way was no real date.
  if (fields.tm_year != written.tm_year || fields.tm_mon != written.tm_mon ||
      fields.tm_mday != written.tm_mday || fields.tm_hour != written.tm_hour ||
      fields.tm_min != written.tm_min || fields.tm_sec != written.tm_sec) {
    return std::nullopt;
  }
  return time;
}

}  // namespace lark
