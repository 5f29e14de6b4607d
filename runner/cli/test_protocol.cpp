/*
 * Reads a test driver's requests from the settings, merges them into the run's options and
 * maintains the files the driver watches. `read_test_protocol` checks the shard pair first, then
 * the three paths, then the filter, and returns the first error it meets, so a caller sees one
 * message at a time. The result feeds `with_protocol_selection`, whose options
 * `refuse_filter_naming_no_case` can then check. `ProtocolFiles` brackets the run: `begin` before
 * the cases, `end_normally` after them.
 */
#include "runner/cli/test_protocol.hpp"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "runner/cli/selection.hpp"
#include "runner/os/file_error.hpp"
#include "runner/os/output_files.hpp"

namespace runner {
namespace {

std::string quoted(const SettingSpec& setting, const std::string& value) {
  return "error: " + std::string(setting.name) + " is `" + value + "`";
}

std::string named(const SettingSpec& setting) {
  return std::string(setting.name);
}

SettingError not_utf8(const SettingSpec& setting) {
  return {"error: " + named(setting) + " is not valid UTF-8"};
}

// A decimal number without sign, as the driver writes it.
std::optional<std::size_t> parse_count(const EnvSetting& setting) {
  if (!setting.is_present() || setting.value.empty()) return std::nullopt;
  const char* first = setting.value.data();
  const char* last = first + setting.value.size();
  if (*first == '+' || *first == '-') return std::nullopt;
  std::size_t value = 0;
  const auto [end, error] = std::from_chars(first, last, value);
  // Both conditions are needed: a number too large for `size_t` sets `error`, while "1 " parses as
  // 1 and is only caught because `end` stops before the space.
  if (error != std::errc() || end != last) return std::nullopt;
  return value;
}

std::variant<std::optional<ShardPart>, SettingError> read_shard(const Settings& settings) {
  const EnvSetting total = settings.read(kTotalShardsSetting);
  const EnvSetting index = settings.read(kShardIndexSetting);
  // Tests for absence, not for a usable value, so a variable that is set but not valid UTF-8 still
  // counts as set. It then fails in `parse_count` and gets the message about a number.
  const bool has_total = total.state != EnvSetting::State::absent;
  const bool has_index = index.state != EnvSetting::State::absent;
  if (!has_total && !has_index) return std::optional<ShardPart>();
  if (!has_total || !has_index) {
    const SettingSpec& set = has_total ? kTotalShardsSetting : kShardIndexSetting;
    const SettingSpec& missing = has_total ? kShardIndexSetting : kTotalShardsSetting;
    return SettingError{"error: " + named(set) + " is set without " + named(missing)};
  }
  // The count is settled before the index, since the index is checked against it and its message
  // quotes it. Indexes start at 0: with 3 shards, 2 is the last one accepted.
  const std::optional<std::size_t> count = parse_count(total);
  if (!count || *count == 0) {
    return SettingError{quoted(kTotalShardsSetting, total.value) +
                        ", should be a positive integer."};
  }
  const std::optional<std::size_t> part = parse_count(index);
  if (!part || *part >= *count) {
    return SettingError{quoted(kShardIndexSetting, index.value) + ", should be a number below " +
                        named(kTotalShardsSetting) + " (" + std::to_string(*count) + ")."};
  }
  return std::optional<ShardPart>(ShardPart{*part, *count});
}

// A path the driver names: absent, or usable text.
std::variant<std::optional<std::string>, SettingError> read_path(const Settings& settings,
                                                                 const SettingSpec& spec) {
  EnvSetting setting = settings.read(spec);
  switch (setting.state) {
    case EnvSetting::State::absent:
      return std::optional<std::string>();
    case EnvSetting::State::not_unicode:
      return not_utf8(spec);
    case EnvSetting::State::present:
      break;
  }
  // A variable that is set but empty is refused here, unlike an empty test filter, which
  // `read_test_protocol` treats as no filter.
  if (setting.value.empty()) return SettingError{"error: " + named(spec) + " is empty"};
  return std::optional<std::string>(std::move(setting.value));
}

// Creates `path` when it is missing and leaves its content as it is: an
// empty file, so a driver never finds it half made.
void touch(const std::string& path, const SettingSpec& setting) {
  if (const std::error_code error = touch_file(path)) {
    throw FileError(error, "create", setting.name, path);
  }
}

}  // namespace

std::variant<TestProtocol, SettingError> read_test_protocol(const Settings& settings) {
  TestProtocol protocol;
  auto shard = read_shard(settings);
  if (auto* error = std::get_if<SettingError>(&shard)) return *error;
  protocol.shard = std::get<std::optional<ShardPart>>(shard);
  // Pairs each setting with the field it fills, so the three paths share one loop and the same
  // checks. The pointers lead into the local `protocol`, which is returned only after the loop.
  const std::pair<const SettingSpec&, std::optional<std::string>*> paths[] = {
      {kShardStatusFileSetting, &protocol.shard_status_file},
      {kXmlOutputFileSetting, &protocol.xml_output_file},
      {kPrematureExitFileSetting, &protocol.premature_exit_file},
  };
  for (const auto& [spec, field] : paths) {
    auto path = read_path(settings, spec);
    if (auto* error = std::get_if<SettingError>(&path)) return *error;
    *field = std::get<std::optional<std::string>>(std::move(path));
  }
  EnvSetting filter = settings.read(kTestFilterSetting);
  if (filter.state == EnvSetting::State::not_unicode) return not_utf8(kTestFilterSetting);
  if (filter.is_present() && !filter.value.empty()) protocol.test_filter = std::move(filter.value);
  return protocol;
}

RunOptions with_protocol_selection(RunOptions options, const TestProtocol& protocol) {
  // Both fields are overwritten even when the protocol holds none, so a filter or shard already in
  // `options` does not survive. The command line's own filters and `exact` are kept, and the
  // caller's object is untouched because `options` is a copy.
  options.test_filter = protocol.test_filter;
  options.shard = protocol.shard;
  return options;
}

std::optional<SettingError> refuse_filter_naming_no_case(const RunOptions& options,
                                                         std::span<const CaseDescriptor> registry) {
  if (!options.test_filter) return std::nullopt;
  const std::string& filter = *options.test_filter;
  // Looks at the whole registry and at the driver's filter alone. Ignored cases count as matches,
  // and an empty registry refuses every filter.
  const bool names_a_case = std::ranges::any_of(registry, [&](const CaseDescriptor& descriptor) {
    return name_matches(descriptor.name, filter, options.exact);
  });
  if (names_a_case) return std::nullopt;
  return SettingError{quoted(kTestFilterSetting, filter) + ", which selects no case."};
}

// Without a shard no status file is touched, even when the driver names one. The object holds only
// a reference to the protocol, which therefore has to outlive both calls.
void ProtocolFiles::begin() {
  // Status file: the driver then knows this runner ran only its shard.
  if (protocol_.shard && protocol_.shard_status_file) {
    touch(*protocol_.shard_status_file, kShardStatusFileSetting);
  }
  if (protocol_.premature_exit_file)
    touch(*protocol_.premature_exit_file, kPrematureExitFileSetting);
}

void ProtocolFiles::end_normally() {
  // Uses the same condition as `begin`, so the file is removed only in a run where `begin` was
  // asked to create it.
  if (!protocol_.premature_exit_file) return;
  if (const std::error_code error = remove_file(*protocol_.premature_exit_file)) {
    throw FileError(error, "remove", kPrematureExitFileSetting.name,
                    *protocol_.premature_exit_file);
  }
}

}  // namespace runner
