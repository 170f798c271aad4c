#pragma once
// The orders the grid can show a folder in (View ▸ Sort by) and how two
// pictures compare under each. Every order is total: equal keys fall back to
// the name ignoring case, then to the exact name, so a sort never depends on
// the order it started from.

#include "platform/fs.h"
#include "platform/settings/settings_store.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

namespace lvx {

enum class SortKey {
  Name,         // ignoring case: the folder listing's own order
  NameNumeric,  // digit runs by their value: "IMG_2" before "IMG_10"
  DateTaken,    // EXIF date taken, else the last write
  Modified,     // the last write
  Size,         // bytes
};

struct PictureOrder {
  SortKey key = SortKey::Name;
  bool reversed = false;
  bool operator==(const PictureOrder&) const = default;
  // The order stored in the settings ("SortBy", "SortReversed").
  static PictureOrder read(const settings::SettingsStore& store);
  void write(settings::SettingsStore& store) const;
};

// What the orders compare besides the name: the folder listing's size and
// last write, and the date taken the catalog keeps. Never read from the
// picture itself while sorting.
struct PictureFacts {
  std::int64_t size = 0;
  std::int64_t mtime = 0;  // seconds since the epoch
  std::optional<std::int64_t> taken;  // EXIF date taken, seconds since the epoch
  bool takenKnown = false;  // false: not looked for yet (a record of an older version)
  static PictureFacts of(const ListedFile& listed);
};

// Compares names with digit runs by value, other characters ignoring case;
// negative, zero or positive.
int compareNumeric(QStringView a, QStringView b);

// True when picture `a` (its file name and facts) comes before picture `b`.
bool comesBefore(const PictureOrder& order, QStringView nameA, const PictureFacts& a, QStringView nameB,
                 const PictureFacts& b);

// The date taken as the catalog record keeps it, in its "Spare" field:
// "Taken:" followed by the seconds since the epoch, or by nothing when the
// picture has no date taken.
QString takenField(std::optional<std::int64_t> taken);
// Fills `facts` from such a field; false (facts unchanged) when the field
// holds no date-taken record.
bool readTakenField(const QString& spare, PictureFacts* facts);

}  // namespace lvx
