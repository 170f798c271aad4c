/*
 * Turns the Resize dialog's choice texts into concrete sizes. newSizeFor matches the New Size text
 * against Custom, the percentage entries and the fixed sizes. withinLimit checks that table size
 * against the maximum, and fittedSize then applies the Aspect Fit text to give the size to
 * resample to. A text that matches nothing yields NoMatch or nullopt rather than an error.
 */
#include "viewer/resize_table.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace lvx::viewer {
namespace {

struct Fixed {
  const char* text;
  int width;
  int height;
};

// Each entry's text is both the label that newSizeChoices lists and the key that newSizeFor
// matches exactly.
constexpr std::array kFixedSizes{
    Fixed{"160x120", 160, 120},     Fixed{"320x240", 320, 240},     Fixed{"640x480", 640, 480},
    Fixed{"800x600", 800, 600},     Fixed{"1024x768", 1024, 768},   Fixed{"1280x1024", 1280, 1024},
    Fixed{"1600x1200", 1600, 1200},
};

NewSize sized(int width, int height, bool announce = false) {
  NewSize s;
  s.kind = NewSize::Kind::Size;
  s.width = width;
  s.height = height;
  s.announce = announce;
  return s;
}

// Surrounding spaces are ignored; empty, non-numeric, zero or negative text gives nothing.
std::optional<int> positive(const QString& text) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  if (!ok || value <= 0) return std::nullopt;
  return value;
}

}  // namespace

QStringList newSizeChoices() {
  QStringList l{QStringLiteral("Custom"), QStringLiteral("25 %"),  QStringLiteral("50 %"),
                QStringLiteral("75 %"),   QStringLiteral("150 %"), QStringLiteral("200 %"),
                QStringLiteral("300 %"),  QStringLiteral("400 %")};
  for (const Fixed& f : kFixedSizes) l << QString::fromLatin1(f.text);
  return l;
}

QStringList aspectFitChoices() {
  return {QStringLiteral("Both"), QStringLiteral("Width"), QStringLiteral("Height")};
}

QString tooLargeMessage() {
  return QStringLiteral("The largest size you can select is 2458 x 1699 \n      Please select a size within this region");
}

QString badCustomSizeMessage() {
  return QStringLiteral("Please enter a new width and a new height of at least 1 pixel");
}

NewSize newSizeFor(const QString& choice, QSize area, const QString& customWidth, const QString& customHeight) {
  const int a = area.width();
  const int b = area.height();
  // Custom is tested before the table, and only it reads the two edit texts.
  if (choice == QLatin1String("Custom")) {
    const auto w = positive(customWidth);
    const auto h = positive(customHeight);
    if (!w || !h) {
      NewSize bad;
      bad.kind = NewSize::Kind::BadCustom;
      return bad;
    }
    return sized(*w, *h);
  }
  if (choice == QLatin1String("25 %")) return sized(a / 4, b / 4);
  if (choice == QLatin1String("50 %")) return sized(a / 2, b / 2);
  // The area is divided before it is multiplied, so remainders drop: an area 1003 wide gives 250 *
  // 3 = 750, not 752.
  if (choice == QLatin1String("75 %")) return sized((a / 4) * 3, (b / 4) * 3);
  if (choice == QLatin1String("150 %")) return sized((a / 2) * 3, (b / 2) * 3);
  if (choice == QLatin1String("200 %")) return sized(a * 2, b * 2);
  if (choice == QLatin1String("300 %")) return sized(a * 3, b * 3);
  // Only 400 % sets announce, so only its numbers are shown before the limit is checked.
  if (choice == QLatin1String("400 %")) return sized(a * 4, b * 4, true);
  for (const Fixed& f : kFixedSizes)
    if (choice == QLatin1String(f.text)) return sized(f.width, f.height);
  // A default NewSize has kind NoMatch.
  return {};
}

bool withinLimit(const NewSize& size) {
  return size.width <= kMaxResizeWidth && size.height <= kMaxResizeHeight;
}

std::optional<QSize> fittedSize(const QString& aspectFit, QSize requested, QSize picture) {
  QSize out;
  if (aspectFit == QLatin1String("Both")) {
    out = requested;
  } else if (aspectFit == QLatin1String("Width")) {
    if (picture.width() <= 0) return std::nullopt;
    // Example: Width with 800 requested on a 1000x750 picture gives 800 * 750 / 1000 = 600; the
    // 64-bit product keeps large sides from overflowing int.
    out = QSize(requested.width(),
                std::max(1, static_cast<int>(std::int64_t(requested.width()) * picture.height() / picture.width())));
  } else if (aspectFit == QLatin1String("Height")) {
    if (picture.height() <= 0) return std::nullopt;
    out = QSize(std::max(1, static_cast<int>(std::int64_t(requested.height()) * picture.width() / picture.height())),
                requested.height());
  } else {
    return std::nullopt;
  }
  // Only Both can reach this check with a side below 1, since the other fits force their side in
  // proportion to at least 1.
  if (out.width() < 1 || out.height() < 1) return std::nullopt;
  return out;
}

}  // namespace lvx::viewer
