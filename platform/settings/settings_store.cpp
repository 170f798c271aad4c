/*
 * Keeps the program's settings as an in-memory tree of named items, addressed by paths split at
 * slashes or backslashes and matched regardless of case, and moves that tree to and from the
 * settings file. Reads walk the tree without changing it and convert whatever type they find to
 * the requested one, falling back to the caller's default for a missing item. Writes create or
 * retype each item along the path and mark the store modified. serialize and deserialize turn the
 * whole tree into the checksummed byte layout and back, and SettingsFile ties them to the file in
 * the program folder. A failed load leaves the store empty and moves the damaged file aside, while
 * read and write errors go to the optional error handler.
 */
#include "platform/settings/settings_store.h"

#include "platform/keep_aside.h"
#include "platform/settings/settings_format.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <limits>

namespace lvx::settings {

// One node of the tree: a leaf uses the single value field its type selects, and a folder uses
// children. The other fields stay at their zero values, which reset restores when the type
// changes.
struct SettingsStore::Item {
  QString name;
  ItemType type = ItemType::Folder;
  bool boolValue = false;
  std::int32_t intValue = 0;
  double floatValue = 0.0;
  QString stringValue;
  // Kept in compareNames order so lowerBound and findChild can binary-search; prepareWrite inserts
  // at the lower bound and deserialize refuses out-of-order names to keep it so.
  std::vector<std::unique_ptr<Item>> children;  // Folder only, ascending by name

  // Forgets the value and the children (used when the item changes type).
  void reset(ItemType to) {
    type = to;
    boolValue = false;
    intValue = 0;
    floatValue = 0.0;
    stringValue.clear();
    // Clearing children frees the whole subtree, so a folder overwritten by a value loses
    // everything under it.
    children.clear();
  }
};

namespace {

using Item = SettingsStore::Item;

// Case-insensitive, so "LastDir" and "lastdir" name one item; the first spelling written is kept,
// since later writes find the existing item and leave its name.
int compareNames(const QString& a, const QString& b) {
  return QString::compare(a, b, Qt::CaseInsensitive);
}

// Splits at "/" and "\", keeping empty parts (callers decide what they mean).
QStringList splitKey(const QString& path) {
  QStringList parts;
  qsizetype start = 0;
  // For "a//b\c" the parts are "a", "", "b", "c"; "a/" ends with an empty part, and the empty path
  // yields one empty part.
  for (qsizetype i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == QLatin1Char('/') || path[i] == QLatin1Char('\\')) {
      parts.append(path.mid(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// Whitespace-only paths count as blank, so "  " is refused even though it splits into no empty
// part.
bool isBlank(const QString& path) { return path.trimmed().isEmpty(); }

// Position of `name` among the folder's children, or of where it would go.
std::vector<std::unique_ptr<Item>>::const_iterator lowerBound(const Item& folder, const QString& name) {
  return std::lower_bound(folder.children.begin(), folder.children.end(), name,
                          [](const std::unique_ptr<Item>& item, const QString& key) {
                            return compareNames(item->name, key) < 0;
                          });
}

Item* findChild(const Item& folder, const QString& name) {
  // A leaf has nothing to search, so a path that continues past a value finds nothing.
  if (folder.type != ItemType::Folder) return nullptr;
  auto it = lowerBound(folder, name);
  // lower_bound gives the first name not below the key; it is the match only when it compares
  // equal.
  if (it == folder.children.end() || compareNames((*it)->name, name) != 0) return nullptr;
  return it->get();
}

// The item a path names, or null when a part is missing or empty. The empty
// path names the root.
const Item* lookup(const Item& root, const QString& path) {
  // Only the exact empty string names the root; "/" splits into empty parts and is refused below.
  if (path.isEmpty()) return &root;
  const Item* node = &root;
  for (const QString& part : splitKey(path)) {
    if (part.isEmpty()) return nullptr;
    node = findChild(*node, part);
    if (!node) return nullptr;
  }
  return node;
}

QString invalidPath(const QString& path) {
  return QStringLiteral("Invalid settings path \"%1\"").arg(path);
}

}  // namespace

// The root is a folder with an empty name, because Item defaults to Folder; clear and deserialize
// build it the same way.
SettingsStore::SettingsStore() : root_(std::make_unique<Item>()) {}
SettingsStore::~SettingsStore() = default;

void SettingsStore::reportError(const QString& text) const {
  // With no handler set, errors from reads and writes are dropped.
  if (errorHandler_) errorHandler_(text);
}

void SettingsStore::setErrorHandler(std::function<void(const QString&)> handler) {
  errorHandler_ = std::move(handler);
}

void SettingsStore::clear() {
  // Replacing the root frees the whole old tree; the store counts as unmodified afterwards, as
  // after a load.
  root_ = std::make_unique<Item>();
  modified_ = false;
}

bool SettingsStore::exists(const QString& path) const {
  // The empty path is reported absent here, although lookup maps it to the root.
  return !path.isEmpty() && lookup(*root_, path) != nullptr;
}

ItemType SettingsStore::typeOf(const QString& path) const {
  const Item* item = lookup(*root_, path);
  // A missing path yields the ItemType with value 0 rather than an error, so call exists first to
  // tell absence from an item of that type.
  return item ? item->type : static_cast<ItemType>(0);
}

QStringList SettingsStore::childNames(const QString& folderPath) const {
  QStringList names;
  const Item* item = lookup(*root_, folderPath);
  // A missing path gives an empty list, and so does a leaf; names come in the stored ascending
  // order.
  if (!item) return names;
  for (const auto& child : item->children) names.append(child->name);
  return names;
}

// ---------------------------------------------------------------------------
// Reads

bool SettingsStore::readBool(const QString& path, bool def) const {
  // A blank path is reported and gets the default; a well-formed but missing path gets the default
  // without a report.
  if (isBlank(path)) {
    reportError(invalidPath(path));
    return def;
  }
  const Item* item = lookup(*root_, path);
  if (!item) return def;
  switch (item->type) {
    case ItemType::Boolean: return item->boolValue;
    // Numbers count as true only when positive, so -1 reads as false.
    case ItemType::Integer: return item->intValue > 0;
    case ItemType::Float: return item->floatValue > 0;
    // Only the text "True", in any case, is true; "1" or "T" read as false.
    case ItemType::String: return item->stringValue.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    // A folder reads as false, not as the default.
    case ItemType::Folder: return false;
  }
  return def;
}

std::int32_t SettingsStore::readInteger(const QString& path, std::int32_t def) const {
  if (isBlank(path)) {
    reportError(invalidPath(path));
    return def;
  }
  const Item* item = lookup(*root_, path);
  if (!item) return def;
  switch (item->type) {
    case ItemType::Boolean: return item->boolValue ? 1 : 0;
    case ItemType::Integer: return item->intValue;
    case ItemType::Float: {
      // Truncates toward zero: 2.9 gives 2 and -2.9 gives -2.
      const double t = std::trunc(item->floatValue);
      // NOTE: a value outside the 32-bit range has no truncation; treat it like
      // text that is no integer rather than invoking undefined behaviour.
      if (!(t >= std::numeric_limits<std::int32_t>::min() && t <= std::numeric_limits<std::int32_t>::max())) {
        reportError(QStringLiteral("'%1' is not a valid integer value").arg(item->floatValue, 0, 'g', 15));
        return def;
      }
      return static_cast<std::int32_t>(t);
    }
    case ItemType::String: {
      bool ok = false;
      // Base 10, so "0x10" or a number beyond 32 bits fails and the default is returned with a
      // report.
      const int v = item->stringValue.toInt(&ok, 10);
      if (!ok) {
        reportError(QStringLiteral("'%1' is not a valid integer value").arg(item->stringValue));
        return def;
      }
      return v;
    }
    // A folder reads as 0, not as the default.
    case ItemType::Folder: return 0;
  }
  return def;
}

double SettingsStore::readFloat(const QString& path, double def) const {
  if (isBlank(path)) {
    reportError(invalidPath(path));
    return def;
  }
  const Item* item = lookup(*root_, path);
  if (!item) return def;
  switch (item->type) {
    case ItemType::Boolean: return item->boolValue ? 1.0 : 0.0;
    case ItemType::Integer: return item->intValue;
    case ItemType::Float: return item->floatValue;
    case ItemType::String: {
      bool ok = false;
      const double v = item->stringValue.trimmed().toDouble(&ok);
      if (!ok) {
        reportError(QStringLiteral("'%1' is not a valid floating point value").arg(item->stringValue));
        return def;
      }
      return v;
    }
    case ItemType::Folder: return 0.0;
  }
  return def;
}

QString SettingsStore::readString(const QString& path, const QString& def) const {
  if (isBlank(path)) {
    reportError(invalidPath(path));
    return def;
  }
  const Item* item = lookup(*root_, path);
  if (!item) return def;
  switch (item->type) {
    // These texts are the ones readBool reads back as the same value.
    case ItemType::Boolean: return item->boolValue ? QStringLiteral("True") : QStringLiteral("False");
    case ItemType::Integer: return QString::number(item->intValue);
    case ItemType::Float: return QString::number(item->floatValue, 'g', 15);
    case ItemType::String: return item->stringValue;
    // A folder reads as the empty string, not as the default.
    case ItemType::Folder: return QString();
  }
  return def;
}

// ---------------------------------------------------------------------------
// Writes

namespace {

// Walks `path`, creating what is missing and turning items on the way into
// folders; returns the last item with type `type` (value reset when its type
// changed), or null with `error` set when the path is not acceptable.
Item* prepareWrite(Item& root, const QString& path, ItemType type, QString* error) {
  if (isBlank(path)) {
    *error = invalidPath(path);
    return nullptr;
  }
  const QStringList parts = splitKey(path);
  for (const QString& part : parts) {
    if (part.isEmpty()) {
      *error = invalidPath(path);
      return nullptr;
    }
  }
  // Checked before anything is created, so a refused path leaves the tree untouched.
  if (parts.size() > kMaxSettingsDepth) {
    *error = QStringLiteral("Settings path \"%1\" is nested too deeply").arg(path);
    return nullptr;
  }
  Item* node = &root;
  for (qsizetype i = 0; i < parts.size(); ++i) {
    // Every part but the last must be a folder; only the last takes the requested type.
    const bool last = i + 1 == parts.size();
    const ItemType wanted = last ? type : ItemType::Folder;
    // `node` is a folder here: the root, or an item turned into one below.
    auto it = lowerBound(*node, parts[i]);
    Item* child = nullptr;
    if (it != node->children.end() && compareNames((*it)->name, parts[i]) == 0) {
      child = it->get();
      // An item of another type is wiped: writing "a/b" over the string "a" discards that string,
      // and writing a value over folder "a" discards its subtree.
      if (child->type != wanted) child->reset(wanted);
    } else {
      auto created = std::make_unique<Item>();
      created->name = parts[i];
      created->type = wanted;
      child = created.get();
      // Inserting at the lower bound keeps the children sorted; the const iterator becomes a
      // position through its offset from cbegin.
      node->children.insert(node->children.begin() + (it - node->children.cbegin()), std::move(created));
    }
    node = child;
  }
  return node;
}

}  // namespace

void SettingsStore::writeBool(const QString& path, bool value) {
  QString error;
  Item* item = prepareWrite(*root_, path, ItemType::Boolean, &error);
  // Every error in prepareWrite comes before any change, so a refused write leaves the tree and
  // the modified flag as they were.
  if (!item) return reportError(error);
  item->boolValue = value;
  // Set even when the value is unchanged, so any successful write makes a save due.
  modified_ = true;
}

void SettingsStore::writeInteger(const QString& path, std::int32_t value) {
  QString error;
  Item* item = prepareWrite(*root_, path, ItemType::Integer, &error);
  if (!item) return reportError(error);
  item->intValue = value;
  modified_ = true;
}

void SettingsStore::writeFloat(const QString& path, double value) {
  QString error;
  Item* item = prepareWrite(*root_, path, ItemType::Float, &error);
  if (!item) return reportError(error);
  item->floatValue = value;
  modified_ = true;
}

void SettingsStore::writeString(const QString& path, const QString& value) {
  QString error;
  Item* item = prepareWrite(*root_, path, ItemType::String, &error);
  if (!item) return reportError(error);
  item->stringValue = value;
  modified_ = true;
}

// ---------------------------------------------------------------------------
// Serialisation: see settings_format.h for the layout.

namespace {

// Writes the count, then each child in stored order, recursing into folders, so the file holds the
// ascending order that deserialize checks.
void serializeChildren(const Item& folder, ByteWriter& out) {
  out.u32(static_cast<std::uint32_t>(folder.children.size()));
  for (const auto& child : folder.children) {
    out.text(child->name);
    // The type byte is the enumerator's numeric value, which deserialize casts straight back.
    out.u8(static_cast<std::uint8_t>(child->type));
    switch (child->type) {
      case ItemType::Boolean: out.u8(child->boolValue ? 1 : 0); break;
      // Stored as the unsigned bit pattern and cast back on load, so -1 round-trips through
      // 0xFFFFFFFF.
      case ItemType::Integer: out.u32(static_cast<std::uint32_t>(child->intValue)); break;
      case ItemType::Float: out.f64(child->floatValue); break;
      case ItemType::String: out.text(child->stringValue); break;
      // Depth is bounded by kMaxSettingsDepth (writes and loads refuse more).
      case ItemType::Folder: serializeChildren(*child, out); break;
    }
  }
}

}  // namespace

// An empty store gives 8 + 4 + (4 + 22) + 4 + 4 = 46 bytes with the 22-byte description.
QByteArray SettingsStore::serialize() const {
  ByteWriter out;
  out.raw(kSettingsMagic, sizeof kSettingsMagic);
  out.u32(kSettingsVersion);
  out.text(QString::fromLatin1(kSettingsDescription));
  serializeChildren(*root_, out);
  // The checksum covers everything written so far and is appended last.
  out.u32(crc32(out.bytes()));
  return out.bytes();
}

bool SettingsStore::deserialize(const QByteArray& bytes, QString* error) {
  auto fail = [error](const QString& why) {
    if (error) *error = why;
    return false;
  };
  // The magic is checked before the size floor, so a short unrelated file is called foreign rather
  // than truncated.
  if (bytes.size() < qsizetype(sizeof kSettingsMagic) ||
      std::memcmp(bytes.constData(), kSettingsMagic, sizeof kSettingsMagic) != 0)
    return fail(QStringLiteral("not a settings file"));
  // Past this floor the body and the four-byte trailer both exist, so the views below have valid
  // sizes.
  if (bytes.size() < kSettingsMinimumSize) return fail(QStringLiteral("the file is truncated"));
  const QByteArrayView body(bytes.constData(), bytes.size() - 4);
  ByteReader trailer(QByteArrayView(bytes).last(4));
  std::uint32_t storedCrc = 0;
  // Cannot fail: the trailer view holds exactly four bytes.
  trailer.u32(&storedCrc);
  // Checking the checksum first means no field of a damaged file is parsed.
  if (storedCrc != crc32(body)) return fail(QStringLiteral("checksum mismatch"));

  ByteReader in(body);
  // Cannot fail: the size floor leaves at least 20 body bytes.
  in.skip(sizeof kSettingsMagic);
  std::uint32_t version = 0;
  QString description;
  if (!in.u32(&version)) return fail(QStringLiteral("the file is truncated"));
  // Only versions 1 through kSettingsVersion are accepted.
  if (version > kSettingsVersion)
    return fail(QStringLiteral("written by a newer version (format %1)").arg(version));
  if (version == 0) return fail(QStringLiteral("unknown format version 0"));
  // The description is read only to be skipped.
  if (!in.text(&description)) return fail(QStringLiteral("damaged description"));

  // Iterative depth-first reading: one frame per open folder, so a hostile
  // nesting cannot exhaust the stack.
  struct Frame {
    Item* folder;
    std::uint32_t remaining;
  };
  auto root = std::make_unique<Item>();
  std::vector<Frame> stack;
  auto openFolder = [&](Item* folder) -> bool {
    std::uint32_t count = 0;
    if (!in.u32(&count)) return false;
    // A count the remaining bytes cannot hold at seven bytes per item is refused before reserve,
    // so a forged count cannot force a huge allocation; with 70 bytes left at most 10 pass.
    if (count > in.remaining() / kMinimumItemBytes) return false;
    folder->children.reserve(count);
    stack.push_back({folder, count});
    return true;
  };
  if (!openFolder(root.get())) return fail(QStringLiteral("damaged item count"));
  while (!stack.empty()) {
    Frame& frame = stack.back();
    // A folder whose children are all read is closed, and its parent resumes with its next child.
    if (frame.remaining == 0) {
      stack.pop_back();
      continue;
    }
    --frame.remaining;
    Item* folder = frame.folder;  // `frame` may move when the stack grows
    auto item = std::make_unique<Item>();
    std::uint8_t type = 0;
    // Names must be non-empty and free of separators, or no path could reach them.
    if (!in.text(&item->name) || item->name.isEmpty() || item->name.contains(QLatin1Char('/')) ||
        item->name.contains(QLatin1Char('\\')))
      return fail(QStringLiteral("damaged item name"));
    // Comparing with the previous sibling requires strictly ascending names, which also refuses
    // names differing only in case, such as "a" after "A".
    if (!folder->children.empty() && compareNames(folder->children.back()->name, item->name) >= 0)
      return fail(QStringLiteral("items out of order"));
    if (!in.u8(&type)) return fail(QStringLiteral("the file is truncated"));
    // Cast before validation; the switch's default refuses any byte that is no known type.
    item->type = static_cast<ItemType>(type);
    bool ok = true;
    switch (item->type) {
      case ItemType::Boolean: {
        std::uint8_t b = 0;
        // Only 0 and 1 are accepted, so a Boolean value has exactly one byte form.
        ok = in.u8(&b) && b <= 1;
        item->boolValue = b != 0;
        break;
      }
      case ItemType::Integer: {
        std::uint32_t v = 0;
        ok = in.u32(&v);
        item->intValue = static_cast<std::int32_t>(v);
        break;
      }
      case ItemType::Float: ok = in.f64(&item->floatValue); break;
      case ItemType::String: ok = in.text(&item->stringValue); break;
      case ItemType::Folder:
        // stack.size() is the depth of the item being read, so a folder more than
        // kMaxSettingsDepth levels down is refused.
        if (stack.size() > static_cast<std::size_t>(kMaxSettingsDepth))
          return fail(QStringLiteral("items nested too deeply"));
        // Pushing a frame makes the folder's children the next items read, before its later
        // siblings, as the depth-first layout requires.
        ok = openFolder(item.get());
        break;
      default: return fail(QStringLiteral("unknown item type %1").arg(type));
    }
    if (!ok) return fail(QStringLiteral("damaged value of \"%1\"").arg(item->name));
    // Moving the unique_ptr leaves the Item where it is, so the raw pointer a new frame holds
    // stays valid.
    folder->children.push_back(std::move(item));
  }
  // Bytes left over after the items count as damage, even when every item parsed.
  if (in.remaining() != 0) return fail(QStringLiteral("unexpected bytes after the items"));
  // The tree is replaced only after the whole file parsed, so any failure above leaves the store
  // as it was.
  root_ = std::move(root);
  modified_ = false;
  return true;
}

// ---------------------------------------------------------------------------
// The file

namespace {

QString joinFolder(const QString& folder, const char* name) {
  // An empty folder yields the bare file name, resolved against the current directory.
  return folder.isEmpty() ? QString::fromLatin1(name) : QDir(folder).filePath(QString::fromLatin1(name));
}

}  // namespace

bool SettingsFile::load(SettingsStore& store, const QString& programFolder, QString* error) {
  // Starting from an empty store means a missing file loads as all defaults.
  store.clear();
  if (error) error->clear();
  const QString path = joinFolder(programFolder, kFileName);
  const QFileInfo info(path);
  // A missing file is no error, but a dangling symbolic link counts as present and takes the
  // failure path below.
  if (!info.exists() && !info.isSymLink()) return true;

  QString reason;
  QByteArray bytes;
  QFile file(path);
  // Anything but a regular file, such as a folder, is refused with the file's error text.
  if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
    reason = QStringLiteral("it cannot be read: %1").arg(file.errorString());
  } else if (file.size() > kMaxSettingsFileBytes) {
    reason = QStringLiteral("it is too large");
  } else {
    bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) reason = QStringLiteral("it cannot be read: %1").arg(file.errorString());
  }
  file.close();
  // deserialize fills reason when it fails, so every path past this point has a reason to report.
  if (reason.isEmpty() && store.deserialize(bytes, &reason)) {
    store.setModified(false);
    return true;
  }

  // Keep the damaged file for inspection, out of the way of the next save;
  // earlier damaged copies stay as they are.
  QString whyNotMoved;
  // An empty result selects the message that the file stayed in place.
  const QString bad = keepAside(path, &whyNotMoved);
  store.clear();
  if (error) {
    *error = QStringLiteral("The settings file %1 could not be used (%2). ").arg(path, reason);
    *error += !bad.isEmpty()
                  ? QStringLiteral("It was renamed to %1; the default settings are used.").arg(bad)
                  : QStringLiteral("It could not be renamed (%1) and will be replaced when the settings are saved; "
                                   "the default settings are used.")
                        .arg(whyNotMoved);
  }
  // false tells the caller that defaults are in use; the empty store still works.
  return false;
}

bool SettingsFile::save(const SettingsStore& store, const QString& programFolder, QString* error) {
  const QString path = joinFolder(programFolder, kFileName);
  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed save
  // leaves the previous file intact.
  QSaveFile file(path);
  const QByteArray bytes = store.serialize();
  // A short write also fails, and the uncommitted temporary is discarded with the QSaveFile.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    if (error) *error = QStringLiteral("The settings file %1 could not be written: %2").arg(path, file.errorString());
    return false;
  }
  if (error) error->clear();
  return true;
}

}  // namespace lvx::settings
