// Where Print puts the picture.

#include "viewer/print_layout.h"

#include <gtest/gtest.h>

namespace lvx::viewer {
namespace {

TEST(PrintLayout, KeepsTheScreenSizeInWholePrinterDots) {
  EXPECT_EQ(printRect({300, 200}, {96, 96}, {600, 600}), QRect(0, 0, 1875, 1250));
  // Each side is pixels x printer dpi / screen dpi, cut down: 301 x 600 / 96 = 1881.25 gives 1881,
  // 201 x 300 / 96 = 628.125 gives 628.
  EXPECT_EQ(printRect({301, 201}, {96, 96}, {600, 300}), QRect(0, 0, 1881, 628));  // truncated
  EXPECT_EQ(printRect({300, 200}, {120, 96}, {600, 600}), QRect(0, 0, 1500, 1250));
  EXPECT_EQ(printRect({300, 200}, {0, 96}, {600, 600}), QRect());
}

}  // namespace
}  // namespace lvx::viewer
