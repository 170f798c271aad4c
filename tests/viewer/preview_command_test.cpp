// Image > Color Adjust and Effects against the preview dialogs' port.

#include "viewer/preview_command.h"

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
  PreviewFixture() {
    doc.picture = test::makePicture(120, 80);
    doc.ViewFileName = QStringLiteral("/pics/a.png");
  }
};

TEST(PreviewCommand, ConfirmedDialogReplacesThePictureSavesUndoAndRefits) {
  for (PreviewSet set : {PreviewSet::ColorAdjust, PreviewSet::Effects}) {
    PreviewFixture f;
    PreviewCommand command(f.doc, f.window, &f.dialogs, f.pump);
    const QImage before = f.doc.picture;
    f.window.selected = QRect(5, 5, 20, 20);
    // A quarter turn changes the size.
    f.dialogs.result = [](const QImage& p) { return p.transformed(QTransform().rotate(90)); };
    command.run(set);
    ASSERT_EQ(f.dialogs.sets, std::vector<PreviewSet>({set}));
    EXPECT_EQ(f.dialogs.seenPicture, before);
    EXPECT_EQ(f.dialogs.seenSelection, QRect(5, 5, 20, 20));
    EXPECT_TRUE(f.dialogs.seenTrueColour);
    EXPECT_EQ(f.doc.picture.size(), QSize(80, 120));
    EXPECT_EQ(f.doc.undo, before);
    EXPECT_EQ(f.window.percents, std::vector<int>({0, 50, 100}));
    EXPECT_EQ(f.pump.calls(), 3);  // the window is served at each report
    EXPECT_EQ(f.window.events, QStringList({"progress", "refit"}));
    EXPECT_EQ(f.window.panel3, "/pics/a.png");
  }
}

TEST(PreviewCommand, CancelledDialogKeepsPictureAndUndoAndShowsTheFileAgain) {
  PreviewFixture f;
  PreviewCommand command(f.doc, f.window, &f.dialogs, f.pump);
  const QImage before = f.doc.picture;
  command.run(PreviewSet::Effects);
  EXPECT_EQ(f.doc.picture, before);
  EXPECT_TRUE(f.doc.undo.isNull());
  EXPECT_EQ(f.window.events, QStringList({"progress", "refit"}));
  EXPECT_FALSE(f.window.progress);
}

TEST(PreviewCommand, WithoutTheDialogsTheItemsDoNothing) {
  PreviewFixture f;
  PreviewCommand command(f.doc, f.window, nullptr, f.pump);
  command.run(PreviewSet::ColorAdjust);
  EXPECT_TRUE(f.window.events.isEmpty());
  EXPECT_EQ(f.window.panel3, "untouched");
}

}  // namespace
}  // namespace lvx::viewer
