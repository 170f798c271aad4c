#pragma once
// The filter lists of the picture open dialog and of the viewer's Save As
// dialog, entry by entry.

#include <QString>
#include <QStringList>
#include <vector>

namespace lvx::viewer {

struct FilterEntry {
  QString description;
  QString patterns;  // ";"-separated, e.g. "*.tif;*.tiff"
};

std::vector<FilterEntry> openFilter();
std::vector<FilterEntry> saveAsFilter();

// The entries as a file dialog's name filters: "description (*.a *.b)".
QStringList nameFilters(const std::vector<FilterEntry>& entries);

}  // namespace lvx::viewer
