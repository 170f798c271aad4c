/*
 * Maps the wizard's fields to and from the settings store. Flags are stored as "T" or "F" text.
 * History lists are stored as one newline-separated text, newest first, read and written by
 * readHistory and addToHistory.
 */
#include "gallery/wizard_fields.h"

namespace lvx::gallery {

namespace keys = settings::keys;

namespace {

constexpr char kYes[] = "T";
constexpr char kNo[] = "F";

// This returns true only for exactly "T"; any other text, such as "t" or an empty one, reads as
// false.
bool readFlag(const settings::SettingsStore& s, const settings::StringKey& key) {
  return settings::read(s, key) == QLatin1String(kYes);
}

void writeFlag(settings::SettingsStore& s, const settings::StringKey& key, bool value) {
  settings::write(s, key, QString::fromLatin1(value ? kYes : kNo));
}

}  // namespace

// Values are tried before texts, so a match on an item's value wins over a match on another item's
// text. No match gives -1.
int itemIndex(std::span<const ListItem> items, const QString& stored) {
  for (std::size_t i = 0; i < items.size(); ++i)
    if (stored == QLatin1String(items[i].value)) return static_cast<int>(i);
  for (std::size_t i = 0; i < items.size(); ++i)
    if (stored == QLatin1String(items[i].text)) return static_cast<int>(i);
  return -1;
}

WizardFields WizardFields::read(const settings::SettingsStore& s, const QString& selectedFolder) {
  WizardFields f;
  f.format = settings::read(s, keys::HtmlFormat, QString::fromLatin1(keys::HtmlFormat.altDefault));
  f.thumbnailWidth = settings::read(s, keys::HtmlThumbnailSizeWidth);
  f.thumbnailHeight = settings::read(s, keys::HtmlThumbnailSizeHeight);
  f.maintainAspectRatio = readFlag(s, keys::HtmlMainTainAspectRatio);
  f.pageTitle = settings::read(s, keys::HtmlPageTitle);
  f.columns = settings::read(s, keys::HtmlColumns);
  f.rows = settings::read(s, keys::HtmlRows);
  // Only the output folder takes its default from the caller.
  f.outputDir = settings::read(s, keys::HtmlOutputDir, selectedFolder);
  f.overWrite = settings::read(s, keys::HtmlOverWrite);
  f.copyImages = readFlag(s, keys::HtmlCopyImages);
  f.startBrowser = readFlag(s, keys::HtmlStartBrowser);
  f.maintainDirectory = readFlag(s, keys::HtmlMainTainDirectory);
  f.thumbnailPrefix = settings::read(s, keys::HtmlThumbnailPrefix);
  f.sourcePrefix = settings::read(s, keys::HtmlSourcePrefix);
  return f;
}

void WizardFields::write(settings::SettingsStore& s) const {
  settings::write(s, keys::HtmlFormat, format);
  settings::write(s, keys::HtmlThumbnailSizeWidth, thumbnailWidth);
  settings::write(s, keys::HtmlThumbnailSizeHeight, thumbnailHeight);
  settings::write(s, keys::HtmlColumns, columns);
  settings::write(s, keys::HtmlRows, rows);
  settings::write(s, keys::HtmlOverWrite, overWrite);
  writeFlag(s, keys::HtmlCopyImages, copyImages);
  writeFlag(s, keys::HtmlStartBrowser, startBrowser);
  writeFlag(s, keys::HtmlMainTainDirectory, maintainDirectory);
  writeFlag(s, keys::HtmlMainTainAspectRatio, maintainAspectRatio);
  settings::write(s, keys::HtmlThumbnailPrefix, thumbnailPrefix);
  settings::write(s, keys::HtmlSourcePrefix, sourcePrefix);
  settings::write(s, keys::HtmlPageTitle, pageTitle);
  settings::write(s, keys::HtmlOutputDir, outputDir);
}

QStringList readHistory(const settings::SettingsStore& store, const settings::StringKey& key) {
  // Empty lines are skipped, so an empty stored value gives an empty list.
  return settings::read(store, key).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void addToHistory(settings::SettingsStore& store, const settings::StringKey& key, const QString& text) {
  // A line break cannot be typed into a one-line box; one pasted in would
  // split the entry, so it becomes a space.
  QString entry = text;
  entry.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
  // Whitespace-only text is dropped, but a kept entry is not trimmed, so "b " and "b" are separate
  // entries.
  if (entry.trimmed().isEmpty()) return;
  QStringList list = readHistory(store, key);
  list.removeAll(entry);
  // Example: with ["a", "b"] stored, adding "b" gives ["b", "a"]. The loop below then drops the
  // oldest entries beyond kHistoryLength.
  list.prepend(entry);
  while (list.size() > kHistoryLength) list.removeLast();
  settings::write(store, key, list.join(QLatin1Char('\n')));
}

}  // namespace lvx::gallery
