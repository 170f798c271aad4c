// The wizard's fields in the settings store, and its history lists.

#include "gallery/wizard_fields.h"

#include "support/qstring_printer.h"

#include <gtest/gtest.h>

namespace lvx::gallery {
namespace {

namespace keys = settings::keys;

// With nothing stored yet, read gives every field its default, and the output folder falls back to
// the folder passed in, here /pictures/Trip/.
TEST(WizardFields, DefaultsBeforeAnyGallery) {
  settings::SettingsStore store;
  const WizardFields f = WizardFields::read(store, QStringLiteral("/pictures/Trip/"));
  EXPECT_EQ(f.format, "2");  // JPEG in the wizard, while a run without the key makes GIF
  EXPECT_EQ(f.thumbnailWidth, 100);
  EXPECT_EQ(f.thumbnailHeight, 100);
  EXPECT_TRUE(f.maintainAspectRatio);
  EXPECT_EQ(f.pageTitle, QString());
  EXPECT_EQ(f.columns, 4);
  EXPECT_EQ(f.rows, 5);
  EXPECT_EQ(f.outputDir, "/pictures/Trip/");
  EXPECT_EQ(f.overWrite, 0);
  EXPECT_TRUE(f.copyImages && f.startBrowser && f.maintainDirectory);
  // Both link-prefix fields default to whatever value stands first in kLinkPrefixItems, so they
  // are checked by position rather than by string.
  EXPECT_EQ(itemIndex(kLinkPrefixItems, f.thumbnailPrefix), 0);
  EXPECT_EQ(itemIndex(kLinkPrefixItems, f.sourcePrefix), 0);
}

// The fallback folder given to the second read differs from the stored one, which shows that a
// stored output folder wins over the fallback.
TEST(WizardFields, WrittenFieldsAreReadBackAndFlagsStoredAsTOrF) {
  settings::SettingsStore store;
  WizardFields f = WizardFields::read(store, QStringLiteral("/a/"));
  f.format = "1";
  f.thumbnailWidth = 0;
  f.thumbnailHeight = 77;
  f.maintainAspectRatio = false;
  f.pageTitle = "My <Trip>";
  f.columns = 3;
  f.rows = 6;
  f.outputDir = "/gone/since/";
  f.overWrite = 3;
  f.copyImages = false;
  f.thumbnailPrefix = "2";
  f.write(store);
  // Flags are stored as the letters T and F. startBrowser was never changed, so it keeps its
  // default and stores T.
  EXPECT_EQ(settings::read(store, keys::HtmlMainTainAspectRatio), "F");
  EXPECT_EQ(settings::read(store, keys::HtmlCopyImages), "F");
  EXPECT_EQ(settings::read(store, keys::HtmlStartBrowser), "T");
  EXPECT_EQ(settings::read(store, keys::HtmlOutputDir), "/gone/since/");
  const WizardFields back = WizardFields::read(store, QStringLiteral("/elsewhere/"));
  EXPECT_EQ(back.format, "1");
  EXPECT_EQ(back.thumbnailWidth, 0);
  EXPECT_EQ(back.thumbnailHeight, 77);
  EXPECT_FALSE(back.maintainAspectRatio);
  EXPECT_EQ(back.pageTitle, "My <Trip>");
  EXPECT_EQ(back.columns, 3);
  EXPECT_EQ(back.rows, 6);
  EXPECT_EQ(back.outputDir, "/gone/since/");  // shown and used unchanged
  EXPECT_EQ(back.overWrite, 3);
  EXPECT_FALSE(back.copyImages);
  EXPECT_EQ(back.thumbnailPrefix, "2");
  // sourcePrefix was left at its default, which reads back as "None". Together with the first
  // test, this puts "None" at index 0 of kLinkPrefixItems.
  EXPECT_EQ(back.sourcePrefix, "None");
}

// itemIndex looks for the string among the stored values and then among the shown texts, and gives
// -1 when neither has it. The stored values need not follow the list order: in kOverWriteItems, 3
// sits at index 2 and 2 at index 3.
TEST(WizardFields, ListItemsAreFoundByValueThenByText) {
  EXPECT_EQ(itemIndex(kFormatItems, "1"), 0);
  EXPECT_EQ(itemIndex(kFormatItems, "2"), 1);
  EXPECT_EQ(itemIndex(kFormatItems, "JPG - JPEG"), 1);
  EXPECT_EQ(itemIndex(kFormatItems, "3"), -1);
  EXPECT_EQ(itemIndex(kOverWriteItems, "3"), 2);  // "Ask" stands third and stores 3
  EXPECT_EQ(itemIndex(kOverWriteItems, "2"), 3);
}

// Summer, Winter, Summer gives [Summer, Winter]: the repeat moves to the front instead of being
// added twice, and the blank-only entry is dropped.
TEST(WizardHistory, NewestFirstOnceEachAndBounded) {
  settings::SettingsStore store;
  EXPECT_TRUE(readHistory(store, keys::HtmlTitleHistory).isEmpty());
  addToHistory(store, keys::HtmlTitleHistory, "Summer");
  addToHistory(store, keys::HtmlTitleHistory, "Winter");
  addToHistory(store, keys::HtmlTitleHistory, "Summer");
  addToHistory(store, keys::HtmlTitleHistory, "  ");
  EXPECT_EQ(readHistory(store, keys::HtmlTitleHistory), QStringList({"Summer", "Winter"}));
  // After 30 more entries the list holds kHistoryLength entries with t29 first, so the oldest ones
  // fall off the end.
  for (int i = 0; i < 30; ++i) addToHistory(store, keys::HtmlTitleHistory, QStringLiteral("t%1").arg(i));
  const QStringList list = readHistory(store, keys::HtmlTitleHistory);
  EXPECT_EQ(list.size(), kHistoryLength);
  EXPECT_EQ(list.first(), "t29");
  // The page title itself is a key of its own.
  EXPECT_EQ(settings::read(store, keys::HtmlPageTitle), QString());
  // A line break inside an entry is stored as a space, so "a\nb" comes back as "a b".
  addToHistory(store, keys::HtmlThumbnailPrefixHistory, "a\nb");
  EXPECT_EQ(readHistory(store, keys::HtmlThumbnailPrefixHistory), QStringList({"a b"}));
}

}  // namespace
}  // namespace lvx::gallery
