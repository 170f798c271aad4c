/*
 * Loads the slide-show options clamped to their dialog ranges and saves them back: optionWrites
 * fixes the order and 16-bit form of the numeric writes, and saveOptions performs those writes,
 * then the trash flag.
 */
#include "slideshow/options.h"

#include <algorithm>

namespace lvx::slideshow {

namespace keys = settings::keys;

OptionsValues loadOptions(const settings::SettingsStore& store) {
  OptionsValues v;
  v.delay = kDelayRange.clamp(settings::read(store, keys::DelaySeconds));
  v.quality = kQualityRange.clamp(settings::read(store, keys::ThumbNailJpegQuality));
  v.width = kThumbSizeRange.clamp(settings::read(store, keys::ThumbNailWidth));
  v.height = kThumbSizeRange.clamp(settings::read(store, keys::ThumbNailHeight));
  // Range -1..2: a stored 5 loads as 2 ("Reverse"), and -3 as -1 (no item).
  v.sequence = std::clamp(settings::read(store, keys::Sequence), -1, kSequenceItems - 1);
  // Any stored text other than "T", including an empty one, loads as false.
  v.deleteToTrash = settings::read(store, keys::DeleteToTrash) == QLatin1String("T");
  return v;
}

std::vector<std::pair<settings::IntKey, std::int16_t>> optionWrites(const OptionsValues& values) {
  auto position = [](int v) { return static_cast<std::int16_t>(v); };
  return {{keys::DelaySeconds, position(values.delay)},
          {keys::Sequence, position(values.sequence)},
          {keys::ThumbNailJpegQuality, position(values.quality)},
          {keys::ThumbNailWidth, position(values.width)},
          {keys::ThumbNailHeight, position(values.height)}};
}

void saveOptions(settings::SettingsStore& store, const OptionsValues& values) {
  // Follows the vector's order, so "DeleteToTrash" is always the last write.
  for (const auto& [key, value] : optionWrites(values)) settings::write(store, key, value);
  settings::write(store, keys::DeleteToTrash, QLatin1String(values.deleteToTrash ? "T" : "F"));
}

}  // namespace lvx::slideshow
