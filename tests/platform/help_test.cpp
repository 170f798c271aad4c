// The help file and its lookups: contexts reaching topics, the shipped file's
// words, and the help commands' addresses. The help window and F1 are tested
// with the controls (widgets/help_window_test.cpp).

#include "platform/help/help_commands.h"
#include "platform/help/help_file.h"
#include "platform/product.h"

#include "support/fakes.h"
#include "support/qstring_printer.h"
#include "support/sandbox.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace lvx {
namespace {

// The help file is read from the source tree through LVX_SOURCE_DIR, so these checks apply to the
// file that ships.
const QString kShippedHelp = QStringLiteral(LVX_SOURCE_DIR "/app/lumivex.hlp");

// A line starting with # is a comment. "@topic name context level title" opens a topic,
// "@keywords" lists semicolon-separated words, and the remaining lines form the topic's HTML. The
// tree topic ends in CR LF on purpose.
constexpr char kSmallHelp[] =
    "# a comment\n"
    "@topic contents 0 1 Start Here\n"
    "@keywords overview\n"
    "<p>See <a href=\"#tree\">the tree</a>.</p>\n"
    "@topic tree 1001 2 The folder tree\n"
    "@keywords Folder; directory\n"
    "<p>Folders.</p>\r\n"
    "@topic main 1000 1 Main window\n"
    "<p>Main.</p>\n";

using test::FakeDesktop;
using test::FakeHelp;

// Topics keep their file order: contents 0, tree 1, main 2. The index holds both keywords and
// titles, sorted ignoring case, which puts "directory" before "Folder".
TEST(HelpFile, ParsesTopicsContextsAndASortedIndex) {
  help::HelpFile f;
  QString error;
  ASSERT_TRUE(f.parse(QString::fromLatin1(kSmallHelp), &error)) << error.toStdString();
  ASSERT_EQ(f.topics().size(), 3u);
  EXPECT_EQ(f.contentsTopic(), 0);
  EXPECT_EQ(f.topics()[1].title, "The folder tree");
  EXPECT_EQ(f.topics()[1].level, 2);
  EXPECT_EQ(f.topics()[1].html, "<p>Folders.</p>");  // CR LF lines too
  EXPECT_EQ(f.topicForContext(1001), 1);
  EXPECT_EQ(f.topicForContext(1000), 2);
  EXPECT_EQ(f.topicForContext(0), -1);  // "no context" never finds a topic
  EXPECT_EQ(f.topicForContext(77), -1);
  EXPECT_EQ(f.topicNamed("tree"), 1);

  QStringList words;
  for (const auto& e : f.index()) words << e.keyword;
  EXPECT_EQ(words, QStringList({"directory", "Folder", "Main window", "overview", "Start Here", "The folder tree"}));
  EXPECT_EQ(f.firstIndexEntry(""), 0);      // an empty key: the index from its top
  // Lookup ignores case and surrounding blanks, so "fOl" finds Folder at 1 and "  st" finds Start
  // Here at 4. A key with nothing at or after it, like zebra, gives -1.
  EXPECT_EQ(f.firstIndexEntry("fOl"), 1);   // case ignored
  EXPECT_EQ(f.firstIndexEntry("  st"), 4);  // blanks around the key ignored
  EXPECT_EQ(f.firstIndexEntry("zebra"), -1);
}

// Each bad text must fail with a message: an empty file, text with no topic, a context that is not
// a number, level zero, a line missing fields, and a negative context. Loading a missing file
// fails the same way.
TEST(HelpFile, RefusesFilesWithoutTopicsOrWithAMalformedTopicLine) {
  const char* bad[] = {"", "just text\n", "@topic x notanumber 1 Title\n", "@topic x 5 0 Level zero\n",
                       "@topic x 5\n", "@topic x -3 1 Negative\n"};
  for (const char* text : bad) {
    help::HelpFile f;
    QString error;
    EXPECT_FALSE(f.parse(QString::fromLatin1(text), &error)) << text;
    EXPECT_FALSE(error.isEmpty()) << text;
  }
  help::HelpFile f;
  QString error;
  EXPECT_FALSE(f.load("/nonexistent/lumivex.hlp", &error));
  EXPECT_FALSE(error.isEmpty());
}

TEST(HelpFile, EveryContextOfTheProgramAndEveryLinkReachesATopicOfTheShippedFile) {
  help::HelpFile f;
  QString error;
  ASSERT_TRUE(f.load(kShippedHelp, &error)) << error.toStdString();
  // These are the context numbers the program asks for. Each must reach a topic with some HTML.
  for (int context : {1000, 1001, 1011, 1021, 10, 20, 30, 40, 1002, 1012, 1022, 1102, 1112, 1122, 1062, 1072, 1082,
                      1132}) {
    const int t = f.topicForContext(context);
    ASSERT_GE(t, 0) << context;
    EXPECT_FALSE(f.topics()[static_cast<std::size_t>(t)].html.isEmpty()) << context;
  }
  QSet<int> contexts;
  const QRegularExpression link(QStringLiteral("href=\"#([^\"]+)\""));
  for (const help::Topic& t : f.topics()) {
    // Only positive contexts must be unique, because topics without a context may share the value
    // 0.
    if (t.context > 0) {
      EXPECT_FALSE(contexts.contains(t.context)) << "context used twice: " << t.context;
    }
    contexts.insert(t.context);
    // Every in-file link of the form href="#name" must name a topic that exists.
    for (auto it = link.globalMatch(t.html); it.hasNext();) {
      const QString target = it.next().captured(1);
      EXPECT_GE(f.topicNamed(target), 0) << t.name.toStdString() << " links to " << target.toStdString();
    }
  }
}

// Each row gives a topic name, a keyword that must be among its keywords (ignoring case), and
// texts its HTML must contain exactly, markup such as <b>P</b> included.
TEST(HelpFile, TheShippedFileTellsOfTheViewersTheShowsAndTheGridsKeysAndMenus) {
  help::HelpFile f;
  QString error;
  ASSERT_TRUE(f.load(kShippedHelp, &error)) << error.toStdString();
  // A topic, a keyword that finds it, and what its text must name.
  const struct {
    const char* topic;
    const char* keyword;
    QStringList texts;
  } rows[] = {
      {"viewer", "full screen", {"Page Down", "Backspace", "Home", "End", "F11", "double-click", "<b>+</b>",
                                 "<b>1</b>", "<b>F</b>", "12 / 150", "passed over", "save it first"}},
      {"slideshow", "pause", {"Right", "Space", "Left", "<b>P</b>", "Paused", "starts with the picture"}},
      {"grid", "sort by", {"Name with numbers", "Date taken", "Modified", "Size", "Reversed", "F5",
                           "other programs", "Rotate Left"}},
      {"rotate", "lossless", {"Ctrl+Shift+L", "Ctrl+Shift+R", "Flip", "without loss", "orientation", "Undo",
                              "thumbnail"}},
      {"keys", "shortcuts", {"F5", "F11", "Page Down", "Ctrl+Shift+R", "<b>P</b>"}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.topic);
    const int t = f.topicNamed(QString::fromLatin1(r.topic));
    ASSERT_GE(t, 0);
    const help::Topic& topic = f.topics()[static_cast<std::size_t>(t)];
    EXPECT_TRUE(topic.keywords.contains(QString::fromLatin1(r.keyword), Qt::CaseInsensitive));
    for (const QString& text : r.texts) EXPECT_TRUE(topic.html.contains(text)) << text.toStdString();
  }
}

// Contents and search reach the help system in that order; searching opens the index with an empty
// key.
TEST(HelpCommands, MenuEntriesAndLinksReachTheHelpSystemAndTheDesktop) {
  FakeHelp help;
  FakeDesktop desktop;
  help::HelpCommands commands(help, desktop);
  commands.contents();
  commands.searchHelp();
  EXPECT_EQ(help.calls, QStringList({"contents", "index []"}));

  desktop.answer = false;  // no browser or mail program: nothing more is shown
  commands.homePage();
  commands.contactUs();
  // Both addresses are handed to the desktop even when it refuses them. The home page uses https,
  // and the contact link is a mailto with subject=Support.
  ASSERT_EQ(desktop.urls.size(), 2);
  EXPECT_EQ(desktop.urls[0], QUrl(QString::fromLatin1(product::kHomePage)));
  EXPECT_EQ(desktop.urls[0].scheme(), "https");
  EXPECT_EQ(desktop.urls[1].toString(),
            QStringLiteral("mailto:%1?subject=Support").arg(QLatin1String(product::kSupportAddress)));
}

// The shown version must equal LVX_PROJECT_VERSION, which the build passes in.
TEST(Product, TheVersionIsTheBuildsProjectVersion) {
  EXPECT_EQ(product::version(), QStringLiteral(LVX_PROJECT_VERSION));
}

}  // namespace
}  // namespace lvx
