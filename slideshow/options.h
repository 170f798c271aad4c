#pragma once
// The Options dialog's model: the five settings of the slide show and of
// thumbnail building, their ranges in the dialog, reading them when the
// dialog becomes active and writing them, in a fixed order, on "Ok"; beside
// them, whether Delete moves pictures to the trash.

#include "platform/settings/settings_keys.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace lvx::slideshow {

// The range of a number box with its up-down.
struct UpDownRange {
  int min;
  int max;
  int step;
  constexpr int clamp(int v) const { return v < min ? min : v > max ? max : v; }
};

inline constexpr UpDownRange kDelayRange{1, 100, 1};
inline constexpr UpDownRange kQualityRange{0, 100, 1};
inline constexpr UpDownRange kThumbSizeRange{0, 150, 5};

// The "Sequence" radio items: the item index is the stored value.
inline constexpr int kSequenceItems = 3;  // "Forward" 0, "Random" 1, "Reverse" 2

struct OptionsValues {
  int delay = 3;
  int sequence = 1;  // -1: no item selected
  int quality = 75;
  int width = 100;
  int height = 100;
  bool deleteToTrash = false;  // "General": Delete moves pictures to the trash
  bool operator==(const OptionsValues&) const = default;
};

// Reads the five settings (delay, quality, width, height, sequence) as the
// controls show them: a value outside a box's range as the nearest end of the
// range; a sequence above the last item as the last item, below 0 as none.
OptionsValues loadOptions(const settings::SettingsStore& store);

// The writes of "Ok", in their order: "DelaySeconds", "Sequence",
// "ThumbNailJpegQuality", "ThumbNailWidth", "ThumbNailHeight". The controls
// hold 16-bit signed positions, and these are what is written.
std::vector<std::pair<settings::IntKey, std::int16_t>> optionWrites(const OptionsValues& values);
// Those writes, then "DeleteToTrash" ("T" or "F").
void saveOptions(settings::SettingsStore& store, const OptionsValues& values);

}  // namespace lvx::slideshow
