/*
 * Builds the table of key paths with the type each is stored as, for checks that a path keeps one
 * type. Each entry takes its path from the matching declaration in keys, so a renamed path changes
 * here too. Each entry's type matches its declaration: Integer for an IntKey, String for a
 * StringKey.
 */
#include "platform/settings/settings_keys.h"

namespace lvx::settings {

// Entries hold only the path and the type, not the defaults. The paths point at the string
// literals of the constexpr declarations, so they stay valid for the whole run.
const KeyEntry kAllKeys[] = {
    {keys::ThumbNailWidth.path, KeyType::Integer},
    {keys::ThumbNailHeight.path, KeyType::Integer},
    {keys::ThumbNailJpegQuality.path, KeyType::Integer},
    {keys::LastDir.path, KeyType::String},
    {keys::DeleteToTrash.path, KeyType::String},
    {keys::DelaySeconds.path, KeyType::Integer},
    {keys::Sequence.path, KeyType::Integer},
    {keys::SaveJpegQuality.path, KeyType::Integer},
    {keys::NewSize.path, KeyType::String},
    {keys::AspectFit.path, KeyType::String},
    {keys::LinkTextColor.path, KeyType::String},
    {keys::PageBackgroundColor.path, KeyType::String},
    {keys::TextColor.path, KeyType::String},
    {keys::ActiveLinkColor.path, KeyType::String},
    {keys::VisitedLinkColor.path, KeyType::String},
    {keys::TColorLinkTextColor.path, KeyType::String},
    {keys::TColorPageBackgroundColor.path, KeyType::String},
    {keys::TColorTextColor.path, KeyType::String},
    {keys::TColorActiveLinkColor.path, KeyType::String},
    {keys::TColorVisitedLinkColor.path, KeyType::String},
    {keys::PageBackGroundImage.path, KeyType::String},
    {keys::HtmlFormat.path, KeyType::String},
    {keys::HtmlThumbnailSizeWidth.path, KeyType::Integer},
    {keys::HtmlThumbnailSizeHeight.path, KeyType::Integer},
    {keys::HtmlColumns.path, KeyType::Integer},
    {keys::HtmlRows.path, KeyType::Integer},
    {keys::HtmlOverWrite.path, KeyType::Integer},
    {keys::HtmlCopyImages.path, KeyType::String},
    {keys::HtmlStartBrowser.path, KeyType::String},
    {keys::HtmlMainTainDirectory.path, KeyType::String},
    {keys::HtmlMainTainAspectRatio.path, KeyType::String},
    {keys::HtmlThumbnailPrefix.path, KeyType::String},
    {keys::HtmlSourcePrefix.path, KeyType::String},
    {keys::HtmlPageTitle.path, KeyType::String},
    {keys::HtmlOutputDir.path, KeyType::String},
    {keys::BrowseDir.path, KeyType::String},
    {keys::HtmlTitleHistory.path, KeyType::String},
    {keys::HtmlThumbnailPrefixHistory.path, KeyType::String},
    {keys::HtmlSourcePrefixHistory.path, KeyType::String},
};
// Derived from the array size, because the header declares the array without a bound and users
// need a count. Adding a row needs no second edit; the 39 rows here give 39.
const int kAllKeyCount = static_cast<int>(sizeof kAllKeys / sizeof kAllKeys[0]);

}  // namespace lvx::settings
