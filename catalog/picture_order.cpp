/*
 * Stores the chosen order in the settings by matching key names against a table, compares two
 * pictures under that order with ties settled by name, and writes or parses the date taken as a
 * prefixed text field of the catalog record. The comparisons work only on the names and facts they
 * are given.
 */
#include "catalog/picture_order.h"

#include "platform/settings/settings_keys.h"

namespace lvx {

namespace keys = settings::keys;

namespace {

struct KeyName {
  SortKey key;
  const char* name;
};
constexpr KeyName kKeyNames[] = {
    {SortKey::Name, "Name"},         {SortKey::NameNumeric, "NameNumeric"}, {SortKey::DateTaken, "DateTaken"},
    {SortKey::Modified, "Modified"}, {SortKey::Size, "Size"},
};

constexpr char kTakenPrefix[] = "Taken:";

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// -1, 0 or 1 for two numbers of `a` and `b`.
template <class T>
int sign(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// Case-insensitive first, then exact, so "a.jpg" and "A.jpg" still get a fixed order instead of
// tying.
int compareNames(QStringView a, QStringView b) {
  const int c = a.compare(b, Qt::CaseInsensitive);
  if (c != 0) return c;
  return a.compare(b, Qt::CaseSensitive);
}

}  // namespace

// An unknown or empty SortBy keeps Name; only exactly "T" means reversed.
PictureOrder PictureOrder::read(const settings::SettingsStore& store) {
  PictureOrder order;
  const QString name = settings::read(store, keys::SortBy);
  for (const KeyName& k : kKeyNames)
    if (name == QLatin1String(k.name)) order.key = k.key;
  order.reversed = settings::read(store, keys::SortReversed) == QLatin1String("T");
  return order;
}

void PictureOrder::write(settings::SettingsStore& store) const {
  for (const KeyName& k : kKeyNames)
    if (k.key == key) settings::write(store, keys::SortBy, QString::fromLatin1(k.name));
  settings::write(store, keys::SortReversed, QLatin1String(reversed ? "T" : "F"));
}

PictureFacts PictureFacts::of(const ListedFile& listed) {
  PictureFacts f;
  f.size = listed.size;
  f.mtime = listed.mtime;
  return f;
}

int compareNumeric(QStringView a, QStringView b) {
  qsizetype i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    // "IMG_2" against "IMG_10": at index 4 the runs are "2" and "10", lengths 1 and 2, so the
    // first is smaller.
    if (isDigit(a[i]) && isDigit(b[j])) {
      // Digit runs compare by value: leading zeros aside, the longer is larger.
      qsizetype ei = i, ej = j;
      while (ei < a.size() && isDigit(a[ei])) ++ei;
      while (ej < b.size() && isDigit(b[ej])) ++ej;
      qsizetype si = i, sj = j;
      while (si + 1 < ei && a[si] == QLatin1Char('0')) ++si;
      while (sj + 1 < ej && b[sj] == QLatin1Char('0')) ++sj;
      if (const int c = sign(ei - si, ej - sj)) return c;
      if (const int c = a.mid(si, ei - si).compare(b.mid(sj, ej - sj))) return c < 0 ? -1 : 1;
      i = ei;
      j = ej;
      continue;
    }
    const QChar ca = a[i].toCaseFolded(), cb = b[j].toCaseFolded();
    if (ca != cb) return ca < cb ? -1 : 1;
    ++i;
    ++j;
  }
  // The name that ran out comes first: "a" before "a1".
  return sign(a.size() - i, b.size() - j);
}

bool comesBefore(const PictureOrder& order, QStringView nameA, const PictureFacts& a, QStringView nameB,
                 const PictureFacts& b) {
  int c = 0;
  switch (order.key) {
    case SortKey::Name:
      break;
    case SortKey::NameNumeric:
      c = compareNumeric(nameA, nameB);
      break;
    case SortKey::DateTaken:
      c = sign(a.taken.value_or(a.mtime), b.taken.value_or(b.mtime));
      break;
    case SortKey::Modified:
      c = sign(a.mtime, b.mtime);
      break;
    case SortKey::Size:
      c = sign(a.size, b.size);
      break;
  }
  if (c == 0) c = compareNames(nameA, nameB);
  // Reversed also flips the name tie-break; identical names give false either way.
  return order.reversed ? c > 0 : c < 0;
}

QString takenField(std::optional<std::int64_t> taken) {
  QString field = QLatin1String(kTakenPrefix);
  if (taken) field += QString::number(*taken);
  return field;
}

// sizeof counts the terminator, hence minus one. An empty or non-numeric rest marks the date as
// looked for but absent.
bool readTakenField(const QString& spare, PictureFacts* facts) {
  if (!spare.startsWith(QLatin1String(kTakenPrefix))) return false;
  const QStringView rest = QStringView(spare).mid(qsizetype(sizeof kTakenPrefix) - 1);
  facts->takenKnown = true;
  facts->taken.reset();
  if (rest.isEmpty()) return true;
  bool ok = false;
  const qint64 value = rest.toLongLong(&ok);
  if (ok) facts->taken = value;
  return true;
}

}  // namespace lvx
