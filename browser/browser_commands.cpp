/*
 * Builds the browser's parts from their slices of the shared state and the window ports, and wires
 * them together. Scan Directory's build callback wraps each thumbnail build so that the decode
 * serves messages and stops once the scan's flag drops. The constructor body hooks the folder
 * watch and the shown folder back into the selection preview.
 */
#include "browser/browser_commands.h"

#include "platform/image/interrupt.h"

namespace lvx {

// Members are initialized in the header's declaration order, so each part passed by reference
// (FileListBox1, Shown, ThumbBuilder, Selection) is already built; reordering the header's members
// could hand out unconstructed parts.
BrowserCommands::BrowserCommands(MainState& state, ProcessLists& lists, catalog::CatalogTable& table,
                                 image::WorkImage& work, settings::SettingsStore& settings, BrowserPorts ports,
                                 const QString& programFolder)
    : Shown(state.load, lists, FileListBox1, ports.grid, ports.status),
      ThumbBuilder(state.build, table, work, settings, ports.prompts, Shown, programFolder),
      Loader(state.load, state.scan, Shown, FileListBox1, table, work, settings, ThumbBuilder,
             LoadPorts{ports.tree, ports.preview, ports.status, ports.progress, ports.pump, ports.loadLoopPump, ports.prompts},
             programFolder),
      Selection(Shown, ports.grid, ports.preview, ports.status, settings, state.scan),
      Watch(Shown, FileListBox1, table, ThumbBuilder, settings, ports.watcher, ports.tree),
      Order(Shown, settings),
      Keys(Shown, table, ports.deleteWarning, ports.prompts, Selection, ports.preview, settings),
      Commands(Shown, table, ThumbBuilder, work, Selection,
               FileCommands::Ports{ports.tree, ports.clipboard, ports.prompts, ports.renameDialog,
                                   ports.propertiesDialog}),
      Scan(state.scan, lists, ports.tree, ports.status, ports.progress, ports.loopPump, ports.cursor, ports.prompts,
           [this, &scan = state.scan, &work, &pump = ports.pump](const QString& path) {
             // Escape and the close request stop a long decode too.
             image::Interrupt interrupt([&scan, &pump] {
               pump.processEvents();
               // Any value other than 1 (Escape, the close request, a scan started inside this
               // one) ends the decode.
               return scan.ScanRunning != 1;
             });
             {
               // The interrupt covers only this build; the scope closes before the deferred work
               // runs, so that work starts after the decode is over.
               const image::InterruptScope scope(work, interrupt);
               ThumbBuilder.BuildNewThumbNail(path);
             }
             image::runDeferredWork();  // what waited for the decode
           },
           // With more than one core, the pictures the catalog does not know
           // are built ahead on worker threads for each scan.
           [&table, &work, &settings] { return scanAhead(table, work, settings, isThumbnailFileName); }),
      Orphans(state.orphans, table, ports.orphanProgress, ports.loopPump, ports.prompts, programFolder) {
  IImageView& preview = ports.preview;
  // A change on disk that moves the framed picture clears the old preview before the new framed
  // index is shown.
  Watch.framedChanged = [this, &preview] {
    preview.clear();
    Selection.imageSelect(Shown.selectedIndex());
  };
  Shown.framedAgain = [this] { Selection.imageSelect(Shown.selectedIndex()); };
}

}  // namespace lvx
