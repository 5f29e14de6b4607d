/*
 * Checks the Windows environment lookup with values set through the wide API: conversion to UTF-8,
 * a value that outgrows the first buffer, and text that is not valid Unicode.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "runner/os/environment.hpp"
#include "text/utf8.hpp"

namespace runner::detail {
namespace {

TEST(EnvironmentVariable, GivesTheWideValueAsUtf8OrNothing) {
  // Longer than the first buffer tried, and not ASCII.
  const std::wstring long_value = L"caf\u00E9 " + std::wstring(300, L'x');
  ASSERT_TRUE(SetEnvironmentVariableW(L"RUNNER_ENVIRONMENT_TEST", long_value.c_str()));
  // The value has 305 wide characters against a first buffer of 256, so the lookup must grow it
  // and ask again.
  EXPECT_EQ(environment_variable("RUNNER_ENVIRONMENT_TEST"),
            "caf\xC3\xA9 " + std::string(300, 'x'));
  ASSERT_TRUE(SetEnvironmentVariableW(L"RUNNER_ENVIRONMENT_TEST", L""));
  EXPECT_EQ(environment_variable("RUNNER_ENVIRONMENT_TEST"), "");
  // A null value deletes the variable.
  ASSERT_TRUE(SetEnvironmentVariableW(L"RUNNER_ENVIRONMENT_TEST", nullptr));
  EXPECT_EQ(environment_variable("RUNNER_ENVIRONMENT_TEST"), std::nullopt);
}

TEST(EnvironmentVariable, AnUnpairedSurrogateIsNotValidUnicode) {
  // 0xD800 is the first half of a surrogate pair, and 'b' cannot be the second.
  const wchar_t lone_surrogate[] = {L'a', static_cast<wchar_t>(0xD800), L'b', 0};
  ASSERT_TRUE(SetEnvironmentVariableW(L"RUNNER_ENVIRONMENT_TEST", lone_surrogate));
  const std::optional<std::string> value = environment_variable("RUNNER_ENVIRONMENT_TEST");
  // Removed before the assertion, which would leave the test at once.
  SetEnvironmentVariableW(L"RUNNER_ENVIRONMENT_TEST", nullptr);
  ASSERT_TRUE(value.has_value());
  EXPECT_FALSE(text::is_valid_utf8(*value));
}

}  // namespace
}  // namespace runner::detail
