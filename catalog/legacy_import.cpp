#include "catalog/legacy_import.h"

#include "platform/fs.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

// paradox.h declares C functions without extern "C" of its own.
extern "C" {
#include <paradox.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

namespace lvx::catalog {

namespace {

// The old catalog holds one short record per picture; a file this large is
// not one.
constexpr qint64 kMaxLegacyBytes = qint64(1) << 31;

enum class Field { Filename, Filestore, Keywords, Spare, Filesize, Width, Height, Time, Date, Userdescrip, Userdefine, None };

constexpr struct {
  const char* name;
  Field field;
} kFieldNames[] = {
    {"Filename", Field::Filename}, {"Filestore", Field::Filestore}, {"Keywords", Field::Keywords},
    {"Spare", Field::Spare},       {"Filesize", Field::Filesize},   {"Width", Field::Width},
    {"Height", Field::Height},     {"Time", Field::Time},           {"Date", Field::Date},
    {"Userdescrip", Field::Userdescrip}, {"Userdefine", Field::Userdefine},
    // "id" is not carried over: the catalog numbers the imported rows afresh.
};

Field fieldNamed(const QString& name) {
  for (const auto& f : kFieldNames)
    if (name.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0) return f.field;
  return Field::None;
}

// One field value as read: text, a number, or nothing.
struct Value {
  bool null = true;
  bool isText = false;
  QString text;
  double number = 0;

  QString asText() const {
    if (null) return QString();
    return isText ? text : QString::number(number, 'g', 15);
  }
  std::optional<std::int64_t> asInteger() const {
    if (null) return std::nullopt;
    if (isText) {
      bool ok = false;
      const qlonglong v = text.trimmed().toLongLong(&ok);
      return ok ? std::optional<std::int64_t>(v) : std::nullopt;
    }
    const double t = std::trunc(number);
    if (!(t >= -9.2e18 && t <= 9.2e18)) return std::nullopt;
    return static_cast<std::int64_t>(t);
  }
  std::optional<int> asInt() const {
    const auto v = asInteger();
    if (!v || *v < INT32_MIN || *v > INT32_MAX) return std::nullopt;
    return static_cast<int>(*v);
  }
};

void store(Record& r, Field field, const Value& v) {
  switch (field) {
    case Field::Filename: r.Filename = v.asText(); break;
    case Field::Filestore: r.Filestore = v.asText(); break;
    case Field::Keywords: r.Keywords = v.asText(); break;
    case Field::Spare: r.Spare = v.asText(); break;
    case Field::Filesize: r.Filesize = v.asInteger(); break;
    case Field::Width: r.Width = v.asInt(); break;
    case Field::Height: r.Height = v.asInt(); break;
    case Field::Time: r.Time = v.asInt(); break;
    case Field::Date: r.Date = v.asInt(); break;
    case Field::Userdescrip: r.Userdescrip = v.asText(); break;
    case Field::Userdefine: r.Userdefine = v.asText(); break;
    case Field::None: break;
  }
}

// pxlib's memory comes from an arena that lives as long as the document.
// NOTE: pxlib frees some blocks twice when it gives up on a damaged file, so
// its frees are deferred to the end of the document and every block is freed
// exactly once there.
struct Arena {
  std::unordered_map<void*, size_t> blocks;
  ~Arena() {
    for (auto& [block, size] : blocks) std::free(block);
  }
  // Frees a block handed over to us (a string pxlib returned).
  void release(void* block) {
    if (block && blocks.erase(block)) std::free(block);
  }
};
thread_local Arena* tArena = nullptr;

void* pxMalloc(pxdoc_t*, size_t size, const char*) {
  void* block = std::malloc(size ? size : 1);
  if (block && tArena) tArena->blocks.emplace(block, size);
  return block;
}
void* pxRealloc(pxdoc_t* p, void* mem, size_t size, const char* caller) {
  if (!mem) return pxMalloc(p, size, caller);
  if (!tArena) return std::realloc(mem, size);
  const auto it = tArena->blocks.find(mem);
  if (it == tArena->blocks.end()) return std::realloc(mem, size);
  const size_t oldSize = it->second;
  void* block = pxMalloc(p, size, caller);
  if (block) std::memcpy(block, mem, std::min(oldSize, size));
  return block;  // the old block stays in the arena
}
void pxFree(pxdoc_t*, void*) {}

// Owns an open Paradox document, read from memory through a stdio stream of
// our own.
//
// NOTE: pxlib follows the block chain of a damaged file without end (a block
// may name itself as the next one). Every byte it reads is served by the
// stream below and counted against a budget, so such a file ends in a read
// error instead of a hang at every start.
class ParadoxDoc {
 public:
  ParadoxDoc() {
    static std::once_flag booted;
    std::call_once(booted, [] { PX_boot(); });
    tArena = &arena_;
    doc_ = PX_new3(&ParadoxDoc::collectError, pxMalloc, pxRealloc, pxFree, this);
  }
  ~ParadoxDoc() {
    if (doc_) {
      if (opened_) PX_close(doc_);
      PX_delete(doc_);
    }
    if (fp_) std::fclose(fp_);
    tArena = nullptr;
  }
  ParadoxDoc(const ParadoxDoc&) = delete;
  ParadoxDoc& operator=(const ParadoxDoc&) = delete;

  bool open(const QByteArray& bytes) {
    data_ = bytes;
    // A sound table is read a few times over at most while it is opened.
    budget_ = 16 * data_.size() + 1024 * 1024;
    const cookie_io_functions_t io{&ParadoxDoc::cookieRead, nullptr, &ParadoxDoc::cookieSeek, nullptr};
    fp_ = fopencookie(this, "rb", io);
    opened_ = doc_ && fp_ && PX_open_fp(doc_, fp_) == 0;
    return opened_;
  }
  pxdoc_t* get() const { return doc_; }
  QString lastError(const QString& fallback) const { return errors_.isEmpty() ? fallback : errors_.last(); }
  bool overBudget() const { return budget_ < 0; }
  void release(void* block) { arena_.release(block); }
  void setReadBudget(qint64 bytes) { budget_ = bytes; }

 private:
  static ssize_t cookieRead(void* cookie, char* buffer, size_t size) {
    auto* self = static_cast<ParadoxDoc*>(cookie);
    const qint64 left = self->data_.size() - self->pos_;
    if (self->budget_ <= 0) {
      self->budget_ = -1;
      return -1;
    }
    const qint64 n = std::min<qint64>({static_cast<qint64>(size), left, self->budget_});
    if (n <= 0) return 0;
    std::memcpy(buffer, self->data_.constData() + self->pos_, static_cast<size_t>(n));
    self->pos_ += n;
    self->budget_ -= n;
    return static_cast<ssize_t>(n);
  }
  static int cookieSeek(void* cookie, off64_t* offset, int whence) {
    auto* self = static_cast<ParadoxDoc*>(cookie);
    const qint64 base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? self->pos_ : self->data_.size();
    const qint64 target = base + *offset;
    if (target < 0 || target > self->data_.size()) return -1;
    self->pos_ = target;
    *offset = target;
    return 0;
  }
  static void collectError(pxdoc_t*, int type, const char* msg, void* data) {
    if (type == PX_Warning) return;
    static_cast<ParadoxDoc*>(data)->errors_.append(QString::fromLocal8Bit(msg ? msg : "unknown error").trimmed());
  }

  Arena arena_;
  pxdoc_t* doc_ = nullptr;
  FILE* fp_ = nullptr;
  bool opened_ = false;
  QStringList errors_;
  QByteArray data_;
  qint64 pos_ = 0;
  qint64 budget_ = 0;
};

struct Column {
  Field field;
  char type;
  int offset;
  int length;
};

Value readValue(ParadoxDoc& pdoc, char* data, const Column& c, bool utf8, bool* failed) {
  pxdoc_t* doc = pdoc.get();
  Value v;
  char* ptr = data + c.offset;
  // A field of nothing but zero bytes is blank: stored numbers always carry
  // their (flipped) sign bit, so zero bytes are never a value.
  if (std::all_of(ptr, ptr + c.length, [](char b) { return b == 0; })) return v;
  int rc = 0;
  switch (c.type) {
    case pxfAlpha: {
      char* text = nullptr;
      rc = PX_get_data_alpha(doc, ptr, c.length, &text);
      if (rc > 0 && text) {
        v.null = false;
        v.isText = true;
        v.text = utf8 ? QString::fromUtf8(text) : QString::fromLatin1(text);
      }
      pdoc.release(text);
      break;
    }
    case pxfShort: {
      short s = 0;
      rc = PX_get_data_short(doc, ptr, c.length, &s);
      if (rc > 0) v.null = false, v.number = s;
      break;
    }
    case pxfLong:
    case pxfAutoInc: {
      long l = 0;
      rc = PX_get_data_long(doc, ptr, c.length, &l);
      if (rc > 0) v.null = false, v.number = static_cast<double>(l);
      break;
    }
    case pxfNumber:
    case pxfCurrency: {
      double d = 0;
      rc = PX_get_data_double(doc, ptr, c.length, &d);
      if (rc > 0) v.null = false, v.number = d;
      break;
    }
    default: break;  // other types have no counterpart in the catalog
  }
  if (rc < 0) *failed = true;
  return v;
}

}  // namespace

QStringList legacyCatalogFiles() {
  return {QStringLiteral("Lumivex.db"), QStringLiteral("Lumivex.px"), QStringLiteral("Lumivex.xg0"),
          QStringLiteral("Lumivex.yg0")};
}

bool readLegacyCatalog(const QString& paradoxFile, std::vector<Record>* rows, QString* error) {
  rows->clear();
  const QString name = QFileInfo(paradoxFile).fileName();
  auto fail = [&](const QString& why) {
    rows->clear();
    if (error) *error = QStringLiteral("Could not import the old catalog %1: %2").arg(name, why);
    return false;
  };
  ParadoxDoc doc;
  if (!doc.get()) return fail(QStringLiteral("out of memory"));
  QFile file(paradoxFile);
  if (!file.open(QIODevice::ReadOnly)) return fail(file.errorString());
  if (file.size() > kMaxLegacyBytes) return fail(QStringLiteral("the file is too large"));
  const QByteArray bytes = file.readAll();
  const qint64 fileSize = bytes.size();
  if (!doc.open(bytes))
    return fail(doc.overBudget() ? QStringLiteral("damaged block list")
                                 : doc.lastError(QStringLiteral("not a Paradox table")));

  // Text in the table's code page becomes UTF-8 when pxlib can recode it;
  // otherwise it is taken as Latin-1.
  const bool utf8 = PX_set_targetencoding(doc.get(), "UTF-8") == 0;

  const int fieldCount = PX_get_num_fields(doc.get());
  const int recordSize = PX_get_recordsize(doc.get());
  pxfield_t* fields = PX_get_fields(doc.get());
  if (fieldCount <= 0 || recordSize <= 0 || !fields) return fail(QStringLiteral("the table has no fields"));

  std::vector<Column> columns;
  int offset = 0;
  for (int i = 0; i < fieldCount; ++i) {
    const pxfield_t& f = fields[i];
    if (f.px_flen <= 0 || f.px_flen > recordSize - offset) return fail(QStringLiteral("damaged field list"));
    const Field field = f.px_fname ? fieldNamed(QString::fromLatin1(f.px_fname)) : Field::None;
    if (field != Field::None) columns.push_back({field, f.px_ftype, offset, f.px_flen});
    offset += f.px_flen;
  }

  const int recordCount = PX_get_num_records(doc.get());
  if (recordCount < 0 || recordCount > fileSize / recordSize) return fail(QStringLiteral("damaged record count"));
  // Finding a record may read its whole block again.
  doc.setReadBudget(16 * fileSize + 1024 * 1024 + qint64(recordCount) * 64 * 1024);
  QByteArray buffer(recordSize, '\0');
  for (int r = 0; r < recordCount; ++r) {
    int deleted = 0;
    if (!PX_get_record2(doc.get(), r, buffer.data(), &deleted, nullptr) || doc.overBudget())
      return fail(doc.lastError(QStringLiteral("record %1 cannot be read").arg(r + 1)));
    if (deleted) continue;
    Record rec;
    bool failed = false;
    for (const Column& c : columns) store(rec, c.field, readValue(doc, buffer.data(), c, utf8, &failed));
    if (failed) return fail(doc.lastError(QStringLiteral("record %1 is damaged").arg(r + 1)));
    rows->push_back(std::move(rec));
  }
  if (error) error->clear();
  return true;
}

QString importLegacyCatalog(CatalogTable& table, const QString& programFolder) {
  const QString folder = withTrailingSlash(programFolder);
  const QString legacy = folder + QLatin1String(kLegacyTableFile);
  if (!QFileInfo(legacy).isFile()) return {};

  std::vector<Record> rows;
  QString error;
  if (!readLegacyCatalog(legacy, &rows, &error)) return error;
  if (!table.importRows(rows, &error)) return error;
  for (const QString& file : legacyCatalogFiles()) QFile::remove(folder + file);  // a missing one is fine
  return {};
}

}  // namespace lvx::catalog
