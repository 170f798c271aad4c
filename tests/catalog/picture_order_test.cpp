// The grid's orders: how two pictures compare under each, and what is kept.

#include "catalog/picture_order.h"

#include "platform/settings/settings_keys.h"
#include "support/qstring_printer.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace lvx {
namespace {

// Each case gives the expected sign of comparing a with b, so a single table covers several
// behaviours. Letter case is ignored. Leading zeros do not change a number's value. A shorter name
// that is a prefix comes first. Digit runs longer than 64 bits still order by value.
TEST(PictureOrder, NumbersInNamesCompareByValue) {
  const struct {
    const char* a;
    const char* b;
    int sign;
  } cases[] = {
      {"IMG_2.jpg", "IMG_10.jpg", -1}, {"IMG_10.jpg", "IMG_9.jpg", 1},  {"img_2.jpg", "IMG_2.JPG", 0},
      {"a007", "a7", 0},               {"a007b", "a7c", -1},            {"a", "a1", -1},
      {"file9z", "file10a", -1},       {"b.jpg", "A.jpg", 1},           {"x99999999999999999999", "x100000000000000000000", -1},
      {"", "", 0},                     {"Z", "a", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    const int got = compareNumeric(QString::fromLatin1(c.a), QString::fromLatin1(c.b));
    // Reduces any result to -1, 0 or 1 (for example -7 gives 0 - 1 = -1), since only the sign is
    // specified.
    EXPECT_EQ((got > 0) - (got < 0), c.sign);
    // Swapping the arguments must flip the sign, or std::sort could get an inconsistent ordering.
    const int back = compareNumeric(QString::fromLatin1(c.b), QString::fromLatin1(c.a));
    EXPECT_EQ((back > 0) - (back < 0), -c.sign);
  }
}

struct Pic {
  const char* name;
  std::int64_t size;
  std::int64_t mtime;
  std::optional<std::int64_t> taken;
};

// Takes the pictures by value, so each sort works on its own copy of the shared list.
QStringList sorted(const PictureOrder& order, std::vector<Pic> pics) {
  std::sort(pics.begin(), pics.end(), [&](const Pic& a, const Pic& b) {
    PictureFacts fa{a.size, a.mtime, a.taken, true}, fb{b.size, b.mtime, b.taken, true};
    return comesBefore(order, QString::fromLatin1(a.name), fa, QString::fromLatin1(b.name), fb);
  });
  QStringList names;
  for (const Pic& p : pics) names << QString::fromLatin1(p.name);
  return names;
}

TEST(PictureOrder, EachKeyAndItsReverseWithTheNameBreakingTies) {
  // IMG_10 and IMG_9 share size 300, and a.png and IMG_10 share last write 1000, so the Size and
  // Modified cases exercise the name tie-break. Under the plain Name key, IMG_10 precedes img_2
  // because it is compared character by character.
  const std::vector<Pic> pics = {
      {"IMG_10.jpg", 300, 1000, 50}, {"img_2.jpg", 100, 3000, std::nullopt},
      {"IMG_9.jpg", 300, 2000, 10},  {"a.png", 200, 1000, 5000},
  };
  const struct {
    SortKey key;
    bool reversed;
    QStringList expected;
  } cases[] = {
      {SortKey::Name, false, {"a.png", "IMG_10.jpg", "img_2.jpg", "IMG_9.jpg"}},
      {SortKey::Name, true, {"IMG_9.jpg", "img_2.jpg", "IMG_10.jpg", "a.png"}},
      {SortKey::NameNumeric, false, {"a.png", "img_2.jpg", "IMG_9.jpg", "IMG_10.jpg"}},
      // No date taken: its last write (3000) stands in.
      {SortKey::DateTaken, false, {"IMG_9.jpg", "IMG_10.jpg", "img_2.jpg", "a.png"}},
      {SortKey::Modified, false, {"a.png", "IMG_10.jpg", "IMG_9.jpg", "img_2.jpg"}},
      {SortKey::Modified, true, {"img_2.jpg", "IMG_9.jpg", "IMG_10.jpg", "a.png"}},
      {SortKey::Size, false, {"img_2.jpg", "a.png", "IMG_10.jpg", "IMG_9.jpg"}},
      {SortKey::Size, true, {"IMG_9.jpg", "IMG_10.jpg", "a.png", "img_2.jpg"}},
  };
  for (const auto& c : cases) {
    // Packs key and direction into one distinct number for the failure trace, so key 4 reversed
    // prints 9.
    SCOPED_TRACE(static_cast<int>(c.key) * 2 + c.reversed);
    EXPECT_EQ(sorted({c.key, c.reversed}, pics), c.expected);
  }
}

TEST(PictureOrder, KeptInTheSettingsStoreWithNameAsTheDefault) {
  settings::SettingsStore store;
  // An empty store yields the default order.
  EXPECT_EQ(PictureOrder::read(store), PictureOrder());
  for (const SortKey key : {SortKey::Name, SortKey::NameNumeric, SortKey::DateTaken, SortKey::Modified, SortKey::Size})
    for (const bool reversed : {false, true}) {
      const PictureOrder order{key, reversed};
      order.write(store);
      EXPECT_EQ(PictureOrder::read(store), order);
    }
  PictureOrder{SortKey::Size, true}.write(store);
  // The order is kept as text, with the reversed flag written as "T".
  EXPECT_EQ(store.readString("SortBy", ""), "Size");
  EXPECT_EQ(store.readString("SortReversed", ""), "T");
  store.writeString("SortBy", "Colour");  // not an order of ours
  EXPECT_EQ(PictureOrder::read(store).key, SortKey::Name);
}

TEST(PictureOrder, TheDateTakenFieldOfARecord) {
  PictureFacts f;
  EXPECT_FALSE(readTakenField(QString(), &f));
  EXPECT_FALSE(readTakenField(QStringLiteral("legacy notes"), &f));
  EXPECT_FALSE(f.takenKnown);
  ASSERT_TRUE(readTakenField(takenField(1700000000), &f));
  EXPECT_TRUE(f.takenKnown);
  EXPECT_EQ(f.taken, 1700000000);
  // A stored field for an unknown date still counts as known. This separates "no date taken" from
  // a record that never held the field.
  ASSERT_TRUE(readTakenField(takenField(std::nullopt), &f));
  EXPECT_TRUE(f.takenKnown);
  EXPECT_EQ(f.taken, std::nullopt);
}

}  // namespace
}  // namespace lvx
