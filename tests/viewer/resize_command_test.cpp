// Image > Resize: the dialog's answers, the stored choices, the limit and the
// resampling.

#include "viewer/resize_command.h"

#include "platform/image/resample.h"
#include "platform/settings/settings_keys.h"
#include "support/fakes.h"
#include "support/qstring_printer.h"
#include "support/sandbox.h"
#include "support/viewer_fakes.h"
#include "viewer/resize_table.h"

#include <gtest/gtest.h>

namespace lvx::viewer {
namespace {

using settings::keys::AspectFit;
using settings::keys::NewSize;

// Wires one ResizeCommand to a document holding a 640 x 480 picture by default and a file name, a
// window that records events and panel text, a settings store, a dialog fed from queued answers,
// and prompts that record what they show.
struct ResizeFixture {
  ViewerDocument doc;
  test::FakeViewerWindow window{doc};
  settings::SettingsStore store;
  test::ScriptedResizeDialog dialog;
  test::RecordingPrompts prompts;
  test::ScriptedPump pump;
  ResizeCommand command{doc, window, store, dialog, prompts, pump};
  explicit ResizeFixture(QSize picture = {640, 480}) {
    doc.picture = test::makePicture(picture.width(), picture.height());
    doc.ViewFileName = QStringLiteral("/pics/a.jpg");
  }
  // Queues one dialog answer; the width and height edits default to "0" and count only when the
  // size choice is "Custom".
  void answer(const char* newSize, const char* fit, const char* w = "0", const char* h = "0") {
    dialog.answers.push_back(ResizeAnswer{newSize, fit, w, h});
  }
};

// No answer is queued, so the dialog acts as cancelled; it was still shown the stored size choice
// and the current 640 x 480 size, and it ended once.
TEST(ResizeCommand, CancelChangesNothing) {
  ResizeFixture f;
  settings::write(f.store, NewSize, "50 %");
  const QImage before = f.doc.picture;
  f.command.run();
  EXPECT_EQ(f.dialog.current, QSize(640, 480));
  ASSERT_EQ(f.dialog.shownWith.size(), 1u);
  EXPECT_EQ(f.dialog.shownWith[0], std::make_pair(QString("50 %"), QString()));  // "AspectFit" absent: empty
  EXPECT_EQ(f.doc.picture, before);
  EXPECT_TRUE(f.doc.undo.isNull());
  EXPECT_EQ(f.window.panel3, "untouched");
  EXPECT_TRUE(f.window.events.isEmpty());
  EXPECT_EQ(f.dialog.ended, 1);
}

TEST(ResizeCommand, HalfOfTheImageAreaWithBothStoresTheChoicesAndSavesUndo) {
  ResizeFixture f;
  const QImage before = f.doc.picture;
  f.answer("50 %", "Both");
  f.command.run();
  // 322 x 242 is half of a 644 x 484 image area, not of the 640 x 480 picture, as the table tests
  // show.
  EXPECT_EQ(f.doc.picture.size(), QSize(322, 242));
  EXPECT_EQ(f.doc.undo, before);
  EXPECT_EQ(settings::read(f.store, NewSize), "50 %");
  EXPECT_EQ(settings::read(f.store, AspectFit), "Both");
  EXPECT_EQ(f.pump.calls(), 1);
  EXPECT_EQ(f.window.events, QStringList({"progress", "refit"}));
  EXPECT_EQ(f.window.panel3, "/pics/a.jpg");
  EXPECT_TRUE(f.prompts.messages.isEmpty());
}

// 400 % of the 644 x 484 area is 2576 x 1936: its numbers are shown first, then the limit message
// because 2576 passes 2458, and the same dialog comes again for the second answer.
TEST(ResizeCommand, FourHundredPercentShowsItsNumbersThenTheLimitAndAsksAgain) {
  ResizeFixture f;
  f.answer("400 %", "Both");
  f.answer("1600x1200", "Width", "1", "1");
  f.command.run();
  EXPECT_EQ(f.prompts.messages, QStringList({"2576 1936", tooLargeMessage()}));
  ASSERT_EQ(f.dialog.shownWith.size(), 2u);
  // Shown again with the values just stored, from the same dialog.
  EXPECT_EQ(f.dialog.shownWith[1], std::make_pair(QString("400 %"), QString("Both")));
  EXPECT_EQ(f.dialog.begun, 1);
  EXPECT_EQ(f.doc.picture.size(), QSize(1600, 1200));  // 4:3 with "Width"
  EXPECT_EQ(settings::read(f.store, NewSize), "1600x1200");
}

// Custom 2459 x 1699 is one dot wider than the limit; after the message no answer is left, so the
// second showing cancels and no progress starts.
TEST(ResizeCommand, TooLargeThenCancelLeavesThePictureAndShowsTheFileNameAgain) {
  ResizeFixture f;
  f.answer("Custom", "Both", "2459", "1699");
  f.command.run();
  EXPECT_EQ(f.prompts.messages, QStringList({tooLargeMessage()}));
  EXPECT_EQ(f.doc.picture.size(), QSize(640, 480));
  EXPECT_FALSE(f.window.progress);
  EXPECT_EQ(f.window.panel3, "/pics/a.jpg");
  EXPECT_FALSE(f.doc.undo.isNull());  // saved before the check
}

TEST(ResizeCommand, TheLimitTestsTheTableNotTheResult) {
  ResizeFixture f({1000, 3000});
  // 2000 x 100 is within the limit, but "Width" keeps the 1:3 picture's proportion and gives 2000
  // x 6000, which is not checked again.
  f.answer("Custom", "Width", "2000", "100");
  f.command.run();
  EXPECT_TRUE(f.prompts.messages.isEmpty());
  EXPECT_EQ(f.doc.picture.size(), QSize(2000, 6000));
}

// A size or fit text that names no entry, matched exactly with case and spaces, is dropped
// silently; Custom edits that are no positive whole number give a message and the dialog again.
TEST(ResizeCommand, UnusableChoicesLeaveThePicture) {
  struct Case {
    const char* newSize;
    const char* fit;
    const char* w;
    const char* h;
    bool message;  // and the dialog comes again
  } cases[] = {
      {"", "Both", "100", "100", false},
      {"50%", "Both", "100", "100", false},
      {"50 %", "", "100", "100", false},
      {"50 %", "both", "100", "100", false},
      {"Custom", "Both", "", "100", true},
      {"Custom", "Both", "abc", "100", true},
      {"Custom", "Both", "0", "100", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.newSize << "\" \"" << c.fit << "\" " << c.w << " x " << c.h);
    ResizeFixture f;
    const QImage before = f.doc.picture;
    f.answer(c.newSize, c.fit, c.w, c.h);
    f.command.run();
    EXPECT_EQ(f.doc.picture, before);
    EXPECT_EQ(f.prompts.messages.size(), c.message ? 1 : 0);
    EXPECT_EQ(f.dialog.shownWith.size(), c.message ? 2u : 1u);
    EXPECT_EQ(f.window.panel3, "/pics/a.jpg");
  }
}

// The result must equal the library's Lanczos 3 resampling of the same source, and progress
// reports only 0 and 100.
TEST(ResizeCommand, ResamplesWithLanczosThree) {
  ResizeFixture f({300, 200});
  f.answer("Custom", "Both", "150", "100");
  f.command.run();
  const QImage expected = image::resampleLanczos3(test::makePicture(300, 200), 150, 100);
  EXPECT_EQ(f.doc.picture, expected);
  EXPECT_EQ(f.window.percents, std::vector<int>({0, 100}));
}

}  // namespace
}  // namespace lvx::viewer
