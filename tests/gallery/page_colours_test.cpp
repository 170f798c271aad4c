// Page colours and the background picture: colour texts and each choice
// written at once.

#include "gallery/page_colours.h"

#include "support/gallery_fakes.h"
#include "support/qstring_printer.h"

#include <gtest/gtest.h>

namespace lvx::gallery {
namespace {

namespace keys = settings::keys;

// Records every starting folder and the last filter, and returns the preset answer, where an empty
// optional means the user cancelled.
class ScriptedFileDialog : public IPictureFileDialog {
 public:
  std::optional<QString> open(const QString& folder, const QString& filter) override {
    folders << folder;
    lastFilter = filter;
    return answer;
  }
  std::optional<QString> answer;
  QStringList folders;
  QString lastFilter;
};

// HTML text is #RRGGBB in upper case. The constant uses a cl name when one exists and $00BBGGRR
// otherwise, so (0x12,0xAB,0xEF) gives $00EFAB12. Each constant must parse back to the same
// colour.
TEST(ColourTexts, HtmlAndColourConstantForms) {
  struct Row {
    QColor colour;
    const char* html;
    const char* constant;
  };
  const Row table[] = {
      {QColor(0, 0, 255), "#0000FF", "clBlue"},       {QColor(255, 255, 255), "#FFFFFF", "clWhite"},
      {QColor(0, 0, 0), "#000000", "clBlack"},        {QColor(128, 0, 0), "#800000", "clMaroon"},
      {QColor(0, 128, 128), "#008080", "clTeal"},     {QColor(192, 192, 192), "#C0C0C0", "clSilver"},
      {QColor(255, 0, 255), "#FF00FF", "clFuchsia"},  {QColor(0x12, 0xAB, 0xEF), "#12ABEF", "$00EFAB12"},
      {QColor(1, 2, 3), "#010203", "$00030201"},
  };
  for (const Row& r : table) {
    SCOPED_TRACE(r.html);
    EXPECT_EQ(htmlColorText(r.colour), r.html);
    EXPECT_EQ(colorConstantText(r.colour), r.constant);
    EXPECT_EQ(colorFromText(QString::fromLatin1(r.constant)), r.colour);
  }
  // The store's defaults are colour numbers in decimal (0x00BBGGRR).
  EXPECT_EQ(colorFromText("16711680"), QColor(0, 0, 255));
  // In BBGGRR order, 255 is 0x0000FF, which is red, and 32768 is 0x008000, which is green 128.
  EXPECT_EQ(colorFromText("255"), QColor(255, 0, 0));
  EXPECT_EQ(colorFromText("32768"), QColor(0, 128, 0));
  // Colour names are matched regardless of case.
  EXPECT_EQ(colorFromText("clgreen"), QColor(0, 128, 0));
  // BB=FF, GG=80 and RR=00 give the colour (0, 128, 255).
  EXPECT_EQ(colorFromText("$00FF8000"), QColor(0, 128, 255));
  // Text that is neither a name, a constant nor a number yields no colour.
  EXPECT_FALSE(colorFromText("teal-ish").has_value());
  EXPECT_FALSE(colorFromText("-16777201").has_value());  // a system colour number
}

// Without any choice, the initial colours are reported but nothing is written to the store. The
// label order matches the dialog's labels.
TEST(PageColours, BeforeAnyChoiceTheInitialColoursApply) {
  settings::SettingsStore store;
  PageColours colours(store);
  EXPECT_EQ(colours.colour(PageColour::PageBackground), QColor(Qt::white));
  EXPECT_EQ(colours.colour(PageColour::Text), QColor(Qt::black));
  EXPECT_EQ(colours.colour(PageColour::Link), QColor(0, 0, 255));
  EXPECT_EQ(colours.colour(PageColour::ActiveLink), QColor(0, 128, 0));
  EXPECT_EQ(colours.colour(PageColour::VisitedLink), QColor(255, 0, 0));
  EXPECT_FALSE(store.exists(keys::LinkTextColor.path));
  QStringList labels;
  for (const PageColourInfo& info : pageColours()) labels << info.label;
  EXPECT_EQ(labels, QStringList({"Page Background Color", "Text Color", "Link Color", "Active Link Color",
                                 "Visited Link Color"}));
}

// choose() returns the confirmed colour and writes both text forms at once.
TEST(PageColours, AConfirmedColourIsStoredAtOnceACancelledOneChangesNothing) {
  settings::SettingsStore store;
  PageColours colours(store);
  test::ScriptedColorDialog dialog;
  dialog.answer = QColor(0, 0, 255);
  EXPECT_EQ(colours.choose(PageColour::Link, dialog), QColor(0, 0, 255));
  EXPECT_EQ(settings::read(store, keys::LinkTextColor), "#0000FF");
  EXPECT_EQ(settings::read(store, keys::TColorLinkTextColor), "clBlue");

  dialog.answer = QColor(0x12, 0x34, 0x56);
  colours.choose(PageColour::VisitedLink, dialog);
  EXPECT_EQ(settings::read(store, keys::VisitedLinkColor), "#123456");
  EXPECT_EQ(settings::read(store, keys::TColorVisitedLinkColor), "$00563412");
  // The dialog starts on the stored colour the next time.
  dialog.answer.reset();
  EXPECT_FALSE(colours.choose(PageColour::VisitedLink, dialog).has_value());
  EXPECT_EQ(dialog.starts.back(), QColor(0x12, 0x34, 0x56));
  EXPECT_EQ(settings::read(store, keys::VisitedLinkColor), "#123456");
  // A colour never chosen starts on its initial colour.
  colours.choose(PageColour::ActiveLink, dialog);
  EXPECT_EQ(dialog.starts.back(), QColor(0, 128, 0));
  // The cancelled choice of a new colour still leaves its key unwritten.
  EXPECT_FALSE(store.exists(keys::ActiveLinkColor.path));
}

// With nothing stored, the picture dialog starts in an empty folder string and the background
// reads "NONE". Later calls start in the folder of the previous choice, shown with its trailing
// slash.
TEST(PageColours, BackgroundIsChosenFromItsFolderAndClearedToNone) {
  settings::SettingsStore store;
  PageColours colours(store);
  ScriptedFileDialog dialog;
  EXPECT_FALSE(colours.chooseBackground(dialog).has_value());
  EXPECT_EQ(dialog.folders.last(), QString());
  EXPECT_EQ(colours.background(), "NONE");

  dialog.answer = QStringLiteral("/home/me/textures/paper.jpg");
  EXPECT_EQ(colours.chooseBackground(dialog), dialog.answer);
  EXPECT_EQ(settings::read(store, keys::PageBackGroundImage), "/home/me/textures/paper.jpg");
  colours.chooseBackground(dialog);
  EXPECT_EQ(dialog.folders.last(), "/home/me/textures/");
  EXPECT_TRUE(dialog.lastFilter.startsWith("All graphics (*.tif *.tiff *.gif *.jpg"));
  EXPECT_TRUE(dialog.lastFilter.endsWith(";;Video for Windows (AVI) (*.avi)"));
  // Thirteen separators mean fourteen filter entries, from "All graphics" first to the AVI entry
  // last.
  EXPECT_EQ(dialog.lastFilter.count(";;"), 13);

  // Clearing stores "NONE", and after that hasBackground() reports false.
  colours.clearBackground();
  EXPECT_EQ(settings::read(store, keys::PageBackGroundImage), "NONE");
  EXPECT_FALSE(colours.hasBackground());
}

}  // namespace
}  // namespace lvx::gallery
