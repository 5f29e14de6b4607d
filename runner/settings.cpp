/*
 * Reads variables through a replaceable source: `Settings` calls a function that answers raw bytes
 * or nothing, and checks on top whether they are UTF-8. The process-wide settings come from one
 * atomic pointer, which scoped replacements swap on construction and put back on destruction, so
 * they must end in the reverse order of their creation.
 */
#include "runner/settings.hpp"

#include <atomic>

#include "runner/os/environment.hpp"
#include "text/utf8.hpp"

namespace runner {
namespace {

// Null means the real environment; otherwise it points into a living `ScopedProcessSettings`,
// which owns the object.
std::atomic<const Settings*> g_replacement{nullptr};

}  // namespace

SettingSource process_environment() {
  return [](std::string_view name) { return detail::environment_variable(name); };
}

Settings fixed_settings(std::map<std::string, std::string, std::less<>> variables) {
  return Settings([variables = std::move(variables)](std::string_view name) {
    const auto found = variables.find(name);
    return found != variables.end() ? std::optional<std::string>(found->second) : std::nullopt;
  });
}

EnvSetting Settings::read(const SettingSpec& setting) const {
  std::optional<std::string> raw = source_(setting.name);
  if (!raw) return {};
  const bool usable = text::is_valid_utf8(*raw);
  // The bytes are handed over in both states, so a caller can still show a value that is not
  // UTF-8.
  return {usable ? EnvSetting::State::present : EnvSetting::State::not_unicode, std::move(*raw)};
}

std::optional<std::string> Settings::text(const SettingSpec& setting) const {
  EnvSetting found = read(setting);
  if (!found.is_present()) return std::nullopt;
  return std::move(found.value);
}

std::optional<std::string> Settings::bytes(const SettingSpec& setting) const {
  return source_(setting.name);
}

Settings one_setting(std::string_view name, std::optional<std::string> value) {
  std::map<std::string, std::string, std::less<>> variables;
  if (value) variables.emplace(name, std::move(*value));
  return fixed_settings(std::move(variables));
}

const Settings& process_settings() {
  static const Settings environment(process_environment());
  const Settings* replacement = g_replacement.load(std::memory_order_acquire);
  return replacement != nullptr ? *replacement : environment;
}

// `settings_` is declared before `previous_`, so it is fully built before the exchange publishes
// its address to other threads.
ScopedProcessSettings::ScopedProcessSettings(Settings settings)
    : settings_(std::move(settings)),
      previous_(g_replacement.exchange(&settings_, std::memory_order_acq_rel)) {}

ScopedProcessSettings::~ScopedProcessSettings() {
  g_replacement.store(previous_, std::memory_order_release);
}

}  // namespace runner
