// The menu entry offers the program for every kind of picture it shows or
// opens, and for folders, and names only types the desktop knows.

#include "catalog/file_list_box.h"
#include "support/qstring_printer.h"

#include <QFile>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace lvx {
namespace {

QString entryValue(const QString& key) {
  QFile f(QStringLiteral(LVX_SOURCE_DIR "/desktop/org.lumivex.lumivex.desktop"));
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QRegularExpression line(QStringLiteral("^%1=(.*)$").arg(key), QRegularExpression::MultilineOption);
  return line.match(QString::fromUtf8(f.readAll())).captured(1);
}

TEST(DesktopEntry, OffersEveryPictureTypeTheProgramReadsAndFolders) {
  const QStringList offered = entryValue(QStringLiteral("MimeType")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
  ASSERT_FALSE(offered.isEmpty());
  QMimeDatabase db;
  for (const QString& type : offered) EXPECT_TRUE(db.mimeTypeForName(type).isValid()) << type.toStdString();
  EXPECT_TRUE(offered.contains(QStringLiteral("inode/directory")));

  // What the grid lists, and what opens in the viewer from the command line.
  QStringList extensions;
  for (const QString& pattern : FileListBox::mask().split(QLatin1Char(';')))
    extensions << pattern.mid(1);  // "*.jpg" -> ".jpg"
  for (const QString& extension : extensions) {
    SCOPED_TRACE(extension.toStdString());
    const QMimeType type = db.mimeTypeForFile(QStringLiteral("picture") + extension, QMimeDatabase::MatchExtension);
    ASSERT_TRUE(type.isValid());
    QStringList names = type.aliases();
    names << type.name();
    bool listed = false;
    for (const QString& name : names) listed = listed || offered.contains(name);
    EXPECT_TRUE(listed) << type.name().toStdString();
  }
}

TEST(DesktopEntry, StartsTheInstalledProgramWithOnePath) {
  EXPECT_EQ(entryValue(QStringLiteral("Exec")), "lumivex %f");
  EXPECT_EQ(entryValue(QStringLiteral("Icon")), "org.lumivex.lumivex");
  EXPECT_EQ(entryValue(QStringLiteral("Categories")), "Graphics;Viewer;Photography;");
}

}  // namespace
}  // namespace lvx
