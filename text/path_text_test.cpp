/*
 * Checks that non-ASCII text survives conversion to a path and back, whole and by component.
 */
#include "text/path_text.hpp"

#include <gtest/gtest.h>

namespace text {
namespace {

TEST(PathText, NonAsciiTextRoundTripsThroughAPath) {
  // The literal is split because \xBC would also take the hex digits b and e.
  const std::string utf8 =
      "dir/\xC3\xBC"
      "ber/\xE2\x82\xAC.txt";  // dir/über/€.txt
  const std::filesystem::path path = path_from_text(utf8);
  EXPECT_EQ(path_text(path), utf8);
  EXPECT_EQ(path.filename(), std::filesystem::path(u8"\u20AC.txt"));
  EXPECT_EQ(path_text(path.parent_path().filename()),
            "\xC3\xBC"
            "ber");
}

}  // namespace
}  // namespace text
