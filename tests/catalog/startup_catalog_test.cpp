// Opening the catalog at start-up when its file is damaged: the file is kept
// aside, the user is told, and a new catalog serves the run.

#include "catalog/catalog_table.h"
#include "support/qstring_printer.h"
#include "support/sandbox.h"

#include <QFile>
#include <gtest/gtest.h>

namespace lvx::catalog {
namespace {

TEST(StartupCatalog, ADamagedCatalogIsKeptAsideAndANewOneStarted) {
  for (const QByteArray& content : {QByteArray("this is not a database, just bytes............."),
                                    QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\x7f')}) {
    test::Sandbox box;
    const QString program = box.mkdir("prog");
    box.write("prog/Lumivex.dat", content);
    CatalogTable table;
    const QString notice = openCatalogAtStartup(table, program);
    EXPECT_TRUE(notice.contains("Lumivex.dat.bad")) << notice.toStdString();
    QFile bad(program + "Lumivex.dat.bad");
    ASSERT_TRUE(bad.open(QIODevice::ReadOnly));
    EXPECT_EQ(bad.readAll(), content);
    ASSERT_TRUE(table.open());
    EXPECT_EQ(table.recordCount(), 0);
    table.close();
    // The next start finds a good catalog and says nothing.
    CatalogTable again;
    EXPECT_EQ(openCatalogAtStartup(again, program), QString());
  }
}

}  // namespace
}  // namespace lvx::catalog
