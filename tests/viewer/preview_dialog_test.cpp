// The colour-adjustment and effects dialog driven as a user would: its pages,
// the live preview, Ok and Cancel, and the refusals.

#include "viewer/ui/preview_dialog.h"
#include "viewer/ui/spectrum_view.h"

#include "support/image_compare.h"
#include "support/qstring_printer.h"
#include "support/qt_app.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace lvx::viewer {
namespace {

// Red rises across and green rises down; blue alternates 200 and 60 in 10-pixel squares, so colour
// changes show in both the preview and the result. At (80, 60) in 160 x 120: red 80*255/160 = 127,
// green 127, and blue 60 since (8 + 6) % 2 is 0.
QImage photo(int w = 160, int h = 120) {
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, (x / 10 + y / 10) % 2 ? 200 : 60));
  return img;
}

// What the viewer keeps around the dialog: the picture and one undo state,
// saved only when the dialog hands back a new picture.
struct Caller {
  explicit Caller(QImage p) : picture(std::move(p)) {}
  QImage picture;
  QImage undo;
  // Every percent reported is kept. Only a returned picture moves the current one into undo and
  // replaces it; an empty result, from a cancel or a refusal, leaves both alone.
  bool run(IPreviewDialogs& dialogs, PreviewSet set, QRect selection = {}) {
    const auto result = dialogs.run(set, picture, selection, [this](int p) { progress.push_back(p); });
    if (!result) return false;
    undo = picture;
    picture = *result;
    return true;
  }
  void undoNow() { picture = undo; }
  std::vector<int> progress;
};

class PreviewDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { test::ensureQApplication(); }

  // Runs `user` inside the dialog once it is shown modally.
  static void whenShown(std::function<void(PreviewDialog&)> user) {
    QTimer::singleShot(0, [user] {
      auto* dialog = qobject_cast<PreviewDialog*>(QApplication::activeModalWidget());
      if (!dialog) {
        ADD_FAILURE() << "no preview dialog is showing";
        return;
      }
      user(*dialog);
    });
  }

  template <class W>
  static W* control(PreviewDialog& d, const char* name) {
    // The search covers only the current page's widget, so callers switch pages first. A name not
    // found on that page fails the test and returns null.
    W* w = d.JfPageControl1->currentWidget()->findChild<W*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }

  PreviewDialogs dialogs{nullptr};
};

// watch closes any modal widget its timer finds. A refused run shows nothing, so no modal loop
// runs, and processEvents below fires the queued timers to check that none appeared.
TEST_F(PreviewDialogTest, RefusesEightBitAndOnePixelPicturesWithoutShowingAnything) {
  bool shown = false;
  auto watch = [&] {
    QTimer::singleShot(0, [&] {
      if (auto* w = QApplication::activeModalWidget()) {
        shown = true;
        w->close();
      }
    });
  };
  Caller eightBit{photo().convertToFormat(QImage::Format_Indexed8)};
  watch();
  EXPECT_FALSE(eightBit.run(dialogs, PreviewSet::ColorAdjust));
  Caller tiny{photo(1, 1)};
  watch();
  EXPECT_FALSE(tiny.run(dialogs, PreviewSet::Effects));
  QCoreApplication::processEvents();
  EXPECT_FALSE(shown);
  EXPECT_TRUE(eightBit.undo.isNull());
  EXPECT_TRUE(tiny.progress.empty());
}

TEST_F(PreviewDialogTest, CancelLeavesThePictureAndTheUndoStateAlone) {
  Caller viewer{photo()};
  const QImage before = viewer.picture.copy();
  const QImage oldUndo = photo(10, 10);
  viewer.undo = oldUndo;
  // The hue change reaches only the preview. JfBitBtn1 cancels, so neither the picture nor the old
  // undo state changes and no progress is reported.
  whenShown([](PreviewDialog& d) {
    d.setCurrentPage(PreviewPage::Hsv);
    control<QSpinBox>(d, "hue")->setValue(90);
    d.JfBitBtn1->click();  // Cancel
  });
  EXPECT_FALSE(viewer.run(dialogs, PreviewSet::ColorAdjust));
  EXPECT_EQ(test::firstDifferingPixel(viewer.picture, before), QString());
  EXPECT_EQ(test::firstDifferingPixel(viewer.undo, oldUndo), QString());
  EXPECT_TRUE(viewer.progress.empty());
}

TEST_F(PreviewDialogTest, ControlsUpdateThePreviewAndOkAppliesThePageAtFullSize) {
  Caller viewer{photo(900, 600)};
  const QImage before = viewer.picture.copy();
  QImage previewBefore, previewAfter, original;
  whenShown([&](PreviewDialog& d) {
    d.setCurrentPage(PreviewPage::Hsv);
    previewBefore = d.resultPreview();
    control<QSpinBox>(d, "hue")->setValue(120);
    control<QSpinBox>(d, "saturation")->setValue(-20);
    previewAfter = d.resultPreview();
    d.JfBitBtn2->click();  // Ok
  });
  ASSERT_TRUE(viewer.run(dialogs, PreviewSet::ColorAdjust));

  // The preview is a reduced copy and follows the controls.
  EXPECT_EQ(previewBefore.size(), QSize(320, 213));
  EXPECT_LT(test::meanChannelDifference(previewBefore, effects::reduced(before, kPreviewBox)), 1.0);
  EXPECT_GT(test::meanChannelDifference(previewAfter, previewBefore), 20.0);

  // Ok: the page's operation on the whole picture, at full size.
  const QImage expected = PreviewSession(before, QRect(), QSize(1, 1)).apply(effects::HsvParams{120, -20, 0});
  EXPECT_EQ(viewer.picture.size(), before.size());
  EXPECT_EQ(viewer.picture.format(), before.format());
  EXPECT_EQ(test::firstDifferingPixel(viewer.picture, expected), QString());
  EXPECT_EQ(viewer.progress.back(), 100);

  // The caller's undo state brings the picture back.
  viewer.undoNow();
  EXPECT_EQ(test::firstDifferingPixel(viewer.picture, before), QString());
}

// Each page of the Effects set is visited so that each must build a preview. Wave is then
// confirmed, and the second run checks the dialog reopens there.
TEST_F(PreviewDialogTest, EachSetShowsItsPagesAndReopensOnTheLastConfirmedOne) {
  Caller viewer{photo()};
  std::vector<QString> titles;
  std::vector<bool> previewed;
  whenShown([&](PreviewDialog& d) {
    EXPECT_EQ(d.windowTitle(), "Effects");
    for (int i = 0; i < d.JfPageControl1->count(); ++i) {
      d.JfPageControl1->setCurrentIndex(i);
      titles.push_back(d.JfPageControl1->tabText(i));
      previewed.push_back(!d.resultPreview().isNull());
    }
    d.setCurrentPage(PreviewPage::Wave);
    d.JfBitBtn2->click();
  });
  ASSERT_TRUE(viewer.run(dialogs, PreviewSet::Effects));
  EXPECT_EQ(titles, (std::vector<QString>{"Bump Map", "Lens", "Wave", "Morphology", "Rotate"}));
  EXPECT_EQ(previewed, std::vector<bool>(5, true));

  // Contrast is not an Effects page, so a dialog that never set this value cannot pass.
  PreviewPage reopened = PreviewPage::Contrast;
  whenShown([&](PreviewDialog& d) {
    reopened = d.currentPage();
    d.JfBitBtn1->click();
  });
  EXPECT_FALSE(viewer.run(dialogs, PreviewSet::Effects));
  EXPECT_EQ(reopened, PreviewPage::Wave);
}

TEST_F(PreviewDialogTest, ClickOnTheSpectrumMarksAFrequencyToRemove) {
  // Horizontal stripes of 12 cycles down the picture: bright spots 12 pixels
  // above and below the spectrum's centre.
  QImage stripes(128, 96, QImage::Format_RGB32);
  for (int y = 0; y < 96; ++y)
    for (int x = 0; x < 128; ++x) {
      // 12 sine cycles over 96 rows, 128 plus or minus 70, put the energy at vertical frequency 12
      // only.
      const int v = static_cast<int>(128 + 70 * std::sin(2 * 3.14159265358979 * 12 * y / 96));
      stripes.setPixel(x, y, qRgb(v, v, v));
    }
  Caller viewer{stripes};
  whenShown([&](PreviewDialog& d) {
    d.setCurrentPage(PreviewPage::Fft);
    auto* view = control<SpectrumView>(d, "spectrum");
    ASSERT_NE(view, nullptr);
    // 256 x 192 is twice 128 x 96, so each spectrum pixel covers 2 x 2 widget pixels.
    view->resize(256, 192);  // two widget pixels per spectrum pixel
    // The spectrum pixel (64, 48 - 12) is the frequency (0, -12).
    const QPointF at(64 * 2 + 1, 36 * 2 + 1);
    EXPECT_EQ(view->cyclesAt(at), QPointF(0, -12));
    QMouseEvent press(QEvent::MouseButtonPress, at, view->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, view->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(view, &press);
    QApplication::sendEvent(view, &release);
    ASSERT_EQ(view->marks().size(), 1u);
    d.JfBitBtn2->click();
  });
  ASSERT_TRUE(viewer.run(dialogs, PreviewSet::ColorAdjust));
  // With that frequency removed, column 5's red stays within 2 levels from top to bottom.
  int lo = 255, hi = 0;
  for (int y = 0; y < 96; ++y) {
    lo = std::min(lo, qRed(viewer.picture.pixel(5, y)));
    hi = std::max(hi, qRed(viewer.picture.pixel(5, y)));
  }
  EXPECT_LE(hi - lo, 2);  // the stripes are gone
}

TEST_F(PreviewDialogTest, SelectionIsAllTheDialogShowsAndChanges) {
  Caller viewer{photo(200, 150)};
  const QImage before = viewer.picture.copy();
  const QRect selection(20, 30, 80, 40);
  QSize shown;
  whenShown([&](PreviewDialog& d) {
    // The selection is 80 x 40, small enough that the preview shows it unreduced.
    d.setParams(effects::ContrastParams{0, 40});
    shown = d.resultPreview().size();
    d.JfBitBtn2->click();
  });
  ASSERT_TRUE(viewer.run(dialogs, PreviewSet::ColorAdjust, selection));
  EXPECT_EQ(shown, selection.size());  // small enough to be shown at full size
  for (int y = 0; y < 150; y += 3)
    for (int x = 0; x < 200; x += 3)
      if (!selection.contains(x, y)) {
        ASSERT_EQ(viewer.picture.pixel(x, y), before.pixel(x, y)) << x << "," << y;
      }
  // (50, 50) lies inside the selection, x 20 to 99 and y 30 to 69, so the contrast change must
  // show there.
  EXPECT_GT(qRed(viewer.picture.pixel(50, 50)), qRed(before.pixel(50, 50)));
}

}  // namespace
}  // namespace lvx::viewer
