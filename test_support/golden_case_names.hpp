#pragma once
/// The names of the golden_live suite's fifteen cases, in byte order, as the
/// tests know them: the suite's own tests check its registry against them, and
/// the runner's selection tests use them as a real registry to select from.

#include <array>
#include <span>
#include <string_view>

namespace test_support {

inline constexpr std::array<std::string_view, 15> kGoldenCaseNames = {
    "fork_invalid_src_id_rejected",
    "fork_no_context_exits_1",
    "golden_clear_psyche_none",
    "golden_context_save",
    "golden_list_empty",
    "golden_list_psyches_empty",
    "golden_psyche_download_exists",
    "golden_psyche_download_none",
    "golden_pulse_wait_too_short",
    "golden_unknown_cmd",
    "pick_spec_all_online_agents_emits_all_live",
    "pick_spec_one_offline_agent_emits_auto",
    "pick_spec_resolve_invalid_id_returns_error",
    "pick_spec_three_offline_agents_emits_pick_sorted_by_recency",
    "pick_spec_zero_agents_emits_prompt_new",
};

/// The ten cases that run a command of the tool, all before the pick-spec ones.
inline constexpr std::span<const std::string_view> kGoldenCommandCaseNames =
    std::span(kGoldenCaseNames).first<10>();

}  // namespace test_support
