#pragma once
// View ▸ Sort by: the order the grid shows the folder in, chosen by the user,
// kept in the settings store and applied to what is shown without loading
// the folder again.

#include "catalog/picture_order.h"
#include "catalog/shown_folder.h"
#include "platform/settings/settings_store.h"

namespace lvx {

class GridOrder {
 public:
  GridOrder(ShownFolder& shown, settings::SettingsStore& settings);

  // The stored order, before the first folder is shown.
  void restore();
  // Sorts by `key` (the direction stays) and stores the choice.
  void sortBy(SortKey key);
  // Turns the order round, or back, and stores the choice.
  void setReversed(bool reversed);
  const PictureOrder& order() const { return shown_.order(); }

 private:
  void apply(const PictureOrder& order);

  ShownFolder& shown_;
  settings::SettingsStore& settings_;
};

}  // namespace lvx
