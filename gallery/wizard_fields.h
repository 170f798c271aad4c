#pragma once
// The fields of the "Create Html Pages" wizard as the settings store keeps
// them: read when the wizard is shown, written (in a fixed order) only when it
// closes with "Ok". Also the history lists of its editable boxes.

#include "platform/settings/settings_keys.h"
#include "platform/settings/settings_store.h"

#include <QString>
#include <QStringList>

#include <span>

namespace lvx::gallery {

// One entry of a drop-down list: the value stored, the text shown.
struct ListItem {
  const char* value;
  const char* text;
};

inline constexpr ListItem kFormatItems[] = {{"1", "GIF - Compuserve Gif"}, {"2", "JPG - JPEG"}};
inline constexpr ListItem kLinkPrefixItems[] = {{"0", "None"}, {"1", "Path"}, {"2", "Custom"}};
// The "Overwrite" choices in the order shown, with their stored numbers.
inline constexpr ListItem kOverWriteItems[] = {{"0", "Yes"}, {"1", "No"}, {"3", "Ask"}, {"2", "Rename"}};

// Index of the item whose value, or else whose text, is `stored`; -1 when none.
int itemIndex(std::span<const ListItem> items, const QString& stored);

struct WizardFields {
  QString format;              // "1" GIF, "2" JPEG
  int thumbnailWidth = 100;
  int thumbnailHeight = 100;
  bool maintainAspectRatio = true;
  QString pageTitle;
  int columns = 4;             // table rows of a page
  int rows = 5;                // thumbnails in a table row
  QString outputDir;
  int overWrite = 0;
  bool copyImages = true;
  bool startBrowser = true;
  bool maintainDirectory = true;
  QString thumbnailPrefix;     // a value of kLinkPrefixItems (or the stored text)
  QString sourcePrefix;

  // The stored fields; the output folder defaults to `selectedFolder`.
  static WizardFields read(const settings::SettingsStore& store, const QString& selectedFolder);
  // Writes every field, Format first and OutputDir last.
  void write(settings::SettingsStore& store) const;
};

// A history list: newest first.
QStringList readHistory(const settings::SettingsStore& store, const settings::StringKey& key);
// Puts `text` at the front (once; empty texts are not kept), at most kHistoryLength entries.
void addToHistory(settings::SettingsStore& store, const settings::StringKey& key, const QString& text);
inline constexpr int kHistoryLength = 20;

}  // namespace lvx::gallery
