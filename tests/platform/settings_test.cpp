/*
 * Tests for the settings store and its file format. Store items are addressed by case-insensitive
 * paths that accept either slash or backslash, kept in ascending case-insensitive order, and read
 * back through conversions that report failures to an error handler. File tests save into and load
 * from a fresh sandbox folder. They check a full round trip, a missing file, damaged files that
 * are renamed aside under numbered names with a reason in the error, unsaved changes, and
 * whole-store saves from two forked processes racing on one folder. Each test builds its own store
 * and sandbox, so no state carries between tests.
 */
#include "platform/settings/settings_store.h"

#include "platform/settings/settings_format.h"
#include "support/qstring_printer.h"
#include "support/sandbox.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace lvx::settings {
namespace {

// A store whose errors are collected for inspection.
struct Store {
  SettingsStore s;
  QStringList errors;
  Store() {
    // The handler captures this, so every reported error lands in this object's list. Tests count
    // the entries to learn how many calls failed.
    s.setErrorHandler([this](const QString& e) { errors.append(e); });
  }
};

QByteArray readFile(const QString& path) {
  QFile f(path);
  // An unopenable or missing file yields an empty array, so comparing against non-empty content
  // also proves that the file exists.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(SettingsStore, NamesIgnoreCaseAndBothSeparatorsAddressTheSameItem) {
  Store st;
  st.s.writeString("LastDir", "/home/ann/");
  EXPECT_EQ(st.s.readString("lastdir", "BLANK"), "/home/ann/");
  EXPECT_EQ(st.s.readString("LASTDIR", "BLANK"), "/home/ann/");

  st.s.writeInteger("HtmlWizard/PageSettings/Columns", 4);
  // Different letter case and backslash separators still reach the item written above, so this
  // overwrites 4 with 6 instead of adding a sibling.
  st.s.writeInteger("htmlwizard\\PAGESETTINGS\\columns", 6);
  EXPECT_EQ(st.s.readInteger("HtmlWizard\\PageSettings/Columns", 0), 6);
  // One item each, keeping the letter case of the first write.
  EXPECT_EQ(st.s.childNames(""), QStringList({"HtmlWizard", "LastDir"}));
  // The folder path given to childNames is matched without regard to case as well.
  EXPECT_EQ(st.s.childNames("HTMLWIZARD/pagesettings"), QStringList({"Columns"}));
  // Blanks belong to the names.
  st.s.writeInteger("Page Settings", 1);
  EXPECT_EQ(st.s.readInteger("Page Settings", 0), 1);
  // Blanks are not stripped, so "PageSettings" is a different, never-written name and the default
  // 0 comes back.
  EXPECT_EQ(st.s.readInteger("PageSettings", 0), 0);
  EXPECT_TRUE(st.errors.isEmpty());
}

TEST(SettingsStore, ChildrenAreKeptInAscendingNameOrderIgnoringCase) {
  SettingsStore s;
  for (const char* name : {"delta", "Bravo", "alpha", "Charlie", "bravo2", "ALPHA"})
    s.writeInteger(QStringLiteral("F/") + QString::fromLatin1(name), 1);
  // "ALPHA" rewrote the existing "alpha" and kept its spelling. "Bravo" sorts before "bravo2"
  // because it is a shorter prefix, and uppercase letters sort as if lowercase.
  EXPECT_EQ(s.childNames("F"), QStringList({"alpha", "Bravo", "bravo2", "Charlie", "delta"}));
}

// Stored type -> each requested type.
TEST(SettingsStore, ReadConvertsEveryStoredTypeToEveryRequestedType) {
  constexpr int kDefInt = -99;
  constexpr double kDefFloat = -99.5;
  struct Case {
    const char* label;
    std::function<void(SettingsStore&)> write;
    bool asBool;
    // The defaults double as markers for an expected conversion failure, so no valid conversion in
    // the table may equal -99 or -99.5.
    int asInt;  // kDefInt: a conversion error
    double asFloat;  // kDefFloat: a conversion error
    const char* asString;
  } cases[] = {
      {"Boolean true", [](SettingsStore& s) { s.writeBool("k", true); }, true, 1, 1.0, "True"},
      {"Boolean false", [](SettingsStore& s) { s.writeBool("k", false); }, false, 0, 0.0, "False"},
      {"Integer 42", [](SettingsStore& s) { s.writeInteger("k", 42); }, true, 42, 42.0, "42"},
      {"Integer 0", [](SettingsStore& s) { s.writeInteger("k", 0); }, false, 0, 0.0, "0"},
      {"Integer -7", [](SettingsStore& s) { s.writeInteger("k", -7); }, false, -7, -7.0, "-7"},
      {"Float 2.75", [](SettingsStore& s) { s.writeFloat("k", 2.75); }, true, 2, 2.75, "2.75"},
      {"Float -2.75", [](SettingsStore& s) { s.writeFloat("k", -2.75); }, false, -2, -2.75, "-2.75"},
      {"Float 0.1+0.2 (15 digits)", [](SettingsStore& s) { s.writeFloat("k", 0.1 + 0.2); }, true, 0,
       0.1 + 0.2, "0.3"},
      {"Float 1/3", [](SettingsStore& s) { s.writeFloat("k", 1.0 / 3); }, true, 0, 1.0 / 3,
       "0.333333333333333"},
      {"Float 1e20", [](SettingsStore& s) { s.writeFloat("k", 1e20); }, true, kDefInt, 1e20, "1e+20"},
      {"String true", [](SettingsStore& s) { s.writeString("k", "true"); }, true, kDefInt, kDefFloat, "true"},
      {"String TRUE", [](SettingsStore& s) { s.writeString("k", "TRUE"); }, true, kDefInt, kDefFloat, "TRUE"},
      {"String T", [](SettingsStore& s) { s.writeString("k", "T"); }, false, kDefInt, kDefFloat, "T"},
      {"String 123", [](SettingsStore& s) { s.writeString("k", "123"); }, false, 123, 123.0, "123"},
      {"String -8", [](SettingsStore& s) { s.writeString("k", "-8"); }, false, -8, -8.0, "-8"},
      {"String 12abc", [](SettingsStore& s) { s.writeString("k", "12abc"); }, false, kDefInt, kDefFloat,
       "12abc"},
      {"String 1.5", [](SettingsStore& s) { s.writeString("k", "1.5"); }, false, kDefInt, 1.5, "1.5"},
      {"String 3000000000", [](SettingsStore& s) { s.writeString("k", "3000000000"); }, false, kDefInt, 3e9,
       "3000000000"},
      {"String empty", [](SettingsStore& s) { s.writeString("k", ""); }, false, kDefInt, kDefFloat, ""},
      {"Folder", [](SettingsStore& s) { s.writeString("k/child", "x"); }, false, 0, 0.0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Store st;
    c.write(st.s);
    // The default is the opposite of the expected result, so a read that silently fell back to it
    // fails the check.
    EXPECT_EQ(st.s.readBool("k", !c.asBool), c.asBool);
    EXPECT_EQ(st.s.readString("k", "default"), QString::fromUtf8(c.asString));
    // Boolean and string reads never report errors, even for "T", "12abc" or a folder.
    EXPECT_TRUE(st.errors.isEmpty());

    EXPECT_EQ(st.s.readInteger("k", kDefInt), c.asInt);
    // Exactly one error is expected when integer conversion fails. For example, "3000000000"
    // exceeds the int32 maximum 2147483647, so the default comes back, while the float read below
    // still gives 3e9.
    EXPECT_EQ(st.errors.size(), c.asInt == kDefInt ? 1 : 0) << st.errors.join("; ").toStdString();
    st.errors.clear();

    // Floats truncate toward zero for integers (2.75 gives 2, -2.75 gives -2). The float read
    // returns the stored double in full, although its string form shows only 15 significant
    // digits, such as "0.3" for 0.1+0.2.
    EXPECT_DOUBLE_EQ(st.s.readFloat("k", kDefFloat), c.asFloat);
    EXPECT_EQ(st.errors.size(), c.asFloat == kDefFloat ? 1 : 0) << st.errors.join("; ").toStdString();
  }
}

TEST(SettingsStore, WritingThroughAnIntegerTurnsItIntoAFolder) {
  SettingsStore s;
  s.writeInteger("A", 5);
  // Writing below the existing Integer "A", spelled in a different case, turns it into a Folder
  // and discards its value.
  s.writeInteger("a/B", 1);
  EXPECT_EQ(s.typeOf("A"), ItemType::Folder);
  EXPECT_EQ(s.readInteger("A", 99), 0);
  EXPECT_EQ(s.readString("A", "def"), "");
  EXPECT_EQ(s.readInteger("A/B", 99), 1);
}

TEST(SettingsStore, ChangingTheLastItemsTypeDropsItsValueOrChildren) {
  SettingsStore s;
  s.writeInteger("A/B", 1);
  s.writeString("A/C/D", "x");
  // Writing a value at a Folder's own path replaces it with an Integer and drops all of its
  // descendants, including the nested A/C/D.
  s.writeInteger("A", 3);
  EXPECT_EQ(s.typeOf("A"), ItemType::Integer);
  EXPECT_EQ(s.readInteger("A", 0), 3);
  EXPECT_FALSE(s.exists("A/B"));
  EXPECT_TRUE(s.childNames("A").isEmpty());
  // Writing a Folder's children again starts from an empty folder.
  s.writeString("A/E", "e");
  EXPECT_EQ(s.childNames("A"), QStringList({"E"}));

  s.writeString("S", "abc");
  // Retyping a String to Integer keeps only the new value, whose string form is "1".
  s.writeInteger("S", 1);
  EXPECT_EQ(s.typeOf("S"), ItemType::Integer);
  EXPECT_EQ(s.readString("S", "def"), "1");
}

TEST(SettingsStore, EmptyPathsAndEmptyPartsAreRejected) {
  Store st;
  // In order: empty, blank, doubled separator, leading separator, trailing separator, doubled
  // backslash (an empty part), and a lone backslash.
  const char* badWrites[] = {"", "   ", "A//B", "/A", "A/", "A\\\\B", "\\"};
  for (const char* path : badWrites) {
    SCOPED_TRACE(path);
    st.errors.clear();
    st.s.writeInteger(QString::fromLatin1(path), 1);
    st.s.writeString(QString::fromLatin1(path), "x");
    // Each of the two writes reports exactly one error.
    EXPECT_EQ(st.errors.size(), 2);
  }
  EXPECT_TRUE(st.s.childNames("").isEmpty());
  // Rejected writes leave both the tree and the modified flag untouched.
  EXPECT_FALSE(st.s.modified());

  // Reading an empty or blank path is an error; reading through an empty part
  // finds nothing.
  st.s.writeInteger("A/B", 7);
  st.errors.clear();
  EXPECT_EQ(st.s.readInteger("", 5), 5);
  EXPECT_EQ(st.s.readString("  ", "d"), "d");
  // Empty and blank paths report an error and return the default.
  EXPECT_EQ(st.errors.size(), 2);
  st.errors.clear();
  EXPECT_EQ(st.s.readInteger("A//B", 5), 5);
  EXPECT_EQ(st.s.readInteger("/A/B", 5), 5);
  // A path with an empty part simply finds nothing: the default comes back with no error.
  EXPECT_TRUE(st.errors.isEmpty());
}

TEST(SettingsStore, ReadsNeverCreateItems) {
  SettingsStore s;
  s.writeInteger("Known", 1);
  // The flag is cleared after setup, so the check at the end measures the reads alone.
  s.setModified(false);
  EXPECT_EQ(s.readInteger("X/Y/Z", 11), 11);
  // Reading below an Integer does not turn it into a Folder, as the typeOf check confirms.
  EXPECT_EQ(s.readString("Known/Below", "d"), "d");
  EXPECT_EQ(s.readBool("X", true), true);
  EXPECT_EQ(s.readFloat("X/Y", 2.5), 2.5);
  EXPECT_EQ(s.childNames(""), QStringList({"Known"}));
  EXPECT_EQ(s.typeOf("Known"), ItemType::Integer);
  EXPECT_FALSE(s.modified());
}

// ---------------------------------------------------------------------------
// The file

void fillEveryType(SettingsStore& s) {
  s.writeBool("Flags/On", true);
  s.writeBool("Flags/Off", false);
  s.writeInteger("Ints/Min", std::numeric_limits<std::int32_t>::min());
  s.writeInteger("Ints/Max", std::numeric_limits<std::int32_t>::max());
  s.writeFloat("Floats/Third", 1.0 / 3);
  // These floats cover the smallest subnormal double, a negative zero whose sign must survive, and
  // infinity.
  s.writeFloat("Floats/Tiny", 4.9e-324);
  s.writeFloat("Floats/NegZero", -0.0);
  s.writeFloat("Floats/Inf", std::numeric_limits<double>::infinity());
  // The value includes a character outside the Basic Multilingual Plane, which is a surrogate pair
  // in QString.
  s.writeString("HtmlWizard/PageSettings/PageTitle", QString::fromUtf8("Ferien — Sommer 2001 \xF0\x9F\x8C\x8A"));
  s.writeString(QString::fromUtf8("Ünïcødé/日本語/Schlüssel"), QString::fromUtf8("värde"));
  s.writeString("Empty", "");
  // The explicit length keeps the embedded NUL and the "b" after it. Without it, the conversion
  // would stop at the NUL.
  s.writeString("WithNul", QString::fromLatin1("a\0b", 3));
}

TEST(SettingsFile, RoundTripKeepsEveryTypeNestedFoldersAndUnicodeNames) {
  test::Sandbox box;
  SettingsStore out;
  fillEveryType(out);
  QString error;
  ASSERT_TRUE(SettingsFile::save(out, box.path(), &error)) << error.toStdString();

  SettingsStore in;
  // Load must replace the store's contents rather than merge into them, so this item has to
  // disappear.
  in.writeString("Stale", "dropped by the load");
  ASSERT_TRUE(SettingsFile::load(in, box.path(), &error)) << error.toStdString();
  EXPECT_TRUE(error.isEmpty());
  EXPECT_FALSE(in.modified());
  // Identical serialized bytes show that every item, type and name spelling came through
  // unchanged.
  EXPECT_EQ(in.serialize(), out.serialize());
  EXPECT_FALSE(in.exists("Stale"));
  EXPECT_EQ(in.typeOf("Flags/On"), ItemType::Boolean);
  EXPECT_TRUE(in.readBool("flags/on", false));
  EXPECT_EQ(in.readInteger("Ints/Min", 0), std::numeric_limits<std::int32_t>::min());
  // Exact equality shows that the file keeps the double's full precision, not the 15-digit string
  // form.
  EXPECT_EQ(in.readFloat("Floats/Third", 0), 1.0 / 3);
  // -0.0 compares equal to 0.0, so only the sign bit reveals whether the negative zero survived.
  EXPECT_TRUE(std::signbit(in.readFloat("Floats/NegZero", 1)));
  // Case folding applies to non-ASCII letters too, and backslashes work as separators in loaded
  // names.
  EXPECT_EQ(in.readString(QString::fromUtf8("ünïcødé\\日本語\\SCHLÜSSEL"), ""), QString::fromUtf8("värde"));
  EXPECT_EQ(in.readString("WithNul", ""), QString::fromLatin1("a\0b", 3));
  EXPECT_EQ(in.childNames(""), out.childNames(""));
}

TEST(SettingsFile, MissingFileGivesAnEmptyStoreWithoutError) {
  test::Sandbox box;
  SettingsStore s;
  // The error string is preset so the test can prove that a successful load clears it.
  QString error = "untouched";
  EXPECT_TRUE(SettingsFile::load(s, box.path(), &error));
  EXPECT_TRUE(error.isEmpty());
  EXPECT_TRUE(s.childNames("").isEmpty());
  EXPECT_EQ(s.readString("LastDir", "BLANK"), "BLANK");
}

// Rewrites the checksum so that a deliberately odd file passes it and reaches
// the parser.
QByteArray withChecksum(QByteArray body) {
  ByteWriter crc;
  crc.u32(crc32(body));
  // The checksum covers every byte before it and is appended last. A crafted body therefore passes
  // the checksum and reaches the parser's own checks.
  return body + crc.bytes();
}

QByteArray header(std::uint32_t version = kSettingsVersion) {
  ByteWriter w;
  w.raw(kSettingsMagic, sizeof kSettingsMagic);
  w.u32(version);
  // The header holds magic, version and a text field, matching the start of a real file, so only
  // the crafted body that follows can fail.
  w.text("test");
  return w.bytes();
}

TEST(SettingsFile, FilesOfEarlierVersionsKeepTheirChecksumAndLoad) {
  // The IEEE CRC-32 the file has always carried: its standard check value...
  EXPECT_EQ(crc32(QByteArrayView("123456789")), 0xCBF43926u);
  // ...and a Vars.pva written before the checksum came from zlib.
  const QByteArray earlier = QByteArray::fromHex(
      "4c5658564152531a01000000160000004c756d697665782073657474696e67732073746f726502000000070000004c61737444"
      "697204080000002f686f6d652f782f0e0000005468756d624e61696c57696474680278000000e31396ab");
  test::Sandbox box;
  box.write(QStringLiteral("Vars.pva"), earlier);
  SettingsStore s;
  QString error;
  ASSERT_TRUE(SettingsFile::load(s, box.path(), &error)) << error.toStdString();
  EXPECT_TRUE(error.isEmpty()) << error.toStdString();
  EXPECT_EQ(s.readString("LastDir", "BLANK"), "/home/x/");
  EXPECT_EQ(s.readInteger("ThumbNailWidth", 100), 120);
  // Reserializing reproduces the stored bytes exactly, trailing checksum included.
  EXPECT_EQ(s.serialize(), earlier);
}

TEST(SettingsFile, DamagedFileGivesDefaultsKeepsItAsideAndSaysWhy) {
  SettingsStore good;
  fillEveryType(good);
  const QByteArray image = good.serialize();

  QByteArray flipped = image;
  // Flipping one bit in the middle leaves the layout plausible, so only the checksum catches it.
  flipped[image.size() / 2] = char(flipped[image.size() / 2] ^ 0x10);
  QByteArray wrongMagic = image;
  wrongMagic[0] = 'X';
  QByteArray newer = image.left(image.size() - 4);
  // With the old checksum cut off and resealed by withChecksum, the raised version byte is the
  // only fault left.
  newer[8] = char(kSettingsVersion + 1);
  // Checksummed but hostile: a count far beyond the bytes there are, a string
  // longer than the file, and folders nested without end.
  ByteWriter hugeCount;
  // The declared count is far beyond what the remaining bytes could hold, so the loader must
  // refuse it before acting on it.
  hugeCount.u32(0x7FFFFFFF);
  ByteWriter longString;
  longString.u32(1);
  longString.text("k");
  longString.u8(std::uint8_t(ItemType::String));
  // A one-million-character length follows with no string bytes after it.
  longString.u32(1000000);
  ByteWriter deep;
  deep.u32(1);
  for (int i = 0; i < 1000; ++i) {
    deep.text("f");
    deep.u8(std::uint8_t(ItemType::Folder));
    // Each of the 1000 levels declares one child that is itself a folder, forming a chain deep
    // enough to trigger the "nested too deeply" refusal.
    deep.u32(1);
  }
  ByteWriter unordered;
  unordered.u32(2);
  // "b" before "A" is descending under case-insensitive comparison, so the loader enforces the
  // order that the store keeps.
  for (const char* name : {"b", "A"}) {
    unordered.text(name);
    unordered.u8(std::uint8_t(ItemType::Integer));
    unordered.u32(1);
  }

  struct Case {
    const char* label;
    QByteArray bytes;
    const char* reason;
  } cases[] = {
      {"a flipped bit", flipped, "checksum"},
      {"truncated to half", image.left(image.size() / 2), "checksum"},
      {"truncated to 3 bytes", image.left(3), "not a settings file"},
      {"truncated to the header", image.left(12), "truncated"},
      {"empty file", QByteArray(), "not a settings file"},
      {"wrong magic", wrongMagic, "not a settings file"},
      {"newer version", withChecksum(newer), "newer version"},
      {"huge item count", withChecksum(header() + hugeCount.bytes()), "item count"},
      {"string longer than the file", withChecksum(header() + longString.bytes()), "damaged value"},
      {"endless nesting", withChecksum(header() + deep.bytes()), "nested too deeply"},
      {"items out of order", withChecksum(header() + unordered.bytes()), "out of order"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    test::Sandbox box;
    // An existing ".bad" forces the next free name ".bad.1" and must never be overwritten.
    box.write("Vars.pva.bad", "an older damaged file");
    const QString path = box.write("Vars.pva", c.bytes);
    SettingsStore s;
    QString error;
    EXPECT_FALSE(SettingsFile::load(s, box.path(), &error));
    EXPECT_TRUE(error.contains(QString::fromLatin1(c.reason))) << error.toStdString();
    // The message names the exact new path, followed by a semicolon.
    EXPECT_TRUE(error.contains("renamed to " + path + ".bad.1;")) << error.toStdString();
    EXPECT_TRUE(s.childNames("").isEmpty());
    EXPECT_EQ(s.readInteger("Ints/Max", 5), 5);
    // The damaged file is moved aside rather than copied, and its bytes are kept unchanged.
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(readFile(path + ".bad.1"), c.bytes);
    EXPECT_EQ(readFile(path + ".bad"), "an older damaged file");  // never replaced
  }
}

TEST(SettingsFile, EachDamagedFileIsKeptUnderANameOfItsOwn) {
  test::Sandbox box;
  const QString path = box.file("Vars.pva");
  // The first damaged copy takes ".bad", and each later one takes the next unused number.
  const QStringList expectedNames = {path + ".bad", path + ".bad.1", path + ".bad.2"};
  for (int i = 0; i < expectedNames.size(); ++i) {
    SCOPED_TRACE(i);
    const QByteArray damage = "damaged settings, copy " + QByteArray::number(i);
    box.write("Vars.pva", damage);
    SettingsStore s;
    QString error;
    EXPECT_FALSE(SettingsFile::load(s, box.path(), &error));
    EXPECT_TRUE(error.contains("renamed to " + expectedNames[i] + ";")) << error.toStdString();
  }
  for (int i = 0; i < expectedNames.size(); ++i)
    EXPECT_EQ(readFile(expectedNames[i]), "damaged settings, copy " + QByteArray::number(i));

  // A folder in the file's place is moved aside as well, and the next save
  // writes a good file.
  box.mkdir("Vars.pva/inside");
  SettingsStore s;
  QString error;
  EXPECT_FALSE(SettingsFile::load(s, box.path(), &error));
  EXPECT_TRUE(error.contains("renamed to " + path + ".bad.3;")) << error.toStdString();
  // The folder was moved whole with its contents, which frees the name for the save that follows.
  EXPECT_TRUE(QFileInfo(path + ".bad.3/inside").isDir());
  s.writeInteger("k", 1);
  ASSERT_TRUE(SettingsFile::save(s, box.path(), &error)) << error.toStdString();
  SettingsStore back;
  ASSERT_TRUE(SettingsFile::load(back, box.path(), &error)) << error.toStdString();
  EXPECT_EQ(back.readInteger("k", 0), 1);
}

TEST(SettingsFile, AChangeThatWasNeverSavedIsNotInTheFileAtTheNextStart) {
  test::Sandbox box;
  SettingsStore first;
  first.writeString("LastDir", "/one/");
  ASSERT_TRUE(SettingsFile::save(first, box.path(), nullptr));

  SettingsStore killedRun;
  ASSERT_TRUE(SettingsFile::load(killedRun, box.path(), nullptr));
  killedRun.writeString("LastDir", "/two/");
  // Only the in-memory store changes; nothing is written until save is called.
  killedRun.writeInteger("ThumbNailWidth", 150);
  // The run ends here without saving.

  SettingsStore next;
  ASSERT_TRUE(SettingsFile::load(next, box.path(), nullptr));
  EXPECT_EQ(next.readString("LastDir", "BLANK"), "/one/");
  EXPECT_EQ(next.readInteger("ThumbNailWidth", 100), 100);
}

TEST(SettingsFile, SaveReplacesTheFileAndReportsAFolderItCannotWrite) {
  test::Sandbox box;
  SettingsStore s;
  s.writeInteger("A", 1);
  ASSERT_TRUE(SettingsFile::save(s, box.path(), nullptr));
  s.writeInteger("A", 2);
  ASSERT_TRUE(SettingsFile::save(s, box.path(), nullptr));
  SettingsStore back;
  ASSERT_TRUE(SettingsFile::load(back, box.path(), nullptr));
  EXPECT_EQ(back.readInteger("A", 0), 2);

  QString error;
  // A folder that does not exist makes the save fail, and the error names the settings file.
  EXPECT_FALSE(SettingsFile::save(s, box.file("missing/folder/"), &error));
  EXPECT_TRUE(error.contains("Vars.pva")) << error.toStdString();
}

// Two copies of the program on one data folder each write the whole store
// when they end: whichever ends last, the file is always one store whole,
// never a mixture or a torn file, even while the other copy writes.
TEST(SettingsFile, TwoCopiesSavingAtOnceLeaveOneWholeStore) {
  test::Sandbox box;
  auto fill = [](SettingsStore& s, int copy) {
    // Copy 1 fills 400 values with 'b' and copy 2 with 'c', 60 characters each. A file mixing two
    // saves would show a Key0 or Key399 that does not match Copy/Which.
    for (int i = 0; i < 400; ++i) s.writeString(QStringLiteral("Copy/Key%1").arg(i), QString(60, QChar('a' + copy)));
    s.writeInteger("Copy/Which", copy);
  };
  std::vector<pid_t> children;
  for (int copy = 1; copy <= 2; ++copy) {
    const pid_t child = fork();
    if (child == 0) {
      SettingsStore s;
      fill(s, copy);
      for (int round = 0; round < 150; ++round)
        if (!SettingsFile::save(s, box.path(), nullptr)) _exit(1);
      // _exit ends the child without running the parent's test teardown or exit handlers.
      _exit(0);
    }
    children.push_back(child);
  }
  // Reads the file while the copies write, and once more when both ended.
  int whole = 0;
  auto look = [&] {
    // Before either copy's first save, the file may not exist yet.
    if (!QFile::exists(box.file("Vars.pva"))) return;
    SettingsStore seen;
    QString error;
    // A failed assertion only returns from the lambda. HasFatalFailure in the polling loop then
    // stops the watching.
    ASSERT_TRUE(SettingsFile::load(seen, box.path(), &error)) << error.toStdString();
    const int copy = seen.readInteger("Copy/Which", 0);
    ASSERT_TRUE(copy == 1 || copy == 2);
    ASSERT_EQ(seen.readString("Copy/Key0", ""), QString(60, QChar('a' + copy)));
    ASSERT_EQ(seen.readString("Copy/Key399", ""), QString(60, QChar('a' + copy)));
    ++whole;
  };
  int running = static_cast<int>(children.size());
  std::vector<int> statuses(children.size(), 0);
  while (running > 0 && !HasFatalFailure()) {
    look();
    for (std::size_t i = 0; i < children.size(); ++i)
      if (children[i] > 0 && waitpid(children[i], &statuses[i], WNOHANG) == children[i]) {
        children[i] = 0;
        --running;
      }
  }
  for (std::size_t i = 0; i < children.size(); ++i)
    if (children[i] > 0) waitpid(children[i], &statuses[i], 0);
  // A child exits with 1 if any of its 150 saves failed.
  for (int status : statuses) EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  look();
  EXPECT_GT(whole, 0);
  // No load during the race may judge the file damaged, since that would have renamed it to
  // ".bad".
  EXPECT_FALSE(QFile::exists(box.file("Vars.pva.bad")));
}

}  // namespace
}  // namespace lvx::settings
