#pragma once
// The one-time import of the previous version's catalog, a Paradox table
// "Lumivex.db" (with "Lumivex.px", "Lumivex.xg0", "Lumivex.yg0") in the
// program folder.

#include "catalog/catalog_table.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace lvx::catalog {

inline constexpr char kLegacyTableFile[] = "Lumivex.db";

// The legacy table and its companion files, deleted after a successful import.
QStringList legacyCatalogFiles();

// Reads every row of a Paradox table. Fields named like the catalog's (letter
// case ignored) are carried over, others are ignored, missing ones stay empty;
// text is decoded from the table's code page. False with `error` set when the
// file cannot be read.
bool readLegacyCatalog(const QString& paradoxFile, std::vector<Record>* rows, QString* error);

// Imports "Lumivex.db" of `programFolder` into `table` (rebuilding it) and
// deletes the legacy files. Returns the error text when it failed (the files
// then stay, so the next start tries again); empty otherwise, also when there
// is nothing to import.
QString importLegacyCatalog(CatalogTable& table, const QString& programFolder);

}  // namespace lvx::catalog
