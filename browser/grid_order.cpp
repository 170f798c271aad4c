/*
 * Each change copies the shown folder's current order, alters one field and hands it to apply,
 * which stores it before the shown folder takes it; restore only reads the store.
 */
#include "browser/grid_order.h"

namespace lvx {

GridOrder::GridOrder(ShownFolder& shown, settings::SettingsStore& settings) : shown_(shown), settings_(settings) {}

void GridOrder::restore() { shown_.setOrder(PictureOrder::read(settings_)); }

void GridOrder::apply(const PictureOrder& order) {
  order.write(settings_);
  shown_.setOrder(order);
}

void GridOrder::sortBy(SortKey key) {
  PictureOrder order = shown_.order();
  order.key = key;
  apply(order);
}

void GridOrder::setReversed(bool reversed) {
  PictureOrder order = shown_.order();
  order.reversed = reversed;
  apply(order);
}

}  // namespace lvx
