// Opening the catalog at start-up: clear what a killed run left, set a damaged
// catalog aside, create a missing one, import the legacy one.

#include "catalog/catalog_files.h"
#include "catalog/catalog_table.h"
#include "catalog/legacy_import.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sqlite3.h>

#include <sys/stat.h>
#include <unistd.h>

namespace lvx::catalog {

namespace {

// SQLite's quick_check reads every page of the file; up to this size it costs
// a few tens of milliseconds at start-up (about 20,000 records). A larger
// catalog is checked by use instead: the first read or write that meets a
// damaged page sets it aside (see CatalogTable).
constexpr qint64 kQuickCheckMaxBytes = qint64(8) << 20;

// True when the file is not a catalog SQLite can read: not a database, a
// damaged one, or one without our table. A catalog another process holds
// busy is not damaged.
bool catalogIsDamaged(const QString& path, qint64 bytes, QString* why) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_busy_timeout(db, static_cast<int>(CatalogTable::kBusyTimeout.count()));
    rc = sqlite3_exec(db, "SELECT Filename, Filestore, Filesize FROM \"Lumivex\" LIMIT 1", nullptr, nullptr, nullptr);
  }
  bool damaged = false;
  if (rc != SQLITE_OK) {
    const int primary = rc & 0xFF;
    if (why) *why = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    damaged = primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_ERROR;
  } else if (bytes <= kQuickCheckMaxBytes) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &st, nullptr) == SQLITE_OK) {
      rc = sqlite3_step(st);
      if (rc == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        const QString result = QString::fromUtf8(text ? text : "");
        if (result != QLatin1String("ok")) {
          damaged = true;
          if (why) *why = result;
        }
      } else if ((rc & 0xFF) == SQLITE_CORRUPT || (rc & 0xFF) == SQLITE_NOTADB) {
        damaged = true;
        if (why) *why = QString::fromUtf8(sqlite3_errmsg(db));
      }
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return damaged;
}

}  // namespace

QString openCatalogAtStartup(CatalogTable& table, const QString& programFolder) {
  table.setDatabase(programFolder);
  const QString folder = table.database();
  files::beginSession(folder);
  QStringList notices;

  const QString path = table.filePath();
  const bool canWrite = ::access(QFile::encodeName(folder).constData(), W_OK) == 0;
  struct stat st {};
  if (canWrite && ::stat(QFile::encodeName(path).constData(), &st) == 0) {
    const files::FileId seen{st.st_dev, st.st_ino};
    QString why;
    bool damaged = true;
    if (S_ISDIR(st.st_mode))
      why = QStringLiteral("it is a folder, not a catalog file");
    else if (!S_ISREG(st.st_mode))
      why = QStringLiteral("it is not a regular file");
    else
      damaged = catalogIsDamaged(path, st.st_size, &why);
    if (damaged) {
      // Set the damaged file aside (never over an earlier one) and start a
      // new one, so thumbnails keep working; the user is told where it is.
      QString error;
      QString kept;
      {
        const files::CreationLock lock(folder);
        if (lock.held())
          kept = files::setAsideCatalog(path, seen, &error);
        else
          error = lock.error();
      }
      if (!kept.isEmpty())
        notices << QStringLiteral("The catalog %1 could not be read (%2).\nIt was kept as %3 and a new catalog "
                                  "was started.")
                       .arg(path, why, kept);
      else if (!error.isEmpty())
        notices << QStringLiteral("The catalog %1 could not be read (%2) and could not be set aside: %3")
                       .arg(path, why, error);
    }
  }
  if (canWrite && !QFileInfo::exists(path)) {
    QString error;
    if (!table.createTable(&error)) notices << error;
  }
  if (canWrite) {
    const QString imported = importLegacyCatalog(table, folder);
    if (!imported.isEmpty()) notices << imported;
  }
  return notices.join(QLatin1Char('\n'));
}

}  // namespace lvx::catalog
