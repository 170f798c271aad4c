/*
 * Turns the catalog's notices into sentences for the user and shows them. noticeText picks one
 * sentence per kind and fills in the notice's path, detail, other name or record count;
 * noticesText joins several notices; tellCatalogNotices passes the table's pending notices to the
 * prompts' error box as one text.
 */
#include "catalog/catalog_notice.h"

#include "catalog/catalog_table.h"
#include "platform/ports.h"

#include <QStringList>

namespace lvx::catalog {

namespace {

// Only exactly 1 takes the singular; 0 or 2 give "0 records" and "2 records".
QString recordsText(int n) {
  return n == 1 ? QStringLiteral("1 record") : QStringLiteral("%1 records").arg(n);
}

}  // namespace

QString noticeText(const CatalogNotice& n) {
  using Kind = CatalogNotice::Kind;
  switch (n.kind) {
    case Kind::RecordsLost:
      return QStringLiteral("%1 could not be stored in the catalog %2: %3\nTheir thumbnails will be made again when "
                            "their folders are shown.")
          .arg(recordsText(n.records), n.path, n.detail);
    case Kind::KeptBusy:
      return QStringLiteral("The catalog %1 is kept busy by another copy of the program; new thumbnails are not "
                            "recorded in it for now (%2).")
          .arg(n.path, n.detail);
    case Kind::NotWritable:
      return QStringLiteral("The catalog %1 cannot be written (%2); new thumbnails are not recorded in it.")
          .arg(n.path, n.detail);
    case Kind::RemoveFailed:
      return QStringLiteral("A record could not be removed from the catalog %1 (%2).").arg(n.path, n.detail);
    case Kind::ReadOnlyCatalog:
    // Both read-only kinds share one sentence, and only the subject differs: "The catalog " + path
    // or "The program folder " + path.
    case Kind::ReadOnlyFolder:
      return QStringLiteral("%1 cannot be written.\nPictures are shown from the catalog and the thumbnails already "
                            "there; no new thumbnails are made.")
          .arg((n.kind == Kind::ReadOnlyCatalog ? QStringLiteral("The catalog ") : QStringLiteral("The program folder ")) +
               n.path);
    case Kind::DamagedUnreplaceable:
      return QStringLiteral("The catalog %1 is damaged (%2) and cannot be replaced here.").arg(n.path, n.detail);
    case Kind::DamagedSetAside:
      return QStringLiteral("The catalog %1 is damaged (%2).\nIt was kept as %3 and a new catalog was started.")
          .arg(n.path, n.detail, n.other);
    case Kind::DamagedNotSetAside:
      return QStringLiteral("The catalog %1 is damaged (%2) and could not be set aside: %3")
          .arg(n.path, n.detail, n.other);
  }
  // Reached only when the kind holds a value that no case names; the text is then empty.
  return QString();
}

QString noticesText(const std::vector<CatalogNotice>& notices) {
  QStringList texts;
  for (const CatalogNotice& n : notices) texts.append(noticeText(n));
  // Joining with "\n\n" leaves a blank line between notices; an empty list gives an empty string.
  return texts.join(QStringLiteral("\n\n"));
}

void tellCatalogNotices(CatalogTable& table, IPrompts& prompts) {
  // The notices are taken only after hasNotice reports some, so no empty error box is shown.
  if (table.hasNotice()) prompts.showError(noticesText(table.takeNotices()));
}

}  // namespace lvx::catalog
