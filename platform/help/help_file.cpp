/*
 * Reads help text from disk with a size bound, parses it into topics and builds a keyword index
 * sorted without regard to case. load hands the UTF-8 text to parse, which replaces topics_ and
 * index_ only when the whole text parses, so a failed load keeps the help already held. Lookups by
 * context, name or key prefix are linear scans.
 */
#include "platform/help/help_file.h"

#include <QFile>

#include <algorithm>

namespace lvx::help {

namespace {

constexpr int kMaxTopics = 10'000;

}  // namespace

bool HelpFile::load(const QString& path, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    if (error) *error = file.errorString();
    return false;
  }
  if (file.size() > kMaxBytes) {
    if (error) *error = QStringLiteral("the file is larger than %1 MB").arg(kMaxBytes >> 20);
    return false;
  }
  // Reading one byte past the limit catches a file that grew after the size check; the second test
  // refuses it.
  const QByteArray bytes = file.read(kMaxBytes + 1);
  if (bytes.size() > kMaxBytes) {
    if (error) *error = QStringLiteral("the file is larger than %1 MB").arg(kMaxBytes >> 20);
    return false;
  }
  return parse(QString::fromUtf8(bytes), error);
}

bool HelpFile::parse(const QString& text, QString* error) {
  std::vector<Topic> topics;
  QStringList body;
  const auto closeTopic = [&] {
    // A body runs from its @topic line to the next one and is trimmed; lines before the first
    // topic are dropped.
    if (!topics.empty()) topics.back().html = body.join(QLatin1Char('\n')).trimmed();
    body.clear();
  };
  int lineNo = 0;
  for (const QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
    ++lineNo;
    const QStringView l = line.endsWith(QLatin1Char('\r')) ? line.chopped(1) : line;
    if (l.startsWith(QLatin1Char('#'))) continue;  // a comment
    if (l.startsWith(QLatin1String("@topic "))) {
      closeTopic();
      // Example: "@topic intro 0 1 Getting  Started" gives name intro, context 0, level 1 and
      // title "Getting Started", since repeated spaces collapse.
      const QStringList f = l.mid(7).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
      bool contextOk = false, levelOk = false;
      Topic t;
      if (f.size() >= 4) {
        t.name = f[0];
        t.context = f[1].toInt(&contextOk);
        t.level = f[2].toInt(&levelOk);
        t.title = QStringList(f.mid(3)).join(QLatin1Char(' '));
      }
      // Fewer than four fields leave both flags false and fail here, as does the 10,001st topic;
      // one bad line aborts the whole parse.
      if (!contextOk || !levelOk || t.context < 0 || t.level < 1 || t.level > 9 ||
          static_cast<int>(topics.size()) >= kMaxTopics) {
        if (error) *error = QStringLiteral("line %1: a malformed @topic line").arg(lineNo);
        return false;
      }
      topics.push_back(std::move(t));
    } else if (l.startsWith(QLatin1String("@keywords ")) && !topics.empty()) {
      // A @keywords line before any topic fails both branches and is dropped.
      for (const QString& k : l.mid(10).toString().split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!k.trimmed().isEmpty()) topics.back().keywords << k.trimmed();
    } else if (!topics.empty()) {
      body << l.toString();
    }
  }
  closeTopic();
  if (topics.empty()) {
    if (error) *error = QStringLiteral("the file holds no topic");
    return false;
  }
  topics_ = std::move(topics);
  buildIndex();
  return true;
}

void HelpFile::buildIndex() {
  index_.clear();
  for (int i = 0; i < static_cast<int>(topics_.size()); ++i) {
    index_.push_back({topics_[i].title, i});
    for (const QString& k : topics_[i].keywords) index_.push_back({k, i});
  }
  // The stable sort keeps keys that are equal apart from case in topic order, with a title before
  // its topic's keywords.
  std::stable_sort(index_.begin(), index_.end(), [](const IndexEntry& a, const IndexEntry& b) {
    return a.keyword.compare(b.keyword, Qt::CaseInsensitive) < 0;
  });
}

int HelpFile::topicForContext(int context) const {
  if (context <= 0) return -1;
  for (int i = 0; i < static_cast<int>(topics_.size()); ++i)
    if (topics_[i].context == context) return i;
  return -1;
}

int HelpFile::topicNamed(const QString& name) const {
  for (int i = 0; i < static_cast<int>(topics_.size()); ++i)
    if (topics_[i].name == name) return i;
  return -1;
}

int HelpFile::firstIndexEntry(const QString& partialKey) const {
  if (index_.empty()) return -1;
  const QString key = partialKey.trimmed();
  if (key.isEmpty()) return 0;
  // The index is sorted, so the first prefix match is also the alphabetically first.
  for (int i = 0; i < static_cast<int>(index_.size()); ++i)
    if (index_[i].keyword.startsWith(key, Qt::CaseInsensitive)) return i;
  return -1;
}

}  // namespace lvx::help
