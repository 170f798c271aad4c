/*
 * Tests thumbnailPathFor, which maps a picture's absolute path to a JPEG path below the program
 * folder's ThumbNails folder. The picture's folders are mirrored there, and the file name gets
 * "Thmb_" in front and ".jpg" after its full name, extension included. A table of cases checks
 * this with and without a trailing "/" on the program folder. A sandbox test checks that the last
 * argument only creates the folders.
 */
#include "catalog/catalog_table.h"

#include "support/qstring_printer.h"
#include "support/sandbox.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace lvx::catalog {
namespace {

TEST(ThumbnailPath, MirrorsThePicturesFolderBelowThumbNails) {
  struct Case {
    const char* picture;
    const char* thumbnail;  // below the program folder
  } cases[] = {
      {"/a.jpg", "ThumbNails/Thmb_a.jpg.jpg"},
      {"/x/README", "ThumbNails/x/Thmb_README.jpg"},
      {"/x/a.b.png", "ThumbNails/x/Thmb_a.b.png.jpg"},
      {"/Photos/2001/beach.gif", "ThumbNails/Photos/2001/Thmb_beach.gif.jpg"},
      {"/Photos/2001/beach.jpg", "ThumbNails/Photos/2001/Thmb_beach.jpg.jpg"},
      {"/x/A.JPG", "ThumbNails/x/Thmb_A.JPG.jpg"},
      {"/x/.hidden", "ThumbNails/x/Thmb_.hidden.jpg"},
      {"/x//y/a.jpg", "ThumbNails/x/y/Thmb_a.jpg.jpg"},
      {"/Ünïcødé/日本/写真.jpeg", "ThumbNails/Ünïcødé/日本/Thmb_写真.jpeg.jpg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    const QString picture = QString::fromUtf8(c.picture);
    // The expected path is built from "/prog/", so "/x//y/a.jpg" must give
    // "/prog/ThumbNails/x/y/Thmb_a.jpg.jpg", with the doubled slash collapsed.
    const QString expected = QStringLiteral("/prog/") + QString::fromUtf8(c.thumbnail);
    EXPECT_EQ(thumbnailPathFor("/prog/", picture, false), expected);
    // A program folder given without its trailing "/" gives the same path.
    EXPECT_EQ(thumbnailPathFor("/prog", picture, false), expected);
  }
  // Pictures differing only in letter case or extension never share a file.
  EXPECT_NE(thumbnailPathFor("/p/", "/x/a.jpg", false), thumbnailPathFor("/p/", "/x/A.jpg", false));
  EXPECT_NE(thumbnailPathFor("/p/", "/x/a.jpg", false), thumbnailPathFor("/p/", "/x/a.png", false));
}

TEST(ThumbnailPath, CreatesTheFolderOnlyWhenAsked) {
  test::Sandbox box;
  const QString pf = box.mkdir("prog");
  const QString withoutFolders = thumbnailPathFor(pf, "/deep/er/pic.png", false);
  // The sandbox's program folder starts empty, so this shows that a call with false touched
  // nothing on disk.
  EXPECT_FALSE(QFileInfo::exists(pf + "ThumbNails"));

  const QString withFolders = thumbnailPathFor(pf, "/deep/er/pic.png", true);
  // The path returned does not depend on whether the folders were created.
  EXPECT_EQ(withFolders, withoutFolders);
  EXPECT_TRUE(QFileInfo(pf + "ThumbNails/deep/er").isDir());
  EXPECT_FALSE(QFileInfo::exists(withFolders));  // only the folder, never the file
  // An existing folder is fine.
  EXPECT_EQ(thumbnailPathFor(pf, "/deep/er/other.png", true), pf + "ThumbNails/deep/er/Thmb_other.png.jpg");
}

}  // namespace
}  // namespace lvx::catalog
