#pragma once
// The Resize dialog's arithmetic: the "New Size" table, the size limit and the
// "Aspect Fit" choices.

#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

namespace lvx::viewer {

inline constexpr int kMaxResizeWidth = 2458;
inline constexpr int kMaxResizeHeight = 1699;

// The "New Size" entries, in the order the list shows them.
QStringList newSizeChoices();
// The "Aspect Fit" entries.
QStringList aspectFitChoices();

// "The largest size you can select is 2458 x 1699 " and its second line.
QString tooLargeMessage();
// Shown when "Custom" has no usable width or height.
QString badCustomSizeMessage();

struct NewSize {
  enum class Kind {
    Size,         // width x height below
    NoMatch,      // the text names no entry: the picture stays as it is
    BadCustom,    // "Custom" with an empty, non-numeric or non-positive side
  };
  Kind kind = Kind::NoMatch;
  int width = 0;
  int height = 0;
  // "400 %" shows its numbers before the limit is checked.
  bool announce = false;
};

// The new width and height for a "New Size" text (matched exactly, letter case
// included). `imageArea` is the image area's size on the screen (A x B): the
// percentages scale the area, not the picture. `customWidth` and
// `customHeight` are the texts of the two edits.
NewSize newSizeFor(const QString& choice, QSize imageArea, const QString& customWidth,
                   const QString& customHeight);

// The limit tests the two numbers of the table, whichever fit follows.
bool withinLimit(const NewSize& size);

// The size the picture is resampled to for an "Aspect Fit" text: "Both" takes
// both numbers, "Width" the width (height in proportion, remainder dropped),
// "Height" the height; the side in proportion is at least 1. Nothing for any
// other text, or when a requested side is 0.
std::optional<QSize> fittedSize(const QString& aspectFit, QSize requested, QSize picture);

}  // namespace lvx::viewer
