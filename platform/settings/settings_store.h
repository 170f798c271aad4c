#pragma once
// The settings store: a tree of typed, named values addressed by paths such as
// "HtmlWizard/PageSettings/Columns" ("/" or "\" separate the names, letter case
// is ignored). Read with a default at every use; reading never creates items.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace lvx::settings {

enum class ItemType : std::uint8_t { Boolean = 1, Integer = 2, Float = 3, String = 4, Folder = 5 };

class SettingsStore {
 public:
  SettingsStore();
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // Reads: the value converted to the requested type, or `def` when any part of
  // the path is missing. A String that is not a decimal integer read as Integer
  // is a conversion error: reported to the error handler, `def` returned.
  bool readBool(const QString& path, bool def) const;
  std::int32_t readInteger(const QString& path, std::int32_t def) const;
  double readFloat(const QString& path, double def) const;
  QString readString(const QString& path, const QString& def) const;

  // Writes: creates what is missing (items kept in name order), turns items on
  // the way into folders, changes the last item's type when it differs
  // (dropping its value or children). An empty path, or one with an empty
  // part, is an error: reported to the error handler, nothing written.
  void writeBool(const QString& path, bool value);
  void writeInteger(const QString& path, std::int32_t value);
  void writeFloat(const QString& path, double value);
  void writeString(const QString& path, const QString& value);

  // Introspection (tests, the file writer).
  bool exists(const QString& path) const;
  ItemType typeOf(const QString& path) const;  // Folder for the root; 0 when missing
  QStringList childNames(const QString& folderPath) const;  // in stored order
  bool modified() const { return modified_; }
  void setModified(bool m) { modified_ = m; }
  void clear();

  // Where errors of the store go (the application shows them in its standard
  // error box). Without a handler they are dropped.
  void setErrorHandler(std::function<void(const QString&)> handler);

  // Serialisation in the store's own binary format (header, version,
  // description, items depth first, checksum).
  QByteArray serialize() const;
  // Replaces the content; false (content unchanged) with a reason on a damaged image.
  bool deserialize(const QByteArray& bytes, QString* error);

  struct Item;

 private:
  void reportError(const QString& text) const;
  std::unique_ptr<Item> root_;
  bool modified_ = false;
  std::function<void(const QString&)> errorHandler_;
};

// The store's file, "Vars.pva" in the program folder.
class SettingsFile {
 public:
  static constexpr char kFileName[] = "Vars.pva";
  // Loads the file into the store. A missing file leaves the store empty and
  // is no error. A damaged or unreadable file: the store stays empty, the file
  // is moved aside to the first free name of "Vars.pva.bad", "Vars.pva.bad.1",
  // … (earlier copies are kept) and the reason is returned in `error` for the
  // user to be told once.
  static bool load(SettingsStore& store, const QString& programFolder, QString* error);
  // Writes the whole store atomically (temporary file + rename).
  static bool save(const SettingsStore& store, const QString& programFolder, QString* error);
};

}  // namespace lvx::settings
