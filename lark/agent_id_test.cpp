/*
 * Checks the id rule from both sides, with ids that must pass and ids that must fail, including
 * lengths 64 and 65 around the limit.
 */
#include "lark/agent_id.hpp"

#include <gtest/gtest.h>

#include <string>

namespace lark {
namespace {

TEST(AgentId, AcceptsPlainNamesUpToSixtyFourCharacters) {
  for (const std::string& id :
       std::vector<std::string>{"a", "Z", "0", "testid", "ghost-src", "A-b_c.d", "v1.2.3",
                                "doyle..", std::string(64, 'x')}) {
    EXPECT_TRUE(is_valid_agent_id(id)) << id;
  }
}

TEST(AgentId, RefusesWhatCouldLeaveItsDirectoryOrIsNoName) {
  // The explicit length 3 keeps the NUL inside the last string; without it the string would end
  // after "a", a valid id.
  for (const std::string& id : std::vector<std::string>{
           "", ".", "..", "/", "../etc/passwd", "a/b", "/abs", "a\\b", ".hidden", "-x", "_x", "a b",
           "tab\there", "new\nline", "\xC3\xA9t\xC3\xA9", "a:b", std::string(65, 'x'),
           std::string("a\0b", 3)}) {
    EXPECT_FALSE(is_valid_agent_id(id)) << id;
  }
}

}  // namespace
}  // namespace lark
