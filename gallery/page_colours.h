#pragma once
// The page colours and the background picture of a gallery, as the page
// colours dialog chooses and stores them: each choice is written at once.
// A colour is kept twice: as HTML text ("#RRGGBB", upper-case) for the pages,
// and as colour text ("clBlue", or "$00BBGGRR") for the dialog itself.

#include "gallery/dialogs.h"
#include "platform/settings/settings_keys.h"
#include "platform/settings/settings_store.h"

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

namespace lvx::gallery {

enum class PageColour { PageBackground, Text, Link, ActiveLink, VisitedLink };

struct PageColourInfo {
  PageColour which;
  const char* label;                 // the dialog's label text
  const settings::StringKey& html;   // what the pages use
  const settings::StringKey& text;   // the "TColor" key
  QRgb initial;                      // the colour before any choice
};

// The five colours in the dialog's order.
const std::vector<PageColourInfo>& pageColours();
const PageColourInfo& pageColourInfo(PageColour which);

// "#" + red, green, blue as two upper-case hexadecimal digits each.
QString htmlColorText(const QColor& colour);
// The name of one of the sixteen standard colours ("clBlack" ... "clWhite"),
// otherwise "$00" + blue, green, red in upper-case hexadecimal.
QString colorConstantText(const QColor& colour);
// The colour a colour text stands for: a standard name, "$" + hexadecimal or
// a decimal number (both as 0x00BBGGRR); nothing for any other text.
std::optional<QColor> colorFromText(const QString& text);

// The background picture's open dialog: descriptions and patterns in order.
struct PictureFilter {
  const char* description;
  const char* patterns;  // "*.tif;*.tiff"
};
const std::vector<PictureFilter>& backgroundFilters();
// The same as a file dialog's filter text ("All graphics (*.tif *.tiff ...);;...").
QString backgroundFilterText();

class PageColours {
 public:
  explicit PageColours(settings::SettingsStore& settings);

  // The colour stored for `which` (its initial colour when none is).
  QColor colour(PageColour which) const;
  // Asks the colour dialog, starting on the stored colour; a confirmed
  // colour is written at once (HTML and colour text) and returned.
  std::optional<QColor> choose(PageColour which, IColorDialog& dialog);

  // "NONE" or the background picture's full path.
  QString background() const;
  bool hasBackground() const;
  // Asks the open dialog (in the present background's folder when one is
  // set); a chosen file's path is written at once and returned.
  std::optional<QString> chooseBackground(IPictureFileDialog& dialog);
  // No background from now on ("NONE").
  void clearBackground();

 private:
  settings::SettingsStore& settings_;
};

}  // namespace lvx::gallery
