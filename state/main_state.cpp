/*
 * Creates the process-wide lists on demand, frees them in reverse order, and formats the status
 * bar texts for byte sizes and file counts.
 */
#include "state/main_state.h"

namespace lvx {

void ProcessLists::create() {
  FolderFiles = std::make_unique<QStringList>();
  SlideShowList = std::make_unique<QStringList>();
  GalleryList = std::make_unique<QStringList>();
  ScanFiles = std::make_unique<QStringList>();
}

void ProcessLists::release() {
  ScanFiles.reset();
  GalleryList.reset();
  SlideShowList.reset();
  FolderFiles.reset();
}

ProcessLists& processLists() {
  // Built once, on the first call; the lists exist from then until release() is called.
  static ProcessLists lists = [] {
    ProcessLists l;
    l.create();
    return l;
  }();
  return lists;
}

QString megabytesText(long double bytes) {
  // For example, 2,048,000 bytes gives "2.00 MB".
  const double mb = static_cast<double>(bytes * 0.0000009765625L);
  return QString::number(mb, 'f', 2) + QStringLiteral(" MB");
}

QString filesText(int count) { return QString::number(count) + QStringLiteral(" Files"); }

}  // namespace lvx
