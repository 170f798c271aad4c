#pragma once
// The viewer "DavevArovoz": one picture in a window sized to it, with its
// menus (save, save as, print, the editing commands), the image area and a
// status bar. One instance lives for the whole run; each open fills it and
// shows it modally over the main window, and closing only hides it, so the
// picture, the file name and the undo state stay until the next open.
//
// Menu items keep their designer numbers:
//   &File 1: &Save 12, &Save As Test 13 (hidden), &Save As 35, &Print 36,
//            &Print Setup 37 (hidden), &Exit 38
//   &Edit 17: &Undo 18, &Cut 20, &Copy 24, &Paste 30, C&rop 25
//   &Image 31: &Resize 32, &Color Adjust 33, &Effects 34, separator,
//              Rotate &Left 48, Rotate Ri&ght 49, &Flip 50
//   &View 51: Zoom &In 52, Zoom &Out 53, &Actual Size 54, &Fit 55,
//             F&ull Screen 56, separator, &Next Picture 57,
//             &Previous Picture 58, F&irst Picture 59, &Last Picture 60
//   &Help 41: &Contents 42, &Search Help 43, &About 47 (hidden)
//
// Keys the window sees first (key preview), besides the menus' shortcuts:
// Escape (leaves full screen, else closes), Page Down / Space and Page Up /
// Backspace (next and previous picture of the grid), Home / End (first and
// last), + and - (zoom around the centre), 1 (100 %), F or / (fit), F11
// (full screen; a double-click on the picture too).

#include "platform/help/help_commands.h"
#include "platform/image/work_image.h"
#include "platform/ports.h"
#include "platform/settings/settings_store.h"
#include "platform/widgets/qt_message_pump.h"
#include "platform/widgets/qt_prompts.h"
#include "viewer/edit_commands.h"
#include "viewer/effects_port.h"
#include "viewer/picture_navigator.h"
#include "viewer/picture_opener.h"
#include "viewer/picture_prefetch.h"
#include "viewer/picture_sequence.h"
#include "viewer/preview_command.h"
#include "viewer/resize_command.h"
#include "viewer/save_commands.h"
#include "viewer/ui/Unit6.h"
#include "viewer/ui/picture_area.h"
#include "viewer/ui/picture_printer.h"
#include "viewer/ui/save_as_dialog.h"
#include "viewer/ui/viewer_status_bar.h"
#include "viewer/viewer_document.h"
#include "viewer/viewer_geometry.h"
#include "viewer/viewer_ports.h"

#include <QDialog>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QMenuBar;
class QPrinter;
class QScreen;

namespace lvx::viewer {

class TForm5 : public QDialog, private IViewerWindow {
  Q_OBJECT

 public:
  static constexpr char kStoredCaption[] = "ThmbVw";
  static constexpr char kCaption[] = "DavevArovoz";

  // `upDateThumbNail` refreshes a saved file's thumbnail and record (the main
  // window's). `previewDialogs` may be null until the colour and effects
  // dialogs exist; their menu items then do nothing.
  TForm5(settings::SettingsStore& settings, IClipboard& clipboard,
         std::function<void(const QString&)> upDateThumbNail, IPreviewDialogs* previewDialogs,
         QWidget* parent = nullptr);
  ~TForm5() override;

  // The commands behind Help ▸ Contents and Search Help (none: they do nothing).
  void setHelpCommands(help::HelpCommands* commands) { helpCommands_ = commands; }
  // Where saves note their temporary files, so that the next start removes
  // those of a killed run (none: not noted).
  void setSaveLog(image::TemporaryLog* log) { save_->setTemporaryLog(log); }

  // The pictures Page Down and Page Up step through (the grid's); none: the
  // viewer shows only what it is opened with.
  void setSequence(std::unique_ptr<IPictureSequence> sequence);

  // Opens `path`: decodes it, sizes the window to it and shows it modally;
  // returns when the viewer is closed.
  void open(const QString& path);

  // Full screen on black: only the picture, fitted when it was.
  void setFullScreen(bool on);
  bool fullScreen() const { return fullScreen_; }
  // The picture after the one shown, decoded ahead (tests and benchmarks wait for it).
  const ThreadedPicturePrefetch& prefetch() const { return *prefetch_; }

  // Re-fits the window to the current picture and refreshes the status
  // panels (after every command that may change the picture's size).
  void ResizeForm() override;

  // --- state -------------------------------------------------------------------------
  ViewerDocument Doc;            // picture, undo state, ViewFileName, ViewSizeText
  image::WorkImage ImageEnIO1;   // the reader
  const ViewerGeometry& geometry() const { return geometry_; }

  // --- controls ----------------------------------------------------------------------
  QMenuBar* JfPanelMenu1 = nullptr;
  PictureArea* ImageEnView1 = nullptr;
  ViewerStatusBar* JfStatusBar1 = nullptr;
  QMenu* JfMenuItem1 = nullptr;
  QMenu* JfMenuItem17 = nullptr;
  QMenu* JfMenuItem31 = nullptr;
  QMenu* JfMenuItem41 = nullptr;
  QAction* JfMenuItem12 = nullptr;
  QAction* JfMenuItem13 = nullptr;
  QAction* JfMenuItem35 = nullptr;
  QAction* JfMenuItem36 = nullptr;
  QAction* JfMenuItem37 = nullptr;
  QAction* JfMenuItem38 = nullptr;
  QAction* JfMenuItem18 = nullptr;
  QAction* JfMenuItem20 = nullptr;
  QAction* JfMenuItem24 = nullptr;
  QAction* JfMenuItem30 = nullptr;
  QAction* JfMenuItem25 = nullptr;
  QAction* JfMenuItem32 = nullptr;
  QAction* JfMenuItem33 = nullptr;
  QAction* JfMenuItem34 = nullptr;
  QAction* JfMenuItem48 = nullptr;
  QAction* JfMenuItem49 = nullptr;
  QAction* JfMenuItem50 = nullptr;
  QMenu* JfMenuItem51 = nullptr;
  QAction* JfMenuItem52 = nullptr;
  QAction* JfMenuItem53 = nullptr;
  QAction* JfMenuItem54 = nullptr;
  QAction* JfMenuItem55 = nullptr;
  QAction* JfMenuItem56 = nullptr;
  QAction* JfMenuItem57 = nullptr;
  QAction* JfMenuItem58 = nullptr;
  QAction* JfMenuItem59 = nullptr;
  QAction* JfMenuItem60 = nullptr;
  QAction* JfMenuItem42 = nullptr;
  QAction* JfMenuItem43 = nullptr;
  QAction* JfMenuItem47 = nullptr;

  // --- dialogs ---------------------------------------------------------------------------
  ResizeDialog ResizeForm6;
  SaveAsDialog SaveImageEnDialog1;
  QtPrintDialogs PrintDialog1;
  // The printer (made at the first Print or Print Setup and kept, so the setup applies).
  QPrinter& printer();
  // Where the last Print put the picture (printer dots).
  QRect lastPrintRect() const { return lastPrintRect_; }

  // --- handlers ---------------------------------------------------------------------------
  void JfMenuItem12Click();
  void JfMenuItem13Click();
  void JfMenuItem35Click();
  void JfMenuItem36Click();
  void JfMenuItem37Click();
  void JfMenuItem38Click();
  void JfMenuItem18Click();
  void JfMenuItem20Click();
  void JfMenuItem24Click();
  void JfMenuItem30Click();
  void JfMenuItem25Click();
  void JfMenuItem32Click();
  void JfMenuItem33Click();
  void JfMenuItem34Click();
  void JfMenuItem48Click();
  void JfMenuItem49Click();
  void JfMenuItem50Click();
  void JfMenuItem52Click();
  void JfMenuItem53Click();
  void JfMenuItem54Click();
  void JfMenuItem55Click();
  void JfMenuItem56Click();
  void JfMenuItem57Click();
  void JfMenuItem58Click();
  void JfMenuItem59Click();
  void JfMenuItem60Click();
  void ImageEnView1DblClick();
  void JfMenuItem42Click();
  void JfMenuItem43Click();
  void JfMenuItem47Click();
  void FormActivate();
  void FormResize();
  // A key of the window, before its controls see it; true when it was used.
  bool FormKeyDown(int key, Qt::KeyboardModifiers shift = {});

  // Closing: a changed picture asks whether to save it first.
  void reject() override;

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // IViewerWindow
  QRect selection() const override;
  QSize imageAreaSize() const override;
  void pictureChanged() override;
  void beginProgress() override;
  void setProgress(int percent) override;
  void endProgress() override;

  void buildMenus();
  // Shows the document's picture just opened or stepped to (`levels`: its
  // reduced levels, when they were made ahead).
  void showOpened(ReducedLevels levels = {});
  // Page Down, Page Up, Home, End.
  void step(PictureNavigator::Step step);
  // The title and status panel 1: name, place, size and zoom.
  void showPlace();
  // Places the window and its parts as `g` says (title strip left out).
  void applyGeometry(const ViewerGeometry& g);
  void placeChildren();
  QSize screenSize() const;
  QSize screenDpi() const;
  void centreOnOwner();
  // Moves the window, frame included, wholly onto the screen it is on
  // (`on` when given).
  void keepOnScreen(const QScreen* on = nullptr);

  settings::SettingsStore& settings_;
  widgets::QtPrompts prompts_;
  widgets::QtMessagePump pump_;
  ViewerGeometry geometry_;
  QRect lastPrintRect_;
  std::unique_ptr<QPrinter> printer_;
  std::unique_ptr<EditCommands> edit_;
  std::unique_ptr<ResizeCommand> resize_;
  help::HelpCommands* helpCommands_ = nullptr;
  std::unique_ptr<IPreviewDialogs> ownPreviewDialogs_;
  std::unique_ptr<PreviewCommand> preview_;
  std::unique_ptr<SaveCommands> save_;
  std::unique_ptr<PictureOpener> opener_;
  bool ownerShownAtOpen_ = false;
  std::unique_ptr<IPictureSequence> sequence_;
  std::unique_ptr<ThreadedPicturePrefetch> prefetch_;
  std::unique_ptr<PictureNavigator> navigator_;
  QString openedPath_;    // what the last open showed
  QStringList skipped_;   // passed over by the last step
  bool fullScreen_ = false;
  ViewerGeometry normalGeometry_;  // the layout to go back to from full screen
  QPoint normalPos_;
};

}  // namespace lvx::viewer
