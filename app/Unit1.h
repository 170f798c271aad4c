#pragma once
// The main window: the folder tree, the preview, the thumbnail grid, the menus,
// the tool bar, the progress bar and the status bar. It owns the shared state,
// the catalog, the work image and the settings store, starts the program
// (catalog, splash, the remembered folder) and shuts it down in a fixed order.
//
// Components keep their designer names and handlers are named component +
// event, so the commands of the other windows can find them.

#include "app/Unit17.h"
#include "app/command_line.h"
#include "app/shown_folder_sequence.h"
#include "browser/browser_commands.h"
#include "browser/ui/Unit11.h"
#include "browser/ui/Unit12.h"
#include "browser/ui/Unit19.h"
#include "browser/ui/Unit2.h"
#include "catalog/catalog_files.h"
#include "catalog/catalog_table.h"
#include "gallery/ui/Unit13.h"
#include "gallery/ui/gallery_command.h"
#include "platform/data_folder.h"
#include "platform/folder_watcher.h"
#include "platform/fs.h"
#include "platform/help/help_commands.h"
#include "platform/image/work_image.h"
#include "platform/settings/settings_store.h"
#include "platform/throttled_pump.h"
#include "platform/widgets/context_help.h"
#include "platform/widgets/folder_tree_view.h"
#include "platform/widgets/help_window.h"
#include "platform/widgets/image_view.h"
#include "platform/widgets/progress_bar_control.h"
#include "platform/widgets/qt_clipboard.h"
#include "platform/widgets/qt_desktop.h"
#include "platform/widgets/qt_message_pump.h"
#include "platform/widgets/qt_prompts.h"
#include "platform/widgets/qt_screen_cursor.h"
#include "platform/widgets/status_bar_panels.h"
#include "platform/widgets/thumb_grid_view.h"
#include "slideshow/slide_show.h"
#include "slideshow/ui/Unit3.h"
#include "state/main_state.h"
#include "viewer/file_turn.h"
#include "viewer/ui/Unit5.h"
#include "viewer/ui/save_as_dialog.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QAction;
class QMenu;
class QMenuBar;
class QSplitter;
class QToolButton;

namespace lvx::app {


class TForm1 : public QWidget {
  Q_OBJECT

 public:
  static constexpr char kCaption[] = "Lumivex";
  static constexpr char kHelpFileName[] = "lumivex.hlp";
  // The settings folder under which the window keeps its placement.
  static constexpr char kPlacementFolder[] = "TForm1";

  // Builds the window and runs the start-up: settings, catalog, splash, grid
  // size and the remembered folder's load. `programFolder` holds the catalog,
  // the thumbnails and the settings file: the data folder.
  explicit TForm1(const QString& programFolder = dataFolder(), QWidget* parent = nullptr);
  // Saves the window placement into the settings store and writes the store.
  ~TForm1() override;

  // --- owned state ---------------------------------------------------------------
  QString ProgramFolder;  // with a trailing "/"
  QString HelpFile;       // ProgramFolder + "lumivex.hlp"
  MainState State;
  ProcessLists& Lists;
  settings::SettingsStore Settings;
  catalog::CatalogTable EasyTable1;
  image::WorkImage ImageEnView2;  // hidden: thumbnails are built in it

  // --- controls ---------------------------------------------------------------------
  QMenuBar* JfPanelMenu1 = nullptr;
  QWidget* JfPanel1 = nullptr;  // tool bar
  widgets::ProgressBarControl* JfProgressBar1 = nullptr;
  QWidget* JfPanel2 = nullptr;     // the browser: left panel, splitter, grid
  QSplitter* JfSplitter2 = nullptr;
  QWidget* JfPanel4 = nullptr;     // tree above preview
  QSplitter* JfSplitter1 = nullptr;
  widgets::FolderTreeView* JamShellTree1 = nullptr;
  widgets::ImageView* ImageEnView1 = nullptr;  // the preview
  widgets::ThumbGridView* ImageEnMView1 = nullptr;
  widgets::StatusBarPanels* JfStatusBar1 = nullptr;

  // Tool bar.
  QToolButton* JfSpeedButton7 = nullptr;  // Edit Options
  QToolButton* JfSpeedButton8 = nullptr;  // Run SlideShow
  QToolButton* JfSpeedButton9 = nullptr;  // Create HTML Pages of Current Directory
  QToolButton* JfSpeedButton1 = nullptr;  // Make Thumbnails Smaller
  QToolButton* JfSpeedButton2 = nullptr;  // Make Thumbnails Larger

  // Menus. Numbers of the items:
  //   &File 1: &New Folder 9, &Open 14, &Exit 23
  //   &Edit 29: &Copy To Clipboard 30, &Options 48
  //   &View 49: Sort &by 50 (&Name 51, Name with &numbers 52, &Date taken 53,
  //             &Modified 54, &Size 55, separator, &Reversed 56), &Refresh 57
  //   &Thumbnails 31: &Scan System 32, Scan &Directory 33, &Rebuild Thumbnails 34,
  //                   &Remove Orphans 35
  //   &Image 37: &SlideShow 38          &Html 39: &Create Html Pages 40
  //   &Help 41: &Contents 42, &Search Help 43, separator 45, &Lumivex Homepage 44,
  //             separator 46, &About 47
  //   grid pop-up PopupMenu1: Image 2 (Convert 5, Resize 6), Rotate Left 58,
  //                           Rotate Right 59, Flip 60, Rename 19,
  //                           Build Thumbnail 3, Copy to Clipboard 4, SlideShow 7,
  //                           Properties 8, Sort by 50
  QMenu* JfMenuItem1 = nullptr;
  QMenu* JfMenuItem29 = nullptr;
  QMenu* JfMenuItem49 = nullptr;
  QMenu* JfMenuItem50 = nullptr;
  QAction* JfMenuItem51 = nullptr;
  QAction* JfMenuItem52 = nullptr;
  QAction* JfMenuItem53 = nullptr;
  QAction* JfMenuItem54 = nullptr;
  QAction* JfMenuItem55 = nullptr;
  QAction* JfMenuItem56 = nullptr;
  QAction* JfMenuItem57 = nullptr;
  QMenu* JfMenuItem31 = nullptr;
  QMenu* JfMenuItem37 = nullptr;
  QMenu* JfMenuItem39 = nullptr;
  QMenu* JfMenuItem41 = nullptr;
  QAction* JfMenuItem9 = nullptr;
  QAction* JfMenuItem14 = nullptr;
  QAction* JfMenuItem23 = nullptr;
  QAction* JfMenuItem30 = nullptr;
  QAction* JfMenuItem48 = nullptr;
  QAction* JfMenuItem32 = nullptr;
  QAction* JfMenuItem33 = nullptr;
  QAction* JfMenuItem34 = nullptr;
  QAction* JfMenuItem35 = nullptr;
  QAction* JfMenuItem38 = nullptr;
  QAction* JfMenuItem40 = nullptr;
  QAction* JfMenuItem42 = nullptr;
  QAction* JfMenuItem43 = nullptr;
  QAction* JfMenuItem44 = nullptr;
  QAction* JfMenuItem47 = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QMenu* JfMenuItem2 = nullptr;
  QAction* JfMenuItem5 = nullptr;
  QAction* JfMenuItem6 = nullptr;
  QAction* JfMenuItem19 = nullptr;
  QAction* JfMenuItem3 = nullptr;
  QAction* JfMenuItem4 = nullptr;
  QAction* JfMenuItem7 = nullptr;
  QAction* JfMenuItem8 = nullptr;
  QAction* JfMenuItem58 = nullptr;
  QAction* JfMenuItem59 = nullptr;
  QAction* JfMenuItem60 = nullptr;

  // --- window ports and the logic behind the browser -------------------------------
  widgets::QtMessagePump Pump;
  // The pump of the catalog-maintenance loops, which run through many cheap items.
  ThrottledPump LoopPump{Pump};
  // Between a folder load's pictures: its own, so that each loop serves at its start.
  ThrottledPump LoadLoopPump{Pump};
  widgets::QtPrompts Prompts;
  widgets::QtClipboard Clipboard;
  // The window's dialogs and the shown folder's watcher, behind the browser's ports.
  std::unique_ptr<DeleteWarning> DeleteWarningDialog;
  std::unique_ptr<RenameDialog> RenameFileDialog;
  std::unique_ptr<PropertiesDialog> FilePropertiesDialog;
  std::unique_ptr<InotifyFolderWatcher> FolderWatcher1;
  // The picture of the command line, framed once its cell is shown.
  std::unique_ptr<PictureToFrame> StartPicture;
  // The rename dialog's instance made at start-up (each rename shows a fresh one).
  std::unique_ptr<TForm2> Form2;
  // The slide show window, made hidden at start-up, and the show that plays in it.
  std::unique_ptr<TForm3> Form3;
  std::unique_ptr<slideshow::DesktopSlideShow> SlideShow1;
  // The hourglass of Scan Directory and the progress dialog of Remove Orphans.
  widgets::QtScreenCursor ScreenCursor;
  std::unique_ptr<ProgressDialog> OrphanProgress;
  // The browser: the shown folder and every command on it, from the folder
  // load to Remove Orphans.
  std::unique_ptr<BrowserCommands> Browser;
  // Html ▸ Create Html Pages: the gallery run (with its search FSearch3), its
  // own progress dialog, the desktop's browser; the page colours dialog's
  // instance made at start-up (the wizard shows a fresh one).
  widgets::QtDesktop Desktop;
  // Help: the help window and its pop-ups, the Help menu's commands, F1 anywhere.
  std::unique_ptr<widgets::QtHelpSystem> Help;
  std::unique_ptr<help::HelpCommands> HelpCommands1;
  widgets::ContextHelp* ContextHelp1 = nullptr;
  std::unique_ptr<ProgressDialog> GalleryProgress;
  std::unique_ptr<gallery::GalleryCommand> Gallery;
  std::unique_ptr<gallery::TForm13> Form13;
  // Where the viewer's saves note their temporary files for the next start.
  std::unique_ptr<catalog::files::RunTemporaryLog> SaveLog;
  // The viewer, made hidden at start-up, and the picture open dialog.
  std::unique_ptr<viewer::TForm5> Form5;
  std::unique_ptr<viewer::OpenPictureDialog> OpenImageEnDialog1;
  // Rotate and flip of the framed picture's file (the grid's pop-up menu).
  std::unique_ptr<viewer::FileTurnCommand> Turns;

  // Rebuilds (or builds) one picture's thumbnail and record; keeps the grid in step.
  void UpDateThumbNail(const QString& path);
  void BuildNewThumbNail(const QString& path);

  // The folder or picture of the command line, opened instead of "LastDir";
  // a path that names nothing is told once the window is up. Before the
  // window is first shown.
  void openAtStart(const StartTarget& target);

  // The splash window while it is up (null once closed).
  TForm17* splash() const { return splash_; }
  bool afterLoadedDone() const { return afterLoaded_; }

  // --- start-up and shutdown ----------------------------------------------------------
  void JfCApplication1BeforeLoaded();
  void JfCApplication1AfterLoaded();
  void FormActivate();
  void FormResize();
  // The close request: stop the running loops. Always granted.
  bool FormCloseQuery();
  // The close event: release the process lists, close the catalog.
  void FormClose();
  // Key preview: every typed character of the window passes here first.
  void FormKeyPress(QChar key);

  // --- menus and tool bar ---------------------------------------------------------------
  void JfMenuItem9Click();
  void JfMenuItem14Click();
  void JfMenuItem23Click();
  void JfMenuItem30Click();
  void JfMenuItem48Click();
  void JfMenuItem51Click();
  void JfMenuItem52Click();
  void JfMenuItem53Click();
  void JfMenuItem54Click();
  void JfMenuItem55Click();
  void JfMenuItem56Click();
  void JfMenuItem57Click();
  void JfMenuItem32Click();
  void JfMenuItem33Click();
  void JfMenuItem34Click();
  void JfMenuItem35Click();
  void JfMenuItem38Click();
  void JfMenuItem40Click();
  void JfMenuItem42Click();
  void JfMenuItem43Click();
  void JfMenuItem44Click();
  void JfMenuItem47Click();
  void JfMenuItem5Click();
  void JfMenuItem6Click();
  void JfMenuItem19Click();
  void JfMenuItem3Click();
  void JfMenuItem4Click();
  void JfMenuItem7Click();
  void JfMenuItem8Click();
  void JfMenuItem58Click();
  void JfMenuItem59Click();
  void JfMenuItem60Click();
  void JfSpeedButton7Click();
  void JfSpeedButton8Click();
  void JfSpeedButton9Click();
  void JfSpeedButton1Click();
  void JfSpeedButton2Click();

  // --- tree and grid events ---------------------------------------------------------------
  void JamShellTree1Changing();
  void JamShellTree1Change();
  void JamShellTree1ContextMenuSelect(const QString& verb, const QString& folder, bool* execute);
  void ImageEnMView1ImageSelect(int idx);
  void ImageEnMView1ImageDraw(int idx, int left, int top, QPainter* canvas);
  void ImageEnMView1MouseMove(int x, int y);
  void ImageEnMView1KeyDown(int key, Qt::KeyboardModifiers shift);
  void ImageEnMView1DblClick();
  void ImageEnMView1ImageHint(int idx, QString* text);

 protected:
  bool event(QEvent* event) override;
  void setVisible(bool visible) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildControls();
  void buildMenus();
  void buildToolBar();
  // The Sort by items' ticks from the order shown.
  void showSortOrder();
  void connectEvents();
  void scheduleAfterLoaded(int delayMs);
  // Selects the folder "LastDir" named at start-up (once the window is shown).
  void selectRememberedFolder();
  void restorePlacement();
  void savePlacement();
  // Frame position and client size while the window is on the screen.
  QRect framePlacement() const;

  QString rememberedFolder_;  // "LastDir", until it is selected
  QString startMessage_;      // about the command line's path, until told
  QRect closingPlacement_;    // taken by the close event, while still shown
  bool placed_ = false;
  QPointer<TForm17> splash_;
  bool afterLoaded_ = false;
  bool afterLoadedScheduled_ = false;
  bool cursorOverridden_ = false;
  bool shownOnce_ = false;
  bool splittersPlaced_ = false;
};

// The main window of the process (null before it is built and after it is gone).
extern TForm1* Form1;

}  // namespace lvx::app
