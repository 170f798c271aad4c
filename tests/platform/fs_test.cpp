#include "platform/fs.h"

#include <gtest/gtest.h>

namespace lvx {
namespace {

TEST(SplitPath, SplitsDirectoryNameAndExtension) {
  struct Case {
    const char* path;
    const char* directory;
    const char* name;
    const char* extension;
  } cases[] = {
      {"/a.jpg", "/", "a", ".jpg"},
      {"/x/README", "/x/", "README", ""},
      {"/x/a.b.png", "/x/", "a.b", ".png"},
      {"/Photos/2001/Beach.GIF", "/Photos/2001/", "Beach", ".GIF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const PathParts p = splitPath(QString::fromUtf8(c.path));
    EXPECT_EQ(p.drive, QString());
    EXPECT_EQ(p.directory, QString::fromUtf8(c.directory));
    EXPECT_EQ(p.name, QString::fromUtf8(c.name));
    EXPECT_EQ(p.extension, QString::fromUtf8(c.extension));
  }
}

TEST(PackedTimestamp, PacksLocalDateAndTime) {
  std::tm t{};
  t.tm_year = 2001 - 1900;
  t.tm_mon = 6;  // July
  t.tm_mday = 14;
  t.tm_hour = 13;
  t.tm_min = 45;
  t.tm_sec = 59;
  EXPECT_EQ(packedDate(t), (2001 - 1980) * 512 + 7 * 32 + 14);
  EXPECT_EQ(packedTime(t), 13 * 2048 + 45 * 32 + 29);
}

}  // namespace
}  // namespace lvx
