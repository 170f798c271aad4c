// Image > Color Adjust and Effects against the preview dialogs' port.

#include "viewer/preview_command.h"
#include "viewer/preview_session.h"

#include "support/fakes.h"
#include "support/sandbox.h"
#include "support/viewer_fakes.h"

#include <gtest/gtest.h>

namespace lvx::viewer {
namespace {

struct PreviewFixture {
  ViewerDocument doc;
  test::FakeViewerWindow window{doc};
  test::FakePreviewDialogs dialogs;
  test::ScriptedPump pump;
  test::RecordingPrompts prompts;
  PreviewFixture() {
    doc.picture = test::makePicture(120, 80);
    doc.ViewFileName = QStringLiteral("/pics/a.png");
  }
};

// For each set, the dialog hands back the picture turned a quarter, so 120 x 80 comes back 80 x
// 120. The command must pass the picture and the window's selection as they were, keep the picture
// from before the dialog as the undo state, and mark the document modified.
TEST(PreviewCommand, ConfirmedDialogReplacesThePictureSavesUndoAndRefits) {
  for (PreviewSet set : {PreviewSet::ColorAdjust, PreviewSet::Effects}) {
    PreviewFixture f;
    PreviewCommand command(f.doc, f.window, &f.dialogs, f.pump, f.prompts);
    const QImage before = f.doc.picture;
    f.window.selected = QRect(5, 5, 20, 20);
    // A quarter turn changes the size.
    f.dialogs.result = [](const QImage& p) { return p.transformed(QTransform().rotate(90)); };
    command.run(set);
    ASSERT_EQ(f.dialogs.sets, std::vector<PreviewSet>({set}));
    EXPECT_EQ(f.dialogs.seenPicture, before);
    EXPECT_EQ(f.dialogs.seenSelection, QRect(5, 5, 20, 20));
    EXPECT_EQ(f.doc.picture.size(), QSize(80, 120));
    EXPECT_EQ(f.doc.undo, before);
    EXPECT_TRUE(f.doc.modified);
    // Three progress reports, 0, 50 and 100, each reach the window and each is followed by one
    // pump call. That is how the window stays served while the full-size result is made.
    EXPECT_EQ(f.window.percents, std::vector<int>({0, 50, 100}));
    EXPECT_EQ(f.pump.calls(), 3);  // the window is served at each report
    EXPECT_EQ(f.window.events, QStringList({"progress", "refit"}));
    EXPECT_EQ(f.window.panel3, "/pics/a.png");
  }
}

// Nothing is assigned to the fake's result here, and the run takes the cancelled path. The picture
// and the empty undo state stay as they were, yet progress is still shown and the view refitted.
TEST(PreviewCommand, CancelledDialogKeepsPictureAndUndoAndShowsTheFileAgain) {
  PreviewFixture f;
  PreviewCommand command(f.doc, f.window, &f.dialogs, f.pump, f.prompts);
  const QImage before = f.doc.picture;
  command.run(PreviewSet::Effects);
  EXPECT_EQ(f.doc.picture, before);
  EXPECT_TRUE(f.doc.undo.isNull());
  EXPECT_EQ(f.window.events, QStringList({"progress", "refit"}));
  // The progress display must be off again once the dialog has returned, whether or not a picture
  // came back.
  EXPECT_FALSE(f.window.progress);
}

// With a null dialogs pointer the run returns before touching the window: no events, and panel3
// keeps the fake's starting text.
TEST(PreviewCommand, WithoutTheDialogsTheItemsDoNothing) {
  PreviewFixture f;
  PreviewCommand command(f.doc, f.window, nullptr, f.pump, f.prompts);
  command.run(PreviewSet::ColorAdjust);
  EXPECT_TRUE(f.window.events.isEmpty());
  EXPECT_EQ(f.window.panel3, "untouched");
}

// The refusal is judged on the picture shown, not on the bit depth the file reported. RGB32
// pictures opened from 8-bit or 1-bit files still open the dialog; only the 1 x 1 picture is
// refused.
TEST(PreviewCommand, TheRuleLooksAtThePictureShownAndSaysWhyItRefuses) {
  struct Case {
    const char* name;
    QImage picture;
    int readerBits;  // what the file of the last open reported
    bool opens;
  };
  QImage grey(40, 30, QImage::Format_Grayscale8);
  grey.fill(128);
  const Case cases[] = {
      // Opened from a greyscale JPEG or a palette GIF: shown in true colour.
      {"from an 8-bit file", grey.convertToFormat(QImage::Format_RGB32), 8, true},
      {"from a 1-bit file", test::makePicture(40, 30), 1, true},
      {"pasted over an 8-bit file", test::makePicture(60, 20), 8, true},
      {"one pixel", test::makePicture(1, 1), 24, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PreviewFixture f;
    f.doc.picture = c.picture;
    // readerBits goes into the document's reader record, where an 8-bit value would cause a
    // refusal if the rule read the file's depth instead of the picture.
    f.doc.reader.bitsPerPixel = c.readerBits;
    PreviewCommand command(f.doc, f.window, &f.dialogs, f.pump, f.prompts);
    command.run(PreviewSet::ColorAdjust);
    EXPECT_EQ(f.dialogs.sets.size(), c.opens ? 1u : 0u);
    if (c.opens) {
      EXPECT_TRUE(f.prompts.messages.isEmpty());
    } else {
      ASSERT_EQ(f.prompts.messages.size(), 1);
      // The prompt shown is exactly previewRefusal's text for that picture and names its size. A
      // refused run emits no window events.
      EXPECT_EQ(f.prompts.messages[0], previewRefusal(c.picture));
      EXPECT_TRUE(f.prompts.messages[0].contains("1 x 1")) << f.prompts.messages[0].toStdString();
      EXPECT_TRUE(f.window.events.isEmpty());
    }
  }
}

}  // namespace
}  // namespace lvx::viewer
