/*
 * Tests the start-up import of a Paradox catalog, the previous format, into the SQLite catalog.
 * writeParadox builds the old table with pxlib as the fixture. openCatalogAtStartup then runs, and
 * table.open() reads back the result. A readable table must have its rows carried over and every
 * old file deleted, and a second start must import nothing. A damaged table must produce an error
 * naming Lumivex.db and leave both its files and the existing catalog untouched. With no old
 * table, start-up creates an empty Lumivex.dat.
 */
#include "catalog/legacy_import.h"

#include "support/qstring_printer.h"
#include "support/sandbox.h"

#include <QFile>
#include <gtest/gtest.h>
// paradox.h declares C functions without extern "C" of its own.
extern "C" {
#include <paradox.h>
}

#include <cstdlib>
#include <cstring>
#include <variant>

namespace lvx::catalog {
namespace {

// A Paradox table written with pxlib, as the previous version left it.
struct PxField {
  // Name as written to the table; the import test expects names to match whatever their letter
  // case.
  const char* name;
  char type;
  // Bytes the field takes in each record; the fields sit back to back in this order.
  int length;
};
using PxValue = std::variant<std::monostate, std::string, int>;  // empty, text (code page 1252), number

// Callbacks for PX_new3, so every pxlib allocation and release goes through malloc and free,
// matching the malloc'd field list pxlib frees.
void* pxMalloc(pxdoc_t*, size_t n, const char*) { return std::malloc(n); }
void* pxRealloc(pxdoc_t*, void* p, size_t n, const char*) { return std::realloc(p, n); }
void pxFree(pxdoc_t*, void* p) { std::free(p); }
// A pxlib error fails the running test instead of going unnoticed.
void pxError(pxdoc_t*, int, const char* msg, void*) { ADD_FAILURE() << "pxlib: " << msg; }

void writeParadox(const QString& path, const std::vector<PxField>& fields,
                  const std::vector<std::vector<PxValue>>& rows) {
  pxdoc_t* doc = PX_new3(pxError, pxMalloc, pxRealloc, pxFree, nullptr);
  ASSERT_NE(doc, nullptr);
  // pxlib takes ownership of the field list and frees it with pxFree.
  auto* fieldDefs = static_cast<pxfield_t*>(std::malloc(sizeof(pxfield_t) * fields.size()));
  // Sum of all field lengths: for kLegacyFields, 255 + 255 + 4 + 2 + 4 + 20 + 4 = 544 bytes.
  int recordSize = 0;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // Each name gets its own heap copy, since the list passes to pxlib.
    fieldDefs[i].px_fname = strdup(fields[i].name);
    fieldDefs[i].px_ftype = fields[i].type;
    fieldDefs[i].px_flen = fields[i].length;
    fieldDefs[i].px_fdc = 0;
    recordSize += fields[i].length;
  }
  ASSERT_EQ(PX_create_file(doc, fieldDefs, static_cast<int>(fields.size()), QFile::encodeName(path).constData(),
                           pxfFileTypNonIndexDB),
            0);
  std::vector<char> record(static_cast<std::size_t>(recordSize));
  for (const auto& row : rows) {
    std::fill(record.begin(), record.end(), 0);  // all zero: every field empty
    // Field i starts after the lengths of all fields before it; Width, for example, starts at 255
    // + 255 + 4 = 514.
    int offset = 0;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      char* at = record.data() + offset;
      // An empty value writes nothing and keeps the zeros. A number goes in as a short only for
      // pxfShort fields, and as a long for pxfLong and pxfAutoInc.
      if (const auto* text = std::get_if<std::string>(&row[i]))
        PX_put_data_alpha(doc, at, fields[i].length, const_cast<char*>(text->c_str()));
      else if (const auto* number = std::get_if<int>(&row[i]))
        fields[i].type == pxfShort ? PX_put_data_short(doc, at, fields[i].length, static_cast<short>(*number))
                                   : PX_put_data_long(doc, at, fields[i].length, *number);
      offset += fields[i].length;
    }
    ASSERT_GE(PX_put_record(doc, record.data()), 0);
  }
  PX_close(doc);
  PX_delete(doc);
}

// The old table's layout, with field names in other letter cases, a field we
// do not have and several of ours missing.
const std::vector<PxField> kLegacyFields = {
    {"FILENAME", pxfAlpha, 255}, {"filestore", pxfAlpha, 255}, {"Filesize", pxfLong, 4},
    {"Width", pxfShort, 2},      {"Date", pxfLong, 4},         {"Comment", pxfAlpha, 20},
    {"id", pxfAutoInc, 4},
};

// Gives an empty array when the file cannot be opened.
QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(LegacyImport, CarriesOverTheRowsAndDeletesTheOldFilesOnce) {
  test::Sandbox box;
  const QString pf = box.mkdir("prog");
  writeParadox(pf + "Lumivex.db", kLegacyFields,
               {
                   {"/x/a.jpg", "/prog/ThumbNails/x/Thmb_a.jpg.jpg", 1234, 100, 12345, "note", 1},
                   // "\xE4" is "ä" in the table's code page (1252, pxlib's default)
                   {"/x/B\xE4r.jpg", "/prog/ThumbNails/x/Thmb_B\xE4r.jpg.jpg", {}, {}, {}, {}, 2},
               });
  box.write("prog/Lumivex.px", "index");
  box.write("prog/Lumivex.xg0", "index");  // no Lumivex.yg0: a missing one is fine

  CatalogTable table;
  // An empty string means success; the catalog is left closed.
  EXPECT_EQ(openCatalogAtStartup(table, pf), QString());
  EXPECT_FALSE(table.isOpen());  // opened by the first folder load, not at start-up
  // Lumivex.yg0 never existed, so its check holds from the start.
  for (const QString& file : legacyCatalogFiles()) EXPECT_FALSE(QFile::exists(pf + file)) << file.toStdString();

  ASSERT_TRUE(table.open());
  EXPECT_EQ(table.recordCount(), 2);
  ASSERT_TRUE(table.locate("/x/a.jpg", LocateOptions::none()));
  const Record a = table.current();
  EXPECT_EQ(a.Filestore, "/prog/ThumbNails/x/Thmb_a.jpg.jpg");
  EXPECT_EQ(a.Filesize, 1234);
  EXPECT_EQ(a.Width, 100);
  EXPECT_EQ(a.Date, 12345);
  EXPECT_FALSE(a.Height.has_value());
  EXPECT_TRUE(a.Keywords.isEmpty());
  // The byte 0xE4 written under code page 1252 must come back as UTF-8 "ä".
  ASSERT_TRUE(table.locate(QString::fromUtf8("/x/Bär.jpg"), LocateOptions::none()));
  EXPECT_EQ(table.current().Filestore, QString::fromUtf8("/prog/ThumbNails/x/Thmb_Bär.jpg.jpg"));
  EXPECT_FALSE(table.current().Filesize.has_value());

  // The next start finds nothing to import and keeps what the catalog holds.
  table.append();
  table.current().Filename = "/new.jpg";
  ASSERT_TRUE(table.post());
  table.close();
  EXPECT_EQ(openCatalogAtStartup(table, pf), QString());
  ASSERT_TRUE(table.open());
  EXPECT_EQ(table.recordCount(), 3);
}

TEST(LegacyImport, ADamagedOldTableKeepsItsFilesAndLeavesTheCatalogAlone) {
  test::Sandbox good;
  writeParadox(good.file("Lumivex.db"), kLegacyFields, {{"/x/a.jpg", "/t.jpg", 1, 2, 3, "c", 1}});
  const QByteArray valid = readFile(good.file("Lumivex.db"));
  ASSERT_GT(valid.size(), 200);

  // Three kinds of unreadable table: random bytes, no bytes, and a valid table cut inside its
  // header.
  struct Case {
    const char* label;
    QByteArray bytes;
  } cases[] = {
      {"garbage", QByteArray(4096, '\xA5')},
      {"empty", QByteArray()},
      {"truncated header", valid.left(60)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    test::Sandbox box;
    const QString pf = box.mkdir("prog");
    CatalogTable table;
    // A catalog holding one record exists before the old files appear, so the test can show it
    // survives the failed import.
    table.setDatabase(pf);
    ASSERT_TRUE(table.open());
    table.append();
    table.current().Filename = "/kept.jpg";
    ASSERT_TRUE(table.post());
    table.close();
    box.write("prog/Lumivex.db", c.bytes);
    box.write("prog/Lumivex.px", "index");

    const QString error = openCatalogAtStartup(table, pf);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(error.contains("Lumivex.db")) << error.toStdString();
    // The old table is left byte for byte, not deleted or rewritten.
    EXPECT_EQ(readFile(pf + "Lumivex.db"), c.bytes);
    EXPECT_TRUE(QFile::exists(pf + "Lumivex.px"));
    ASSERT_TRUE(table.open());
    EXPECT_EQ(table.recordCount(), 1);
    EXPECT_TRUE(table.locate("/kept.jpg", LocateOptions::none()));
  }
}

TEST(LegacyImport, AFirstStartCreatesAnEmptyCatalog) {
  test::Sandbox box;
  CatalogTable table;
  // With no old table, start-up alone creates the catalog file.
  EXPECT_EQ(openCatalogAtStartup(table, box.path()), QString());
  EXPECT_TRUE(QFile::exists(box.file("Lumivex.dat")));
  ASSERT_TRUE(table.open());
  EXPECT_EQ(table.recordCount(), 0);
}

}  // namespace
}  // namespace lvx::catalog
