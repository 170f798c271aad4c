#pragma once
// Every key the program reads or writes, declared once: path, type, default.
// Where two readers pass different defaults, the second is `altDefault`.
// Read and write keys only through these declarations.

#include "platform/settings/settings_store.h"

#include <QString>
#include <cstdint>

namespace lvx::settings {

struct IntKey {
  const char* path;
  std::int32_t def;
};

struct StringKey {
  const char* path;
  const char* def;
  const char* altDefault = nullptr;  // the other reader's default, if any
};

namespace keys {
// Thumbnails and the grid.
inline constexpr IntKey ThumbNailWidth{"ThumbNailWidth", 100};
inline constexpr IntKey ThumbNailHeight{"ThumbNailHeight", 100};
inline constexpr IntKey ThumbNailJpegQuality{"ThumbNailJpegQuality", 75};
inline constexpr StringKey LastDir{"LastDir", "BLANK"};
// Deleting a picture: "T" moves it to the desktop's trash, "F" removes it
// from the disk (Options dialog).
inline constexpr StringKey DeleteToTrash{"DeleteToTrash", "F"};
// The grid's order (View ▸ Sort by): "Name", "NameNumeric", "DateTaken",
// "Modified" or "Size"; "SortReversed" "T" turns it round.
inline constexpr StringKey SortBy{"SortBy", "Name"};
inline constexpr StringKey SortReversed{"SortReversed", "F"};
// Slide show.
inline constexpr IntKey DelaySeconds{"DelaySeconds", 3};
inline constexpr IntKey Sequence{"Sequence", 1};
// Viewer.
inline constexpr IntKey SaveJpegQuality{"SaveJpegQuality", 80};
inline constexpr StringKey NewSize{"NewSize", ""};
inline constexpr StringKey AspectFit{"AspectFit", ""};
// Gallery page colours (HTML colour texts).
inline constexpr StringKey LinkTextColor{"LinkTextColor", "blue"};
inline constexpr StringKey PageBackgroundColor{"PageBackgroundColor", "white"};
inline constexpr StringKey TextColor{"TextColor", "black"};
inline constexpr StringKey ActiveLinkColor{"ActiveLinkColor", "green"};
inline constexpr StringKey VisitedLinkColor{"VisitedLinkColor", "red"};
// Colour numbers of the page-colours dialog; the wizard's preview reads the
// same keys with colour-constant names as defaults (altDefault).
inline constexpr StringKey TColorLinkTextColor{"TColorLinkTextColor", "16711680", "clBlue"};
inline constexpr StringKey TColorPageBackgroundColor{"TColorPageBackgroundColor", "16777215", "clWhite"};
inline constexpr StringKey TColorTextColor{"TColorTextColor", "0", "clBlack"};
inline constexpr StringKey TColorActiveLinkColor{"TColorActiveLinkColor", "32768", "clGreen"};
inline constexpr StringKey TColorVisitedLinkColor{"TColorVisitedLinkColor", "255", "clRed"};
inline constexpr StringKey PageBackGroundImage{"PageBackGroundImage", "NONE"};
// Gallery wizard. Format: "1" for the gallery run, "2" for the wizard.
inline constexpr StringKey HtmlFormat{"HtmlWizard/PageSettings/Format", "1", "2"};
inline constexpr IntKey HtmlThumbnailSizeWidth{"HtmlWizard/PageSettings/ThumbnailSizeWidth", 100};
inline constexpr IntKey HtmlThumbnailSizeHeight{"HtmlWizard/PageSettings/ThumbnailSizeHeight", 100};
inline constexpr IntKey HtmlColumns{"HtmlWizard/PageSettings/Columns", 4};
inline constexpr IntKey HtmlRows{"HtmlWizard/PageSettings/Rows", 5};
inline constexpr IntKey HtmlOverWrite{"HtmlWizard/PageSettings/OverWrite", 0};
inline constexpr StringKey HtmlCopyImages{"HtmlWizard/PageSettings/CopyImages", "T"};
inline constexpr StringKey HtmlStartBrowser{"HtmlWizard/PageSettings/StartBrowser", "T"};
inline constexpr StringKey HtmlMainTainDirectory{"HtmlWizard/PageSettings/MainTainDirectory", "T"};
inline constexpr StringKey HtmlMainTainAspectRatio{"HtmlWizard/PageSettings/MainTainAspectRatio", "T"};
inline constexpr StringKey HtmlThumbnailPrefix{"HtmlWizard/PageSettings/ThumbnailPrefix", "None"};
inline constexpr StringKey HtmlSourcePrefix{"HtmlWizard/PageSettings/SourcePrefix", "None"};
inline constexpr StringKey HtmlPageTitle{"HtmlWizard/PageSettings/PageTitle", ""};
// Output folder: the selected folder is the first default (passed by the
// reader); "NONE" is the gallery run's later read.
inline constexpr StringKey HtmlOutputDir{"HtmlWizard/PageSettings/OutputDir", "NONE"};
inline constexpr StringKey BrowseDir{"BrowseDir", ""};
// History lists of the wizard's editable boxes (title, the two custom link
// prefixes): the entries separated by line breaks, newest first.
inline constexpr StringKey HtmlTitleHistory{"HtmlWizard/PageSettings/title", ""};
inline constexpr StringKey HtmlThumbnailPrefixHistory{"HtmlWizard/Title", ""};
inline constexpr StringKey HtmlSourcePrefixHistory{"HtmlWizard/Size", ""};
}  // namespace keys

// The whole table, for checks that every key keeps one type.
enum class KeyType { Integer, String };
struct KeyEntry {
  const char* path;
  KeyType type;
};
extern const KeyEntry kAllKeys[];
extern const int kAllKeyCount;

// Typed access through the declarations.
inline std::int32_t read(const SettingsStore& s, const IntKey& k) { return s.readInteger(k.path, k.def); }
inline std::int32_t read(const SettingsStore& s, const IntKey& k, std::int32_t def) {
  return s.readInteger(k.path, def);
}
inline QString read(const SettingsStore& s, const StringKey& k) {
  return s.readString(k.path, QString::fromUtf8(k.def));
}
inline QString read(const SettingsStore& s, const StringKey& k, const QString& def) {
  return s.readString(k.path, def);
}
inline void write(SettingsStore& s, const IntKey& k, std::int32_t v) { s.writeInteger(k.path, v); }
inline void write(SettingsStore& s, const StringKey& k, const QString& v) { s.writeString(k.path, v); }

}  // namespace lvx::settings
