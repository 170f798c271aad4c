#pragma once
// The help file: topics of HTML text, each with a name, an optional context
// number (what F1 looks up), a level in the table of contents and index
// keywords. The file is UTF-8 text:
//
//   # a comment
//   @topic <name> <context or 0> <level> <title>
//   @keywords first keyword; second keyword
//   <p>The topic's HTML, up to the next @topic line.</p>
//
// The first topic is the contents topic. Links between topics are written
// <a href="#name">.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace lvx::help {

struct Topic {
  QString name;
  int context = 0;
  int level = 1;
  QString title;
  QStringList keywords;
  QString html;
};

// One line of the index: a keyword (or a topic's title) and its topic.
struct IndexEntry {
  QString keyword;
  int topic = -1;  // into HelpFile::topics()
};

class HelpFile {
 public:
  // Larger files are refused: a help file is a few hundred kilobytes.
  static constexpr qint64 kMaxBytes = qint64(8) << 20;

  // Reads and parses `path`; false with the reason in `error`.
  bool load(const QString& path, QString* error = nullptr);
  // Parses help text; false when it holds no topic or a malformed @topic line.
  bool parse(const QString& text, QString* error = nullptr);

  const std::vector<Topic>& topics() const { return topics_; }
  bool isEmpty() const { return topics_.empty(); }
  // The contents topic (the first one); -1 when there is none.
  int contentsTopic() const { return topics_.empty() ? -1 : 0; }
  // The topic of a context number or a name; -1 when there is none.
  int topicForContext(int context) const;
  int topicNamed(const QString& name) const;
  // Every keyword and title, in case-insensitive order.
  const std::vector<IndexEntry>& index() const { return index_; }
  // The first index entry starting with `partialKey` (case ignored), as the
  // index's search field finds it; 0 for an empty key; -1 when none does.
  int firstIndexEntry(const QString& partialKey) const;

 private:
  void buildIndex();

  std::vector<Topic> topics_;
  std::vector<IndexEntry> index_;
};

}  // namespace lvx::help
