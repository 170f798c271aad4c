// The golden-file comparison names the first differing offset.

#include "support/golden.h"

#include <gtest/gtest.h>

namespace lvx::test {
namespace {

// "<HTML>\r\n<BODY>" is 14 bytes and "<HTML>\n<BODY>" is 13. The first six bytes match, so the
// strings first differ at offset 6, where '\r' meets '\n'. Line breaks are shown as \r and \n so
// the report stays on one line.
TEST(Golden, FirstDifferenceNamesTheOffsetAndShowsLineBreaks) {
  EXPECT_TRUE(firstDifference("abc\r\n", "abc\r\n").isEmpty());
  const QString d = firstDifference("<HTML>\r\n<BODY>", "<HTML>\n<BODY>");
  EXPECT_TRUE(d.startsWith("first difference at offset 6 (actual 14 bytes, expected 13)")) << d.toStdString();
  EXPECT_TRUE(d.contains("<HTML>\\r\\n<BODY>")) << d.toStdString();
  // When one text is a prefix of the other, the difference is at the shorter text's length, here
  // 3.
  EXPECT_TRUE(firstDifference("abc", "abcd").startsWith("first difference at offset 3"));
}

}  // namespace
}  // namespace lvx::test
